// Maps across the builds and in the page: a bot game the desktop recorded on a designed map
// (--map) judged alike by the desktop verifier and node's, and a damaged map in it refused by
// both; in the page, a map chosen in the Maps control checked and played, its game's replay
// carrying it, a dropped replay of a map watched with nothing but the file, maps the checker
// refuses named in one line with nothing else touched, and each map's best time kept apart,
// the page starting on the shipped map. Called by test_web.js with its helpers.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

function Run(command, args, cwd) {
    const result = childProcess.spawnSync(command, args, { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
    if (result.error) throw new Error(`${command}: ${result.error.message}`);
    return { status: result.status, out: (result.stdout || '').trim(), err: (result.stderr || '').trim() };
}

function Desktop(t, tool, args) {
    const r = Run(path.resolve(t.desktop, tool), args, t.folder);
    t.Expect(r.status === 0, `${tool} ${args.join(' ')}: ${r.err || r.out}`);
    return r.out;
}

// One quorb-replay command in both builds; they must agree, line and status.
function ReplayBoth(t, command, file) {
    const desktop = Run(path.resolve(t.desktop, 'quorb-replay'), [command, file], t.folder);
    const node = Run(process.execPath, [path.resolve(t.nodeReplay), command, file], t.folder);
    const said = (r) => `${r.out}${r.err ? ` ${r.err}` : ''}`.trim();
    t.Expect(said(desktop) === said(node) && desktop.status === node.status,
             `${command}: desktop: ${said(desktop)} (${desktop.status}) | node: ${said(node)} (${node.status})`);
    return { status: desktop.status, said: said(desktop) };
}

// The designer's map of a seed, written by the desktop tool; its identity as the checker names it.
function DesignedMap(t, seed) {
    const file = path.join(t.folder, `designed-${seed}.map`);
    if (!fs.existsSync(file)) Desktop(t, 'quorb-mapdesign', ['--seed', `${seed}`, '--out', file]);
    const checked = Desktop(t, 'quorb-mapcheck', ['--map', file]);
    const identity = /\(map ([0-9a-f]{16})/.exec(checked);
    t.Expect(identity, `quorb-mapcheck names no identity: ${checked}`);
    return { file, identity: identity[1], name: `Designed ${seed}`, bytes: fs.readFileSync(file) };
}

// A copy of a map with the tile at (column, row) of its rows changed to character c.
function WithTile(bytes, column, row, c) {
    const copy = Buffer.from(bytes);
    copy[row * 101 + column] = c.charCodeAt(0);
    return copy;
}

// The player's start, and the tile of deep water (tile 7).
const Start = { column: 59, row: 77 };
const Water = 'H';
// Another ground tile than the one there: grass, or grass with flowers where there is grass.
const OtherGround = (c) => (c === 'A' ? 'B' : 'A');

// A replay's copy with one byte of its carried map changed: found by the map's rows in it.
function WithMapByteChanged(t, replay, map, name, row, column, c) {
    const bytes = fs.readFileSync(replay);
    const at = bytes.indexOf(map.subarray(0, 101));
    t.Expect(at > 0, 'the replay does not carry the map\'s rows');
    const cell = at + row * 101 + column;
    bytes[cell] = (typeof c === 'function' ? c(String.fromCharCode(bytes[cell])) : c).charCodeAt(0);
    const out = path.join(t.folder, name);
    fs.writeFileSync(out, bytes);
    return out;
}

async function CrossBuildScenarios(t, map) {
    await t.Check('maps: a desktop bot game on a designed map (--map) verifies alike in node, and info names the map', async () => {
        const run = path.join(t.folder, 'map-run.qreplay');
        Desktop(t, 'quorb-autoplay', ['--progress', '0', '--no-draw', '--map', map.file, '--seed', '1', '--frames', '900',
                                      '--record', run]);
        const verdict = ReplayBoth(t, 'verify', run);
        t.Expect(verdict.status === 0 && /^valid: /.test(verdict.said), verdict.said);
        const info = ReplayBoth(t, 'info', run);
        t.Expect(info.said.includes(map.name) && info.said.includes(map.identity), `info: ${info.said}`);
        return `${verdict.said}; ${info.said.split('\n').filter((l) => l.includes(map.identity)).join(' ')}`;
    });
    const damaged = [
        { name: 'another-tile.qreplay', change: [40, 10, OtherGround], says: /map/ },
        { name: 'bad-character.qreplay', change: [40, 10, '~'], says: /row 40, column 10: '~' is not a tile/ },
        { name: 'start-in-water.qreplay', change: [Start.row, Start.column, Water], says: /row 77, column 59: the player's start/ },
    ];
    await t.Check('maps: a replay whose carried map is damaged is refused alike by both verifiers, in one line', async () => {
        const run = path.join(t.folder, 'map-run.qreplay');
        const lines = damaged.map((d) => {
            const file = WithMapByteChanged(t, run, map.bytes, d.name, d.change[0], d.change[1], d.change[2]);
            const verdict = ReplayBoth(t, 'verify', file);
            t.Expect(verdict.status !== 0 && !verdict.said.includes('\n') && d.says.test(verdict.said),
                     `${d.name}: ${verdict.said} (${verdict.status})`);
            return `${d.name}: ${verdict.said}`;
        });
        return lines.join('; ');
    });
}

const Base64 = (bytes) => Buffer.from(bytes).toString('base64');
const FromBase64 = (base64) => `Uint8Array.from(atob('${base64}'), (c) => c.charCodeAt(0))`;
const StatusText = 'document.getElementById("map-status").textContent';

async function StartPage(t, session, server) {
    await t.b.Navigate(session, server.url);
    await t.b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 20000,
                      'the first frame');
    await t.b.WaitFor(session, 'Module._QuorbAtMainMenu() === 1', 20000, 'the main menu');
}

// Gives the Maps control's file chooser a file, as a player picking it does.
async function ChooseFile(t, session, file) {
    const { result } = await session.client.Runtime.evaluate({ expression: 'document.getElementById("map-file")' });
    await session.client.DOM.setFileInputFiles({ files: [file], objectId: result.objectId });
}

// Drops a file on the page, as a player dragging it from a file manager does.
async function DropFile(t, session, file) {
    const at = { x: 300, y: 300 };
    const data = { items: [], files: [file], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await session.client.Input.dispatchDragEvent({ type, x: at.x, y: at.y, data });
    }
}

const PlayedNow = (t, session) => t.b.Evaluate(session, 'window.quorbMaps.played()');
const Kept = (t, session) => t.b.Evaluate(session, 'window.quorbMaps.kept()');
const SaveFiles = (t, session) => t.b.Evaluate(session, `(() => {
    const all = [];
    const walk = (dir) => Module.FS.readdir(dir).forEach((n) => {
        if (n === '.' || n === '..' || n === 'Media') return;
        const p = dir + '/' + n;
        if (Module.FS.isDir(Module.FS.stat(p).mode)) walk(p); else all.push(p);
    });
    walk('/save');
    return all.sort();
})()`);

// Leaves the game through the overlay's Exit: the page's game ends and its replay is written.
async function LeaveGame(t, session) {
    await t.MoveToGamePixel(session, 600, 300);
    await t.b.PressKey(session, 'Escape');
    await t.WaitFrames(session, 90);
    await t.ClickGamePixel(session, 320, 165);
    await t.b.WaitFor(session, '!window.quorb.running()', 10000, 'the game to end');
}

async function PagePlayScenarios(t, server, map) {
    await t.WithBrowser({ width: 900, height: 600, downloadDir: path.join(t.folder, 'map-downloads') }, async (session) => {
        await session.client.DOM.enable();
        await t.Check('maps: a map chosen in the Maps control is checked, kept and played at once', async () => {
            await StartPage(t, session, server);
            const before = await PlayedNow(t, session);
            t.Expect(before.shipped, `the page starts on ${JSON.stringify(before)}`);
            await t.ClickElement(session, '#maps summary');
            await ChooseFile(t, session, map.file);
            await t.b.WaitFor(session, 'window.quorbMaps.played().id !== ""', 10000, 'the map played');
            const played = await PlayedNow(t, session);
            t.Expect(played.id === map.identity && played.name === map.name, `played ${JSON.stringify(played)}`);
            t.Expect(!(await t.b.Evaluate(session, 'Module._QuorbAtMainMenu()')), 'no game started on the map');
            const status = await t.b.Evaluate(session, StatusText);
            t.Expect(status.startsWith(`Playing ${map.name}`), status);
            const kept = await Kept(t, session);
            t.Expect(kept.length === 1 && kept[0].id === map.identity, `kept ${JSON.stringify(kept)}`);
            const listed = await t.b.Evaluate(session, `document.querySelector('#map-list li.played').dataset.map`);
            t.Expect(listed === map.identity, `the list marks ${listed} as played`);
            // For a person to look at: the control listing the map, the game on it.
            await t.WaitFrames(session, 30);
            await t.b.Screenshot(session, path.join(t.work, 'maps-playing.png'));
            return status;
        });
        await t.Check('maps: the game played on the map leaves its replay in the map\'s folder, carrying the map', async () => {
            await t.WaitFrames(session, 60);
            await LeaveGame(t, session);
            const files = await SaveFiles(t, session);
            const folder = `/save/maps/${map.identity}`;
            t.Expect(files.includes(`${folder}/lastrun.qreplay`) && files.includes(`${folder}/map.map`) &&
                     !files.includes('/save/lastrun.qreplay'), `the game's folder holds ${files.join(' ')}`);
            await t.ClickElement(session, '#replays summary');
            await t.ClickElement(session, '#replay-last');
            const bytes = await t.WaitForDownload(session, 'lastrun.qreplay');
            const file = path.join(t.folder, 'page-map-run.qreplay');
            fs.writeFileSync(file, bytes);
            const verdict = ReplayBoth(t, 'verify', file);
            t.Expect(verdict.status === 0 && /^valid: (left|lost) in /.test(verdict.said), verdict.said);
            const info = ReplayBoth(t, 'info', file);
            t.Expect(info.said.includes(map.identity), `info: ${info.said}`);
            return verdict.said;
        });
    });
}

// Maps the checker or the reader refuses: each named in one line, the map played and the maps
// kept as they were, nothing written.
function RefusedMaps(t, map) {
    const file = (name, bytes) => {
        const out = path.join(t.folder, name);
        fs.writeFileSync(out, bytes);
        return out;
    };
    return [
        { file: file('start-in-water.map', WithTile(map.bytes, Start.column, Start.row, Water)),
          says: /refused: 1 defect: row 77, column 59: the player's start/ },
        { file: file('bad-letter.map', WithTile(map.bytes, 3, 0, '~')), says: /row 0, column 3: '~' is not a tile/ },
        { file: file('short.map', map.bytes.subarray(0, 101 * 50)), says: /row 50: missing/ },
        { file: file('empty.map', Buffer.alloc(0)), says: /empty, not a map/ },
        { file: file('binary.map', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 13])), says: /binary, not a map/ },
        { file: file('huge.map', Buffer.alloc(200000, 65)), says: /200000 bytes, more than a map's 65536/, drop: true },
    ];
}

async function PageRefusalScenarios(t, server, map) {
    await t.WithBrowser({ width: 900, height: 600 }, async (session) => {
        await session.client.DOM.enable();
        await t.Check('maps: maps the checker refuses are named in one line in the page, nothing else touched', async () => {
            await StartPage(t, session, server);
            await t.ClickElement(session, '#maps summary');
            const filesBefore = await SaveFiles(t, session);
            const lines = [];
            for (const refused of RefusedMaps(t, map)) {
                const name = path.basename(refused.file);
                await t.b.Evaluate(session, `document.getElementById('map-status').textContent = ''`);
                if (refused.drop) await DropFile(t, session, refused.file);
                else await ChooseFile(t, session, refused.file);
                await t.b.WaitFor(session, `${StatusText}.startsWith(${JSON.stringify(name)})`, 10000, `${name} judged`);
                const status = await t.b.Evaluate(session, StatusText);
                t.Expect(refused.says.test(status) && !status.includes('\n'), status);
                const played = await PlayedNow(t, session);
                t.Expect(played.shipped, `${name}: the page plays ${JSON.stringify(played)}`);
                t.Expect(await t.b.Evaluate(session, 'Module._QuorbAtMainMenu()'), `${name}: a game started`);
                lines.push(status);
            }
            const filesAfter = await SaveFiles(t, session);
            t.Expect(JSON.stringify(filesAfter) === JSON.stringify(filesBefore), `the folder went from ${filesBefore} to ${filesAfter}`);
            t.Expect((await Kept(t, session)).length === 0, 'a refused map is kept');
            t.ExpectNoPageErrors(session);
            return lines.join(' | ');
        });
        await t.Check('maps: a replay of a map dropped on the page is watched with nothing but the file', async () => {
            const run = path.join(t.folder, 'map-run.qreplay');
            await DropFile(t, session, run);
            await t.b.WaitFor(session, 'window.quorbReplays.watching()', 10000, 'the replay to be watched');
            await t.b.WaitFor(session, 'window.quorbReplays.progress().ended', 120000, 'the replay\'s end');
            const progress = await t.b.Evaluate(session, 'window.quorbReplays.progress()');
            await t.b.PressKey(session, 'Escape');
            await t.b.WaitFor(session, '!window.quorbReplays.watching()', 5000, 'the watching to end');
            const played = await PlayedNow(t, session);
            t.Expect(played.shipped, `after the replay the page plays ${JSON.stringify(played)}`);
            t.Expect((await Kept(t, session)).length === 0, 'watching a replay kept its map');
            return `${progress.frame} frames watched, then the shipped map again`;
        });
        await t.Check('maps: a map asked for during a game waits for the main menu, then plays', async () => {
            await t.ClickGamePixel(session, 100, 290);  // New Game
            await t.b.WaitFor(session, 'Module._QuorbAtMainMenu() === 0', 10000, 'a game');
            await t.b.Evaluate(session, `window.quorbMaps.open(${FromBase64(Base64(map.bytes))}, 'designed.map')`);
            const waiting = await t.b.Evaluate(session, StatusText);
            t.Expect(/^designed\.map is played from the main menu/.test(waiting), waiting);
            t.Expect((await PlayedNow(t, session)).shipped, 'the map changed during the game');
            // Standing still among the zombies, the player loses in the end.
            await t.b.WaitFor(session, 'window.quorbMaps.played().id !== ""', 300000, 'the map played after the game');
            const status = await t.b.Evaluate(session, StatusText);
            t.Expect(status.startsWith(`Playing ${map.name}`), status);
            return `${waiting} / ${status}`;
        });
    });
}

// A returning player's records, as the page keeps them: the shipped map's best time in the game's
// folder, the map's in the map's own.
const ShippedBest = 754321, MapBest = 612345;

async function PageRecordScenarios(t, server, map) {
    await t.WithBrowser({ width: 900, height: 600 }, async (session) => {
        await t.Check('maps: each map keeps its own best time; a reload starts on the shipped map with its own', async () => {
            await StartPage(t, session, server);
            await t.b.Evaluate(session, `window.quorbMaps.open(${FromBase64(Base64(map.bytes))}, 'designed.map')`);
            await t.b.WaitFor(session, 'window.quorbMaps.played().id !== ""', 10000, 'the map played');
            t.Expect((await t.b.Evaluate(session, 'Module._QuorbBestTime()')) === 0, 'a new map has a best time');
            // Kept as the game keeps them; the page stores its folder, maps' folders and all, after
            // the frame that changed it.
            await t.b.Evaluate(session, `(() => {
                Module.FS.writeFile('/save/besttime.dat', '${ShippedBest}\\n');
                Module.FS.writeFile('/save/maps/${map.identity}/besttime.dat', '${MapBest}\\n');
            })()`);
            await t.WaitFrames(session, 10);
            await StartPage(t, session, server);
            const start = await PlayedNow(t, session);
            t.Expect(start.shipped && start.bestTimeMs === ShippedBest, `the page starts on ${JSON.stringify(start)}`);
            t.Expect((await t.b.Evaluate(session, 'Module._QuorbBestTime()')) === ShippedBest, 'the game shows another best');
            const kept = await Kept(t, session);
            t.Expect(kept.length === 1 && kept[0].bestTimeMs === MapBest, `kept after the reload: ${JSON.stringify(kept)}`);
            await t.ClickElement(session, '#maps summary');
            await t.b.WaitFor(session, 'document.getElementById("maps").open', 5000, 'the Maps panel open');
            const shown = await t.b.Evaluate(session, `Array.from(document.querySelectorAll('#map-list li'))
                .map((li) => li.dataset.map + ': ' + li.querySelector('.map-best').textContent)`);
            t.Expect(shown[0] === 'shipped: Best time 12:34.321' && shown[1] === `${map.identity}: Best time 10:12.345`,
                     `the list shows ${shown.join('; ')}`);
            await t.ClickElement(session, `#map-play-${map.identity}`);
            await t.b.WaitFor(session, 'window.quorbMaps.played().id !== ""', 10000, 'the kept map played');
            t.Expect((await t.b.Evaluate(session, 'Module._QuorbBestTime()')) === MapBest, 'the map shows another best');
            t.ExpectNoPageErrors(session);
            return shown.join('; ');
        });
    });
}

// t: { Check, Expect, WithBrowser, ExpectNoPageErrors, b, desktop, nodeReplay, folder (holding
// Media/), work (where pictures are kept), ClickGamePixel, MoveToGamePixel, ClickElement, WaitFrames, WaitForDownload }
async function MapScenarios(t, server) {
    let map = null;
    await t.Check('maps: the designer\'s map of seed 3, checked on the desktop', async () => {
        map = DesignedMap(t, 3);
        return `${map.name}, map ${map.identity}`;
    });
    if (!map) return;
    await CrossBuildScenarios(t, map);
    await PagePlayScenarios(t, server, map);
    await PageRefusalScenarios(t, server, map);
    await PageRecordScenarios(t, server, map);
}

module.exports = { MapScenarios };
