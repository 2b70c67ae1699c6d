// The page played with a gamepad: navigator.getGamepads is replaced, before the page's own
// scripts run, by scripted pads whose sticks and buttons the test sets; a script can also be
// played by the game's frame count, so a stick is held for an exact number of game frames.
// A whole session (menu by the pointer and A, walking, aiming and firing, the pause overlay by
// Start and its Resume by A), then pads connecting and disconnecting in the middle of a game.
'use strict';

const b = require('./browser');
const p = require('./pictures');

// Runs in the page before its scripts: four pad slots the test fills through window.padTest.
function ScriptedPads() {
    const slots = [null, null, null, null];
    let script = null, scriptStart = 0;

    function Pad(index, id, mapping) {
        const buttons = [];
        for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
        return { id, index, connected: true, mapping, timestamp: 0, axes: [0, 0, 0, 0], buttons };
    }

    // state: { axes: [lx, ly, rx, ry], buttons: { index: value } }; missing parts are at rest.
    function Apply(pad, state) {
        pad.axes = (state.axes || [0, 0, 0, 0]).slice();
        for (let i = 0; i < pad.buttons.length; i++) {
            const v = (state.buttons && state.buttons[i]) || 0;
            pad.buttons[i] = { pressed: v >= 0.5, touched: v > 0, value: v };
        }
        pad.timestamp = performance.now();
    }

    // The script's step for the game frame about to run; the pad rests once it is over.
    function Play() {
        if (!script) return;
        const frame = window.quorb && window.quorb.frameCount ? window.quorb.frameCount() - scriptStart : 0;
        let at = 0;
        for (const step of script.steps) {
            if (frame < at + step.frames) {
                Apply(slots[script.index], step);
                return;
            }
            at += step.frames;
        }
        Apply(slots[script.index], {});
        script = null;
    }

    navigator.getGamepads = () => {
        Play();
        return slots.map((pad) => pad && Object.assign({}, pad));
    };
    window.padTest = {
        connect(index, id, mapping = 'standard') { slots[index] = Pad(index, id, mapping); },
        disconnect(index) { slots[index] = null; },
        set(index, state) { Apply(slots[index], state); },
        run(index, steps) {
            script = { index, steps };
            scriptStart = window.quorb.frameCount();
        },
        running() { return script !== null; },
    };
}

// Standard button numbers and stick pushes.
const A = 0, RightShoulder = 5, RightTrigger = 7, Start = 9;
const Rest = { frames: 3 };
// Full push towards the top left corner pins the pointer there: a known place to start from.
const ToCorner = { frames: 75, axes: [-1, -1, 0, 0] };
// The pointer's speed at full push, in game pixels a frame.
const PointerTopSpeed = 640 / 60;

// The steps that take the pointer from the top left corner to (x, y) at full push.
function PointerTo(x, y) {
    return [ToCorner, { frames: Math.round(x / PointerTopSpeed), axes: [1, 0, 0, 0] },
            { frames: Math.round(y / PointerTopSpeed), axes: [0, 1, 0, 0] }, Rest];
}

const Press = (button) => ({ frames: 4, buttons: { [button]: 1 } });

async function PlayScript(session, index, steps) {
    await b.Evaluate(session, `window.padTest.run(${index}, ${JSON.stringify(steps)}); true`);
    const frames = steps.reduce((sum, s) => sum + s.frames, 0);
    await b.WaitFor(session, '!window.padTest.running()', 10000 + frames * 100, `the pad script of ${frames} frames`);
}

const SetPad = (session, index, state) => b.Evaluate(session, `window.padTest.set(${index}, ${JSON.stringify(state)}); true`);

const NoteText = `(() => { const n = document.getElementById('pad-note');
    return n && !n.hidden ? n.textContent : ''; })()`;

async function WaitForNote(session, pattern, what) {
    const until = Date.now() + 120000;
    for (;;) {
        const text = await b.Evaluate(session, NoteText);
        if (pattern.test(text)) return text;
        if (Date.now() > until) throw new Error(`no note ${what}; it says "${text}"`);
        await b.Sleep(50);
    }
}

