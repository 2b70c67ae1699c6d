// Replays across the builds: the same files judged alike by the desktop verifier and its node
// build, with the same figures, a run played in the page verified on the desktop (and in node), and a desktop replay
// watched in the page. Called by test_web.js with its helpers.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

function Run(command, args, cwd) {
    const result = childProcess.spawnSync(command, args, { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
    if (result.error) throw new Error(`${command}: ${result.error.message}`);
    return { status: result.status, out: (result.stdout || '').trim(), err: (result.stderr || '').trim() };
}

// The verdict of both verifiers on one file; they must agree line and status.
function VerifyBoth(t, file) {
    const desktop = Run(path.resolve(t.desktop, 'quorb-replay'), ['verify', file], t.folder);
    const node = Run(process.execPath, [path.resolve(t.nodeReplay), 'verify', file], t.folder);
    t.Expect(desktop.out === node.out && desktop.status === node.status,
             `desktop: ${desktop.out} (${desktop.status}) | node: ${node.out || node.err} (${node.status})`);
    return desktop;
}

function Autoplay(t, args) {
    const r = Run(path.resolve(t.desktop, 'quorb-autoplay'), ['--progress', '0', '--no-draw', ...args], t.folder);
    t.Expect(r.status === 0, `quorb-autoplay ${args.join(' ')}: ${r.err || r.out}`);
    return r.out;
}

// A copy of a replay with one byte changed.
function Changed(t, file, name, at, change) {
    const bytes = fs.readFileSync(file);
    const offset = at < 0 ? bytes.length + at : at;
    bytes[offset] = change(bytes[offset]);
    const out = path.join(t.folder, name);
    fs.writeFileSync(out, bytes);
    return out;
}

// Where version 2 keeps the seed and the draws since it, after version 1's 212 header bytes.
const SeedAt = 212, RandomDrawsAt = 216, Version1HeaderBytes = 212, HeaderBytes = 224;

// The same run as a version 1 file: its header without the seeding.
function VersionOne(t, file, name) {
    const bytes = fs.readFileSync(file);
    const old = Buffer.concat([bytes.subarray(0, Version1HeaderBytes), bytes.subarray(HeaderBytes)]);
    old.writeUInt16LE(1, 4);
    const out = path.join(t.folder, name);
    fs.writeFileSync(out, old);
    return out;
}

// The daily run's seed for a time: its UTC date as a number, e.g. 20261216.
function DailySeed(date) {
    return date.getUTCFullYear() * 10000 + (date.getUTCMonth() + 1) * 100 + date.getUTCDate();
}

async function CrossBuildScenarios(t) {
    await t.Check('replay: replays get the same verdict from the desktop and the node verifier', async () => {
        const won = path.join(t.folder, 'won.qreplay');
        const left = path.join(t.folder, 'left.qreplay');
        const session = path.join(t.folder, 'session.qreplay');
        Autoplay(t, ['--seed', '1', '--record', won]);
        Autoplay(t, ['--seed', '2', '--frames', '600', '--leave-at', '300', '--record', left]);
        Autoplay(t, ['--seed', '3', '--frames', '120', '--games', '5', '--session', '--record', session]);
        const daily = path.join(t.folder, 'daily.qreplay');
        Autoplay(t, ['--daily', '--frames', '120', '--record', daily]);
        const files = [won, left, path.join(t.folder, 'session-2.qreplay'), path.join(t.folder, 'session-5.qreplay'),
                       Changed(t, left, 'other-map.qreplay', 24, (v) => v ^ 1),
                       Changed(t, left, 'changed-hash.qreplay', -17, (v) => v ^ 1),
                       Changed(t, left, 'truncated.qreplay', 0, (v) => v),
                       Changed(t, left, 'forged-seed.qreplay', SeedAt, (v) => v ^ 2),
                       Changed(t, left, 'forged-draws.qreplay', RandomDrawsAt, (v) => v + 1),
                       VersionOne(t, left, 'version-1.qreplay'), daily];
        fs.truncateSync(files[6], 300);
        const lines = files.map((f) => `${path.basename(f)}: ${VerifyBoth(t, f).out}`);
        t.Expect(/^won\.qreplay: valid: won in /.test(lines[0]), lines[0]);
        t.Expect(/^left\.qreplay: valid: left in /.test(lines[1]), lines[1]);
        t.Expect(/valid: unfinished/.test(lines[2]) && /valid: unfinished/.test(lines[3]), `${lines[2]}; ${lines[3]}`);
        t.Expect(/invalid: recorded on another map/.test(lines[4]), lines[4]);
        t.Expect(/invalid: world differs at frame/.test(lines[5]), lines[5]);
        t.Expect(/unreadable: truncated at byte 300/.test(lines[6]), lines[6]);
        const unseeded = /invalid: the random generator does not start from the game's own seeding/;
        t.Expect(unseeded.test(lines[7]) && unseeded.test(lines[8]), `${lines[7]}; ${lines[8]}`);
        t.Expect(lines[9].replace('version-1.qreplay', 'left.qreplay') === lines[1], lines[9]);
        t.Expect(/^daily\.qreplay: valid: unfinished/.test(lines[10]), lines[10]);
        const seed = fs.readFileSync(daily).readUInt32LE(SeedAt);
        t.Expect(seed === DailySeed(new Date()) || seed === DailySeed(new Date(Date.now() - 60000)), `daily seed ${seed}`);
        return lines.join('; ');
    });
    await t.Check('replay: a run on a designed map carries it: the node bot records the desktop bot\'s bytes, both verify it', async () => {
        const map = path.join(t.folder, 'designed-2.map');
        const design = Run(path.resolve(t.desktop, 'quorb-mapdesign'), ['--seed', '2', '--out', map], t.folder);
        t.Expect(design.status === 0, `quorb-mapdesign: ${design.err}`);
        const desktop = path.join(t.folder, 'map-desktop.qreplay'), node = path.join(t.folder, 'map-node.qreplay');
        Autoplay(t, ['--seed', '4', '--frames', '900', '--map', map, '--record', desktop]);
        const r = Run(process.execPath, [path.resolve(t.nodeAutoplay), '--seed', '4', '--frames', '900', '--no-draw',
                                         '--progress', '0', '--map', map, '--record', node], t.folder);
        t.Expect(r.status === 0, `node autoplay --map: ${r.err || r.out}`);
        t.Expect(fs.readFileSync(desktop).equals(fs.readFileSync(node)), 'the two builds recorded different bytes');
        t.Expect(/^valid: unfinished/.test(VerifyBoth(t, node).out), 'a map replay does not verify');
        const damaged = Changed(t, desktop, 'map-damaged.qreplay', -20, (v) => 0);
        t.Expect(/^unreadable: its map is binary/.test(VerifyBoth(t, damaged).out), 'a damaged map is not refused');
        return 'the same bytes, valid in both';
    });
    await t.Check('replay: a run\'s figures are the same from the desktop and node', async () => {
        const told = [];
        const recorded = { 'won.qreplay': ['--seed', '1'], 'left.qreplay': ['--seed', '2', '--frames', '600', '--leave-at', '300'] };
        for (const name of ['won.qreplay', 'left.qreplay']) {
            const file = path.join(t.folder, name);
            if (!fs.existsSync(file)) Autoplay(t, [...recorded[name], '--record', file]);  // run alone
            const desktop = Run(path.resolve(t.desktop, 'quorb-replay'), ['stats', file, '--json'], t.folder);
            const node = Run(process.execPath, [path.resolve(t.nodeReplay), 'stats', file, '--json'], t.folder);
            t.Expect(desktop.status === 0 && desktop.out === node.out,
                     `${name}: desktop ${desktop.out.slice(0, 120)} (${desktop.status}) | node ${(node.out || node.err).slice(0, 120)} (${node.status})`);
            told.push(`${name}: ${JSON.parse(desktop.out).totals.kills} kills`);
        }
        return told.join('; ');
    });
}

// The page plays a short game, leaves it through the overlay and offers the replay it wrote.
async function PageScenarios(t, server) {
    await t.WithBrowser({ width: 900, height: 600, downloadDir: path.join(t.folder, 'downloads') }, async (session) => {
        const b = t.b;
        await t.Check('replay: a run played in the page verifies on the desktop and in node', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 120000,
                            'the first frame');
            await t.WaitForMenu(session, 120000);  // the menu slides in first
            await t.EnsureGame(session);
            await t.MoveToGamePixel(session, 500, 200);
            await b.KeyDown(session, 'd');
            await t.WaitFrames(session, 40);
            await b.KeyUp(session, 'd');
            await t.MoveToGamePixel(session, 600, 300);
            await b.PressKey(session, 'Escape');
            await t.WaitFrames(session, 90);
            await t.ClickGamePixel(session, 320, 165);  // Exit
            await b.WaitFor(session, '!window.quorb.running()', 120000, 'the game to end');
            await t.ClickElement(session, '#replays summary');
            await t.ClickElement(session, '#replay-last');
            let bytes;
            try {
                bytes = await t.WaitForDownload(session, 'lastrun.qreplay');
            } catch (error) {
                const status = await b.Evaluate(session, 'document.getElementById("replay-status").textContent');
                const files = await b.Evaluate(session, 'Module.FS.readdir("/save").join(" ")');
                throw new Error(`${error.message}; the Replays control says: ${status}; the game's folder holds: ${files}; ` +
                                `page messages: ${session.errors.join(' | ')}`);
            }
            const file = path.join(t.folder, 'page-run.qreplay');
            fs.writeFileSync(file, bytes);
            const verdict = VerifyBoth(t, file);
            // The player starts among zombies: the game may be lost before it is left.
            t.Expect(verdict.status === 0 && /^valid: (left|lost) in /.test(verdict.out), verdict.out);
            // The page seeds from the calendar time when it starts, as the desktop game does.
            const seed = Buffer.from(bytes).readUInt32LE(SeedAt), now = Date.now() / 1000;
            t.Expect(seed > now - 3600 && seed <= now, `the page's seed ${seed}, the time ${Math.floor(now)}`);
            return `${bytes.length} bytes: ${verdict.out}`;
        });
    });
    await t.WithBrowser({ width: 900, height: 600 }, async (session) => {
        const b = t.b;
        await t.Check('replay: a desktop replay plays in the page to its end, and Escape gives the game back', async () => {
            const file = path.join(t.folder, 'short.qreplay');
            Autoplay(t, ['--seed', '4', '--frames', '150', '--record', file]);
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 120000,
                            'the first frame');
            const base64 = fs.readFileSync(file).toString('base64');
            await b.Evaluate(session, `window.quorbReplays.watch(Uint8Array.from(atob('${base64}'),
                (c) => c.charCodeAt(0)), 'short.qreplay')`);
            t.Expect(await b.Evaluate(session, 'window.quorbReplays.watching()'),
                     `not watching: ${await b.Evaluate(session, 'document.getElementById("replay-status").textContent')}`);
            await t.WaitFrames(session, 200);
            const progress = await b.Evaluate(session, 'window.quorbReplays.progress()');
            t.Expect(progress.frame === 151 && progress.ended, `watched ${JSON.stringify(progress)}`);
            await b.PressKey(session, 'Escape');
            await b.WaitFor(session, '!window.quorbReplays.watching()', 120000, 'the watching to end');
            t.Expect(await b.Evaluate(session, 'window.quorb.running()'), 'the game stopped after the replay');
            return 'all 151 frames played, then the game again';
        });
        await t.Check('replay: a file from another map is refused in the page with its reason', async () => {
            const bytes = fs.readFileSync(path.join(t.folder, 'short.qreplay'));
            bytes[24] ^= 1;
            await b.Evaluate(session, `window.quorbReplays.watch(Uint8Array.from(atob('${bytes.toString('base64')}'),
                (c) => c.charCodeAt(0)), 'other.qreplay')`);
            const status = await b.Evaluate(session, 'document.getElementById("replay-status").textContent');
            t.Expect(/^other\.qreplay: invalid: recorded on another map/.test(status), status);
            t.Expect(!(await b.Evaluate(session, 'window.quorbReplays.watching()')), 'it is watched anyway');
            return status;
        });
    });
}

// t: { Check, Expect, WithBrowser, b, desktop, nodeReplay, folder (holding Media/), ClickGamePixel,
// MoveToGamePixel, ClickElement, WaitFrames, WaitForDownload, WaitForMenu, EnsureGame }
async function ReplayScenarios(t, server) {
    await CrossBuildScenarios(t);
    await PageScenarios(t, server);
}

module.exports = { ReplayScenarios };
