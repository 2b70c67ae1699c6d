// Racing a board's run in the page: #race=ID says whose run it is and its time; a rival run
// watched while racing shows the raced runner's ghost moving and the splits coming, where the
// same frames without the race show neither; the board page's Race link races a run, whose ghost
// runs off in a game played beside it; a run that cannot be fetched is said and the game plays
// without a ghost. Called by board_scenarios.js with the records server it started.
'use strict';

const fs = require('fs');
const path = require('path');
const p = require('./pictures');

// Game pixels: the whole picture, the world view, and beside the current time where a split shows.
const Picture = { x: 0, y: 0, w: 640, h: 480 };
const WorldArea = { x: 0, y: 85, w: 640, h: 345 };
const SplitArea = { x: 380, y: 40, w: 260, h: 40 };
// The frames of the rival's run compared with the race on and off, and how far a split is looked
// for (the rival passes 100 kills well before).
const ComparedFrames = [240, 480];
const SearchFrames = 6000;

const LineText = '(() => { const l = document.getElementById("run-line"); return l.hidden ? "" : l.textContent; })()';
const RaceOn = 'Module._QuorbRaceOn()';

// A split's ink: the green of ahead or the red of behind, far from the ground's dull colours.
function SplitPixelsInPage(rect) {
    const data = document.getElementById('screen').getContext('2d').getImageData(rect.x, rect.y, rect.w, rect.h).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
        const r = data[i], g = data[i + 1], b = data[i + 2];
        count += (g >= 100 && 2 * r < g && 2 * b < g) || (r >= 100 && 2 * g < r && 2 * b < r);
    }
    return count;
}

// Watches the file's bytes with the test running the watch's frames: up to raceGate.until, a
// few a tick, counting each frame's split ink; given the counts of a watch without the race
// (baseline), it stops at the first frame with a split's worth more ink than that.
function GatedWatch(base64) {
    return `(() => {
        const bytes = Uint8Array.from(atob('${base64}'), (c) => c.charCodeAt(0));
        window.quorbReplays.watch(bytes, 'rival.qreplay');
        if (!window.quorbReplays.watching()) return document.getElementById('replay-status').textContent;
        const inner = Module._QuorbFrame;
        const gate = window.raceGate = { until: 0, perTick: 8, counting: false, counts: [], baseline: null, splitAt: -1 };
        const frame = () => Module._QuorbWatchProgress() >> 1;
        const ended = () => (Module._QuorbWatchProgress() & 1) === 1;
        Module._QuorbFrame = function () {
            for (let i = 0; i < gate.perTick && window.quorbReplays.watching() && !ended() && frame() < gate.until; i++) {
                inner();
                if (!gate.counting) continue;
                const f = frame(), ink = (${SplitPixelsInPage})(${JSON.stringify(SplitArea)});
                gate.counts[f] = ink;
                if (gate.baseline && ink >= (gate.baseline[f] || 0) + 30) gate.splitAt = gate.until = f;
            }
            return 1;
        };
        return '';
    })()`;
}

async function WatchTo(t, session, frame) {
    await t.b.Evaluate(session, `window.raceGate.until = ${frame}`);
    await t.b.WaitFor(session, `window.quorbReplays.progress().frame === ${frame}`, 180000, `the rival's frame ${frame}`);
    return t.b.CanvasPixels(session, '#screen');
}

// The rival's pictures at the compared frames; then, without a baseline, the split ink of each
// frame up to SearchFrames, or with one, the first frame that shows a split and its picture.
async function RivalPictures(t, session, base64, baseline) {
    const refused = await t.b.Evaluate(session, GatedWatch(base64));
    t.Expect(!refused, `the rival's run is not watched: ${refused}`);
    const pictures = [];
    for (const frame of ComparedFrames) pictures.push(await WatchTo(t, session, frame));
    await t.b.Evaluate(session, `Object.assign(window.raceGate, { counting: true, baseline: ${JSON.stringify(baseline || null)},
                                                                  until: ${SearchFrames} })`);
    await t.b.WaitFor(session, `window.quorbReplays.progress().frame >= window.raceGate.until ||
                                window.quorbReplays.progress().ended`, 300000, 'the rival\'s run watched through');
    const gate = await t.b.Evaluate(session, '({ splitAt: window.raceGate.splitAt, counts: window.raceGate.counts })');
    pictures.push(await t.b.CanvasPixels(session, '#screen'));
    return { pictures, splitAt: gate.splitAt, counts: gate.counts };
}

// The watch's frames run freely again, so that they take the Escape that ends it.
async function EndWatching(t, session) {
    await t.b.Evaluate(session, 'Object.assign(window.raceGate, { until: 1e9, perTick: 1, counting: false })');
    await t.b.PressKey(session, 'Escape');
    await t.b.WaitFor(session, '!window.quorbReplays.watching()', 120000, 'the watching to end');
}