async function PadScenarios(server, h) {
    const { Check, Expect } = h;
    await h.WithBrowser({ width: 900, height: 600 }, async (session) => {
        await session.client.Page.addScriptToEvaluateOnNewDocument({ source: `(${ScriptedPads})();` });

        await Check('a pad: the page says when it connects', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, `window.quorb && window.quorb.running() && window.quorb.frameCount() >= ${h.MenuFrames}`,
                            120000, 'the menu');
            await b.Evaluate(session, `window.padTest.connect(0,
                'Xbox 360 Controller (XInput STANDARD GAMEPAD)'); true`);
            return WaitForNote(session, /Gamepad connected: Xbox 360 Controller$/, 'for the pad');
        });

        await Check('a pad: the stick takes the pointer to New Game and A starts a game', async () => {
            Expect(await h.MenuShown(session), 'the menu is not shown');
            await PlayScript(session, 0, [...PointerTo(100, 290), Press(A), Rest]);
            await h.WaitFrames(session, 10);
            Expect(!(await h.MenuShown(session)), 'New Game did not leave the menu');
        });

        // The left stick walks; a moving player stands off the middle the way it goes.
        const walks = [
            { name: 'right', axes: [1, 0], dx: 1, dy: 0 }, { name: 'left', axes: [-1, 0], dx: -1, dy: 0 },
            { name: 'down', axes: [0, 1], dx: 0, dy: 1 }, { name: 'up', axes: [0, -1], dx: 0, dy: -1 },
            { name: 'down and right', axes: [0.7, 0.7], dx: 1, dy: 1 }, { name: 'up and left', axes: [-0.7, -0.7], dx: -1, dy: -1 },
        ];
        for (const walk of walks) {
            await Check(`a pad: the left stick walks ${walk.name}`, async () => {
                // Along each axis the stick pushes; well under half as far across (zombies push a little).
                const moved = (r) => (walk.dx === 0 || r.dx * walk.dx >= 8) && (walk.dy === 0 || r.dy * walk.dy >= 8) &&
                    (walk.dx !== 0 || Math.abs(r.dx) < Math.abs(r.dy) / 2) &&
                    (walk.dy !== 0 || Math.abs(r.dy) < Math.abs(r.dx) / 2);
                const seen = (r) => r.before.count >= 50 && r.during.count >= 50;
                const r = await h.MeasureInGame(session, async () => {
                    await h.WaitFrames(session, 40);
                    const before = p.FindPlayer(await h.Canvas(session), h.PlayerArea);
                    await SetPad(session, 0, { axes: [...walk.axes, 0, 0] });
                    await h.WaitFrames(session, 27);
                    const during = p.FindPlayer(await h.Canvas(session), h.PlayerArea);
                    await SetPad(session, 0, {});
                    return { before, during, dx: during.x - before.x, dy: during.y - before.y };
                }, (m) => seen(m) && moved(m));
                const describe = `the player moved (${r.dx.toFixed(1)}, ${r.dy.toFixed(1)}) on the screen` +
                    `${r.attempts > 1 ? `, attempt ${r.attempts}` : ''}`;
                Expect(seen(r) && moved(r), describe);
                return describe;
            });
        }

        // The shot traces go out the way the right stick points, while the trigger is pulled.
        const halves = { left: { x: 0, y: 85, w: 300, h: 345 }, right: { x: 340, y: 85, w: 300, h: 345 } };
        async function AimAndFire(aimX, fire) {
            await SetPad(session, 0, { axes: [0, 0, aimX, 0] });
            await h.WaitFrames(session, 10);
            const count = (rect) => `(${h.CountWhiteInPage})(${JSON.stringify(rect)})`;
            await SetPad(session, 0, { axes: [0, 0, aimX, 0], buttons: fire });
            const most = { left: 0, right: 0 };
            await b.SampleForFrames(session, 48, async () => {
                for (const side of ['left', 'right']) most[side] = Math.max(most[side], await b.Evaluate(session, count(halves[side])));
            });
            await SetPad(session, 0, {});
            await h.WaitFrames(session, 5);
            return most;
        }
        const aims = [
            { name: 'right stick right, right trigger', aimX: 1, fire: { [RightTrigger]: 1 }, side: 'right', other: 'left' },
            { name: 'right stick left, right shoulder', aimX: -1, fire: { [RightShoulder]: 1 }, side: 'left', other: 'right' },
        ];
        for (const aim of aims) {
            await Check(`a pad: ${aim.name} fires that way`, async () => {
                const shows = (m) => m[aim.side] >= 50 && m[aim.side] > 3 * m[aim.other];
                const m = await h.MeasureInGame(session, () => AimAndFire(aim.aimX, aim.fire), shows);
                const describe = `${m[aim.side]} white pixels on the ${aim.side}, ${m[aim.other]} on the ${aim.other}` +
                    `${m.attempts > 1 ? `, attempt ${m.attempts}` : ''}`;
                Expect(shows(m), describe);
                return describe;
            });
        }

        await Check('a pad: Start opens the pause overlay and A on "Resume game" closes it', async () => {
            await h.EnsureGame(session);
            // The pointer goes up and right of the player, clear of the overlay's bottom bar.
            await PlayScript(session, 0, [{ frames: 3, axes: [0, 0, 1, -1] }, Press(Start)]);
            await h.WaitFrames(session, 90);
            let diff = await h.OverlayBarShown(session);
            Expect(diff.count === 0, `the overlay's bottom bar: ${p.DescribeDiff(diff)}`);
            await PlayScript(session, 0, [...PointerTo(h.ResumeButton.x, h.ResumeButton.y), Press(A), Rest]);
            await h.WaitFrames(session, 90);
            diff = await h.OverlayBarShown(session);
            Expect(diff.count > diff.total / 2, `the overlay's bar is still there: ${p.DescribeDiff(diff)}`);
        });

        await Check('a pad: one connecting mid-game walks, and one leaving mid-walk leaves no key held', async () => {
            const r = await h.MeasureInGame(session, async () => {
                // The camera eases to rest over a couple of seconds of frames.
                await h.WaitFrames(session, 120);
                const rest = p.FindPlayer(await h.Canvas(session), h.PlayerArea);
                await b.Evaluate(session, `window.padTest.connect(1, 'Wireless Controller (STANDARD GAMEPAD)');
                    window.padTest.set(1, { axes: [1, 0, 0, 0] }); true`);
                const connected = await WaitForNote(session, /Gamepad connected: Wireless Controller/, 'for the second pad');
                await h.WaitFrames(session, 27);
                const walking = p.FindPlayer(await h.Canvas(session), h.PlayerArea);
                await b.Evaluate(session, 'window.padTest.disconnect(1); true');
                const gone = await WaitForNote(session, /Gamepad disconnected: Wireless Controller/, 'for the pad leaving');
                await h.WaitFrames(session, 120);
                const after = p.FindPlayer(await h.Canvas(session), h.PlayerArea);
                return { rest, walking, after, walked: walking.x - rest.x, left: after.x - rest.x, notes: [connected, gone] };
            }, (m) => m.walked >= 8 && m.left < m.walked / 2);
            // A key left held would keep the player walking, as far off its resting place as while the
            // pad held it; zombies pushing the player about keep it from resting exactly.
            const describe = `off its resting place by ${r.walked.toFixed(1)} walking, ${r.left.toFixed(1)} after the pad left` +
                `${r.attempts > 1 ? `, attempt ${r.attempts}` : ''}`;
            Expect(r.walked >= 8 && r.left < r.walked / 2, describe);
            return describe;
        });

        await Check('a pad without the standard mapping is not used, and the page says so', async () => {
            await b.Evaluate(session, `window.padTest.connect(2, 'Odd Pad (Vendor: 1234 Product: 5678)', '');
                window.padTest.set(2, { axes: [1, 0, 0, 0], buttons: { ${Start}: 1 } }); true`);
            const note = await WaitForNote(session, /Odd Pad cannot be used/, 'for the unusable pad');
            await h.WaitFrames(session, 30);
            const diff = await h.OverlayBarShown(session);
            Expect(diff.count > diff.total / 2, 'its Start opened the pause overlay');
            await b.Evaluate(session, 'window.padTest.disconnect(2); true');
            return note;
        });

        await Check('a pad: no page errors', async () => h.ExpectNoPageErrors(session));
    });
}

module.exports = { PadScenarios };
