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
// The frames of the rival's run compared with the race on and off.
const ComparedFrames = [240, 480];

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
// few a tick, and when asked, stopping at the first frame that shows a split.
function GatedWatch(base64) {
    return `(() => {
        const bytes = Uint8Array.from(atob('${base64}'), (c) => c.charCodeAt(0));
        window.quorbReplays.watch(bytes, 'rival.qreplay');
        if (!window.quorbReplays.watching()) return document.getElementById('replay-status').textContent;
        const inner = Module._QuorbFrame;
        const gate = window.raceGate = { until: 0, perTick: 8, lookForSplit: false, splitAt: -1 };
        const frame = () => Module._QuorbWatchProgress() >> 1;
        const ended = () => (Module._QuorbWatchProgress() & 1) === 1;
        Module._QuorbFrame = function () {
            for (let i = 0; i < gate.perTick && window.quorbReplays.watching() && !ended() && frame() < gate.until; i++) {
                inner();
                if (gate.lookForSplit && (${SplitPixelsInPage})(${JSON.stringify(SplitArea)}) >= 30) {
                    gate.splitAt = gate.until = frame();
                }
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

// The rival's pictures at the compared frames and at splitAt (found on the way when not given).
async function RivalPictures(t, session, base64, splitAt) {
    const refused = await t.b.Evaluate(session, GatedWatch(base64));
    t.Expect(!refused, `the rival's run is not watched: ${refused}`);
    const pictures = [];
    for (const frame of ComparedFrames) pictures.push(await WatchTo(t, session, frame));
    if (splitAt === undefined) {
        await t.b.Evaluate(session, 'window.raceGate.lookForSplit = true; window.raceGate.until = 1e9');
        await t.b.WaitFor(session, 'window.raceGate.splitAt >= 0 || window.quorbReplays.progress().ended', 300000,
                          'a split in the rival\'s run');
        splitAt = await t.b.Evaluate(session, 'window.raceGate.splitAt');
        t.Expect(splitAt >= 0, 'the rival\'s whole run went by without a split shown');
        pictures.push(await t.b.CanvasPixels(session, '#screen'));
    } else {
        pictures.push(await WatchTo(t, session, splitAt));
    }
    return { pictures, splitAt };
}

async function EndWatching(t, session) {
    await t.b.PressKey(session, 'Escape');
    await t.b.WaitFor(session, '!window.quorbReplays.watching()', 30000, 'the watching to end');
}

function RunTime(ms) {
    return `${Math.floor(ms / 60000)}:${String(Math.floor(ms / 1000) % 60).padStart(2, '0')}.${String(ms % 1000).padStart(3, '0')}`;
}

// The marker's fill: the ghost's own pale colour, drawn flat at the view's edge.
function CountMarkerInPage() {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) count += data[i] === 190 && data[i + 1] === 235 && data[i + 2] === 255;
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
        const base64 = fs.readFileSync(rival).toString('base64');
        await PointerAway(t, session);
        const on = await RivalPictures(t, session, base64);
        const watchedLine = await t.b.Evaluate(session, LineText);
        t.Expect(/^Watching rival\.qreplay: .*Escape ends\.$/.test(watchedLine), `while watching the line says "${watchedLine}"`);
        await t.b.Screenshot(session, path.join(t.work, 'race-split.png'));
        await EndWatching(t, session);
        t.Expect((await t.b.Evaluate(session, LineText)).startsWith(`Racing ${title}`), 'the race\'s line is not back');
        // The player leaves the race; the same frames again, without it.
        await t.ClickElement(session, '#race-leave');
        await t.b.WaitFor(session, `!${RaceOn} && window.quorbBoard.racing() === 0`, 10000, 'the race to be left');
        t.Expect(!(await t.b.Evaluate(session, LineText)), 'the line stays after leaving the race');
        t.Expect(!/race=/.test(await t.b.Evaluate(session, 'location.hash')), 'the address still asks for the race');
        await PointerAway(t, session);
        const off = await RivalPictures(t, session, base64, on.splitAt);
        await EndWatching(t, session);
        // Only the ghost differs in the world view: one figure (or its marker), and it moves.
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
        const split = p.DiffPixels(on.pictures[2], off.pictures[2], SplitArea);
        t.Expect(split.count >= 30, `frame ${on.splitAt}: no split beside the time (${p.DescribeDiff(split)})`);
        return `ghost at ${ghosts.map((g) => `(${g.x.toFixed(0)}, ${g.y.toFixed(0)}) at frame ${g.frame}`).join(', ')}; ` +
            `a split at frame ${on.splitAt}, ${split.count} pixels`;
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
        await t.WaitFrames(session, 30);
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
        await t.b.WaitFor(session, `!${RaceOn} && window.quorbBoard.racing() === 0`, 10000, 'the race to be left');
        await t.b.Evaluate(session, 'document.getElementById("replays").open = false');
        return `run ${won} of ${ids.join(', ')}`;
    });
}

module.exports = { RaceScenarios };