function RunTime(ms) {
    return `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}.${String(ms % 1000).padStart(3, '0')}`;
}

// The marker's fill: the ghost's own pale blue (shaded like the rest of the picture towards its
// edges), which neither the ground, the water, the zombies, the player's darker jacket nor the
// white pointer have.
function CountMarkerInPage() {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
        const r = data[i], g = data[i + 1], b = data[i + 2];
        count += b >= 150 && g <= b && g >= 0.85 * b && r >= 0.65 * b && r <= 0.82 * b;
    }
    return count;
}

// The pointer away from the picture, so that the game draws none over what is compared.
async function PointerAway(t, session) {
    const height = await t.b.Evaluate(session, 'innerHeight');
    await t.b.MouseMove(session, 2, height - 2);
}

// t: the board scenarios' t; h: { session, records, raced (a won run on the board), rival (another
// won run's file), standings (the server keeps a bots' board), OpenPage }.
async function RaceScenarios(t, h) {
    const { session, records, raced, rival } = h;
    const page = `${records.url}/play/`;
    const run = await (await fetch(`${records.url}/api/runs/${raced}`)).json();
    const title = `${run.name}'s run ${raced} (${RunTime(run.time_ms)})`;

    await t.Check('board, racing: #race=ID says whose run it is and its time; a run watched beside it shows the ghost moving ' +
                  'and a split, which the same frames without the race do not', async () => {
        await h.OpenPage(t, session, `${page}?race#race=${raced}`);
        await t.b.WaitFor(session, `window.quorbBoard.racing() === '${raced}'`, 60000, 'the run to be raced');
        const line = await t.b.Evaluate(session, LineText);
        t.Expect(line.startsWith(`Racing ${title}: `) && /Leave race$/.test(line), `the line says "${line}"`);
        t.Expect(await t.b.Evaluate(session, RaceOn), 'the game races nothing');
        await t.b.Screenshot(session, path.join(t.work, 'race-line.png'));
        // The player leaves the race; the rival's run watched without it first.
        await t.ClickElement(session, '#race-leave');
        await t.b.WaitFor(session, `!${RaceOn} && window.quorbBoard.racing() === 0`, 120000, 'the race to be left');
        t.Expect(!(await t.b.Evaluate(session, LineText)), 'the line stays after leaving the race');
        t.Expect(!/race=/.test(await t.b.Evaluate(session, 'location.hash')), 'the address still asks for the race');
        const base64 = fs.readFileSync(rival).toString('base64');
        await PointerAway(t, session);
        const off = await RivalPictures(t, session, base64, null);
        await EndWatching(t, session);
        // Raced again, from the address; the same frames with the race.
        await t.b.Evaluate(session, `location.hash = '#race=${raced}'`);
        await t.b.WaitFor(session, `window.quorbBoard.racing() === '${raced}' && ${RaceOn}`, 60000, 'the run raced again');
        await PointerAway(t, session);
        const on = await RivalPictures(t, session, base64, off.counts);
        const watchedLine = await t.b.Evaluate(session, LineText);
        t.Expect(/^Watching rival\.qreplay: .*Escape ends\.$/.test(watchedLine), `while watching the line says "${watchedLine}"`);
        await t.b.Screenshot(session, path.join(t.work, 'race-split.png'));
        await EndWatching(t, session);
        t.Expect((await t.b.Evaluate(session, LineText)).startsWith(`Racing ${title}`), 'the race\'s line is not back');
        // Only the ghost differs, outside the split's place: one figure (or its marker), and it moves.
        const ghosts = ComparedFrames.map((frame, i) => {
            const diff = p.DiffPixels(on.pictures[i], off.pictures[i], Picture, SplitArea);
            const b = diff.box, size = [b.right - b.left + 1, b.bottom - b.top + 1];
            t.Expect(diff.count >= 20, `frame ${frame}: the race draws no ghost (${diff.count} pixels differ)`);
            t.Expect(size[0] <= 80 && size[1] <= 80, `frame ${frame}: more than a ghost differs, ${size.join('x')} pixels at ` +
                     `(${b.left}, ${b.top}): ${p.DescribeDiff(diff)}`);
            return { frame, x: b.x, y: b.y, count: diff.count };
        });
        const moved = Math.hypot(ghosts[1].x - ghosts[0].x, ghosts[1].y - ghosts[0].y);
        t.Expect(moved >= 3, `the ghost stands still: ${JSON.stringify(ghosts)}`);
        t.Expect(on.splitAt >= 0, `no split beside the time in the rival's first ${SearchFrames} frames`);
        const ink = `${on.counts[on.splitAt]} pixels of a split's ink, ${off.counts[on.splitAt] || 0} without the race`;
        return `ghost at ${ghosts.map((g) => `(${g.x.toFixed(0)}, ${g.y.toFixed(0)}) at frame ${g.frame}`).join(', ')}; ` +
            `a split at frame ${on.splitAt}: ${ink}`;
    });

    await t.Check("board, racing: the board page's Race link races the run, and its ghost runs off in a game played beside it",
                  async () => {
        await t.b.Navigate(session, `${records.url}/board/${h.standings ? 'bots' : 'all'}`);
        const link = `a[href$="#race=${raced}"]`;
        await t.ClickElement(session, link);
        await t.b.WaitFor(session, `window.quorbBoard && window.quorbBoard.racing() === '${raced}'`, 60000,
                          'the clicked run to be raced');
        t.Expect((await t.b.Evaluate(session, 'location.hash')) === `#race=${raced}`, 'the link opened another address');
        t.Expect((await t.b.Evaluate(session, LineText)).startsWith(`Racing ${title}`), 'the line does not name the run');
        // The player stands still at the start; the raced runner leaves the view and its marker shows.
        await t.WaitForMenu(session, 60000);
        const found = await t.MeasureInGame(session, async () => {
            const until = (await t.b.Evaluate(session, 'window.quorb.frameCount()')) + 900;
            try {
                await t.b.WaitFor(session, `(${CountMarkerInPage})() >= 15 || window.quorb.frameCount() >= ${until}`, 120000,
                                  'the marker or 900 frames');
            } catch (error) { /* counted below */ }
            return { marker: await t.b.Evaluate(session, `(${CountMarkerInPage})()`) };
        }, (r) => r.marker >= 15);
        t.Expect(found.marker >= 15, `no marker at the view's edge (${found.marker} pixels) in ${found.attempts} games`);
        await t.b.Screenshot(session, path.join(t.work, 'race-marker.png'));
        return `${found.marker} marker pixels, game ${found.attempts}`;
    });

    await t.Check('board, racing: a run that cannot be fetched is said, and the game plays without a ghost', async () => {
        await h.OpenPage(t, session, `${page}?gone#race=987654321`);
        await t.b.WaitFor(session, `/cannot be raced/.test(${LineText})`, 60000, 'the refusal');
        const line = await t.b.Evaluate(session, LineText);
        t.Expect(line.startsWith('Run 987654321 cannot be raced (There is no run with that number.): the game plays without a ghost.'),
                 `the line says "${line}"`);
        t.Expect(!(await t.b.Evaluate(session, RaceOn)), 'a ghost is raced');
        await t.WaitForMenu(session, 60000);
        await t.EnsureGame(session);
        const a = await t.b.CanvasPixels(session, '#screen');
        // As long as the raced game's marker took to show: none shows here.
        let marker = 0;
        const until = (await t.b.Evaluate(session, 'window.quorb.frameCount()')) + 600;
        while (await t.b.Evaluate(session, `window.quorb.frameCount() < ${until}`)) {
            marker = Math.max(marker, await t.b.Evaluate(session, `(${CountMarkerInPage})()`));
            await t.b.Sleep(100);
        }
        t.Expect(marker < 15, `a ghost's marker shows without a race (${marker} pixels)`);
        const changed = p.DiffPixels(a, await t.b.CanvasPixels(session, '#screen'), WorldArea).count;
        t.Expect(changed > 0 || (await t.MenuShown(session)), 'the game does not run');
        await t.ClickElement(session, '#race-close');
        t.Expect(!(await t.b.Evaluate(session, LineText)), 'the line stays after Close');
        return line;
    });

    await t.Check("board, racing: a won run's row among the page's sent runs has a Race link that races it", async () => {
        await t.b.Evaluate(session, 'document.getElementById("replays").open = true');
        const ids = await t.b.Evaluate(session, `[...document.querySelectorAll('#board-runs a[href^="#race="]')]
            .map((a) => a.getAttribute('href').slice(6))`);
        let won = null;
        for (const id of ids) {
            const answer = await (await fetch(`${records.url}/api/runs/${id}`)).json();
            if (answer.outcome === 'won') won = id;
        }
        t.Expect(won, `no won run among the rows' Race links (${ids.join(', ') || 'none'})`);
        await t.ClickElement(session, `#board-runs a[href="#race=${won}"]`);
        await t.b.WaitFor(session, `window.quorbBoard.racing() === '${won}'`, 60000, 'the row\'s run to be raced');
        t.Expect(await t.b.Evaluate(session, RaceOn), 'the game races nothing');
        await t.ClickElement(session, '#race-leave');
        await t.b.WaitFor(session, `!${RaceOn} && window.quorbBoard.racing() === 0`, 120000, 'the race to be left');
        await t.b.Evaluate(session, 'document.getElementById("replays").open = false');
        return `run ${won} of ${ids.join(', ')}`;
    });
}

module.exports = { RaceScenarios };
