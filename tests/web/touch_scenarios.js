// The page on phones and tablets, in headless chromium with touch emulated: the game played with
// the on-screen sticks and the pause button at a landscape phone's, a portrait phone's and a
// tablet's size; the controls kept out of a mouse session; and a game played by touch checked,
// frame by frame, against the same game played with the keys and pointer that touch became.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('./browser');
const p = require('./pictures');

// The screens the controls are laid out for.
const Screens = [
    { name: 'a landscape phone (844x390)', width: 844, height: 390 },
    { name: 'a portrait phone (390x844)', width: 390, height: 844 },
    { name: 'a tablet (1024x768)', width: 1024, height: 768 },
];

// The left stick's pushes, and which way each moves the player on the screen.
const Moves = [
    { name: 'right', dx: 1, dy: 0, axis: 'dx', sign: 1 },
    { name: 'left', dx: -1, dy: 0, axis: 'dx', sign: -1 },
    { name: 'down', dx: 0, dy: 1, axis: 'dy', sign: 1 },
    { name: 'up', dx: 0, dy: -1, axis: 'dy', sign: -1 },
];

// Game pixels: the main menu's New Game, the open overlay's Resume and Exit, the world view.
const NewGameButton = { x: 100, y: 290 };
const ResumeButton = { x: 320, y: 115 };
const ExitButton = { x: 320, y: 165 };
const WorldArea = { x: 0, y: 85, w: 640, h: 345 };
const PlayerArea = { x: 120, y: 90, w: 400, h: 300 };

// Every call the page makes to the game's pad entry, kept for the checks: what the touch became.
// (The module replaces its export on the first call; the spy stays in front of what it sets.)
const PadSpy = `(() => {
    let real = Module._QuorbPad;
    window.touchPads = [];
    const spy = function (slot, ...rest) {
        if (slot === 4) window.touchPads.push(rest);
        return real.call(this, slot, ...rest);
    };
    Object.defineProperty(Module, '_QuorbPad', { get: () => spy, set: (f) => { real = f; }, configurable: true });
})()`;
const LastPad = 'window.touchPads.length ? window.touchPads[window.touchPads.length - 1] : null';

async function EmulatePhone(session, screen) {
    const { Emulation } = session.client;
    await Emulation.setDeviceMetricsOverride({ width: screen.width, height: screen.height, deviceScaleFactor: 1, mobile: true });
    await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
}

// The fingers on the screen now, by id: every touch event lists all of them.
async function Touches(session, type, fingers) {
    await session.client.Input.dispatchTouchEvent({
        type, touchPoints: fingers.map((f) => ({ x: f.x, y: f.y, id: f.id, radiusX: 8, radiusY: 8, force: 1 })),
    });
}

// Two fingers spread apart over a point, sent touch by touch: the browser's own synthetic pinch
// is driven by the compositor's frames and, on a busy machine, can hold the page's frames back
// for seconds while it runs.
async function Pinch(session, at) {
    for (let step = 0; step <= 8; step++) {
        const spread = 20 + step * 15;
        await Touches(session, step === 0 ? 'touchStart' : 'touchMove',
                      [{ x: at.x - spread, y: at.y, id: 1 }, { x: at.x + spread, y: at.y, id: 2 }]);
    }
    await Touches(session, 'touchEnd', []);
}

async function Tap(session, at) {
    await Touches(session, 'touchStart', [{ ...at, id: 1 }]);
    await b.Sleep(b.HoldMs);
    await Touches(session, 'touchEnd', []);
}

async function TapGamePixel(session, x, y) {
    await Tap(session, await b.GamePixelToClient(session, '#screen', x, y));
}

async function ElementMiddle(session, selector) {
    return b.Evaluate(session, `(() => { const e = document.querySelector(${JSON.stringify(selector)});
        if (!e || e.offsetParent === null && getComputedStyle(e).position !== 'fixed') return null;
        const r = e.getBoundingClientRect();
        return r.width > 0 && r.height > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null; })()`);
}

// Where a thumb lands for each stick: where the stick rests, clear of the page's buttons.
async function StickPlaces(session) {
    const left = await ElementMiddle(session, '#stick-move');
    const right = await ElementMiddle(session, '#stick-aim');
    if (!left || !right) throw new Error('the sticks are not shown in the game');
    return { left, right, reach: await b.Evaluate(session, 'document.getElementById("stick-move").offsetWidth / 2') };
}

const ControlsState = `(() => ({ shown: !document.getElementById('touch').hidden,
    sticks: document.getElementById('touch').classList.contains('playing') }))()`;

function TouchScenarios(t) {
    const { Check, Expect } = t;

    async function FrameCount(session) {
        return b.Evaluate(session, 'window.quorb.frameCount()');
    }

    async function WaitFrames(session, frames, timeoutMs = 120000) {
        const target = (await FrameCount(session)) + frames;
        await b.WaitFor(session, `window.quorb.frameCount() >= ${target}`, timeoutMs, `${frames} more frames`);
    }

    // True once the sticks show, false once the menu does. A game that has just been lost has
    // neither for a while: the menu comes after its end.
    async function WaitForSticksOrMenu(session, timeoutMs) {
        const until = Date.now() + timeoutMs;
        for (;;) {
            if ((await b.Evaluate(session, ControlsState)).sticks) return true;
            if (await t.MenuShown(session)) return false;
            if (Date.now() > until) throw new Error(`neither the sticks nor the menu within ${timeoutMs} ms`);
            await b.Sleep(100);
        }
    }

    // A new game from the menu, by a tap, when the menu is shown (once the page takes taps again
    // after a game: for 40 frames a thumb coming down is taken for one still meaning a stick).
    async function EnsureGameByTouch(session) {
        if ((await b.Evaluate(session, ControlsState)).shown) await WaitForSticksOrMenu(session, 60000);
        if (!(await t.MenuShown(session))) return;
        await WaitFrames(session, 45);
        await TapGamePixel(session, NewGameButton.x, NewGameButton.y);
        await WaitFrames(session, 10);
        Expect(!(await t.MenuShown(session)), 'a tap on New Game did not leave the menu');
    }

    // Where the sticks are, or null when the game was lost before they could be touched.
    async function StickPlacesInGame(session) {
        const sticks = await WaitForSticksOrMenu(session, 5000).catch(() => false);
        return sticks ? StickPlaces(session).catch(() => null) : null;
    }

    // The player's place on the screen at rest, then while the left stick is pushed one way.
    // (A game lost meanwhile gives nothing seen, and the measure is tried again in a new game.)
    const Unseen = { before: { count: 0 }, during: { count: 0 }, dx: 0, dy: 0 };

    async function PushAndMeasureMove(session, move) {
        const at = await StickPlacesInGame(session);
        if (!at) return Unseen;
        await WaitFrames(session, 40);
        if (!(await b.Evaluate(session, ControlsState)).sticks) return Unseen;
        const before = p.FindPlayer(await t.Canvas(session), PlayerArea);
        const finger = { ...at.left, id: 1 };
        await Touches(session, 'touchStart', [finger]);
        await Touches(session, 'touchMove', [{ ...finger, x: finger.x + move.dx * at.reach, y: finger.y + move.dy * at.reach }]);
        await WaitFrames(session, 27);
        const held = await t.Canvas(session);
        await Touches(session, 'touchEnd', []);
        const during = p.FindPlayer(held, PlayerArea);
        await WaitFrames(session, 30);
        return { before, during, dx: during.x - before.x, dy: during.y - before.y };
    }

    // The most shot-trace pixels in the view, at rest and with the right stick pushed right,
    // with the left stick held too when asked (two thumbs at once).
    async function AimAndCountTraces(session, alsoMove) {
        const at = await StickPlacesInGame(session);
        if (!at) return { idle: 0, firing: 0, pad: null };
        const count = `(${t.CountWhiteInPage})(${JSON.stringify(WorldArea)})`;
        let idle = 0;
        for (let i = 0; i < 5; i++) idle = Math.max(idle, await b.Evaluate(session, count));
        const aim = { ...at.right, id: 2 };
        const moveFinger = { ...at.left, id: 1 };
        const fingers = alsoMove ? [moveFinger, aim] : [aim];
        await Touches(session, 'touchStart', fingers);
        const pushed = fingers.map((f) => ({ ...f, x: f.x + at.reach }));
        await Touches(session, 'touchMove', pushed);
        let firing = 0;
        const until = Date.now() + 800;
        while (Date.now() < until) firing = Math.max(firing, await b.Evaluate(session, count));
        const pad = await b.Evaluate(session, LastPad);
        await Touches(session, 'touchEnd', []);
        return { idle, firing, pad };
    }

    async function OverlayOpen(session) {
        return (await t.OverlayBarShown(session)).count === 0;
    }

    async function ScreenScenarios(screen) {
        await t.WithBrowser({ width: screen.width, height: screen.height }, async (session) => {
            await EmulatePhone(session, screen);
            const at = (what) => `on ${screen.name}: ${what}`;

            await Check(at('a tap on New Game starts a game and shows the sticks'), async () => {
                await b.Navigate(session, t.server.url);
                await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 120000,
                                'the game');
                await b.Evaluate(session, PadSpy);
                const before = await b.Evaluate(session, ControlsState);
                Expect(!before.shown, 'the touch controls show before any touch');
                await b.WaitFor(session, `window.quorb.frameCount() >= ${t.MenuFrames}`, 120000, 'the menu to settle');
                await EnsureGameByTouch(session);
                await b.WaitFor(session, ControlsState + '.sticks', 120000, 'the sticks in the game');
                await b.Screenshot(session, path.join(t.Work, `touch-${screen.width}x${screen.height}.png`));
            });

            for (const move of Moves) {
                await Check(at(`the left stick pushed ${move.name} moves the player`), async () => {
                    const seen = (r) => r.before.count >= 50 && r.during.count >= 50;
                    const found = await t.MeasureInGame(session, () => PushAndMeasureMove(session, move),
                                                        (r) => seen(r) && r[move.axis] * move.sign >= 8, EnsureGameByTouch);
                    const moved = (r) => (r.before ? `(${r.dx.toFixed(1)}, ${r.dy.toFixed(1)})` : r);
                    const describe = `the player moved ${moved(found)} on the screen` +
                        `${found.attempts > 1 ? `, attempt ${found.attempts} (before: ${found.earlier.map(moved).join('; ')})` : ''}`;
                    Expect(seen(found), `the player is not to be seen (${found.before.count} and ${found.during.count} jacket pixels)`);
                    Expect(found[move.axis] * move.sign >= 8, describe);
                    return describe;
                });
            }

            await Check(at('the right stick aims and fires'), async () => {
                const found = await t.MeasureInGame(session, () => AimAndCountTraces(session, false),
                                                    (r) => r.firing >= r.idle + 20, EnsureGameByTouch);
                Expect(found.firing >= found.idle + 20, `shot-trace pixels: ${found.idle} at rest, ${found.firing} aiming`);
                Expect(found.pad && found.pad[6] === 1, `the pad the touch became: ${JSON.stringify(found.pad)}`);
                return `shot-trace pixels: ${found.idle} at rest, ${found.firing} aiming`;
            });

            await Check(at('two thumbs at once move and fire together'), async () => {
                const found = await t.MeasureInGame(session, () => AimAndCountTraces(session, true),
                                                    (r) => r.firing >= r.idle + 20, EnsureGameByTouch);
                const pad = found.pad || [];
                Expect(found.firing >= found.idle + 20, `shot-trace pixels: ${found.idle} at rest, ${found.firing} aiming`);
                Expect(pad[1] > 0.9 && pad[3] > 0.9 && pad[6] === 1, `the pad the thumbs became: ${JSON.stringify(pad)}`);
                return `pad (connected, lx, ly, rx, ry, lt, rt, buttons) ${JSON.stringify(pad)}`;
            });

            await Check(at('a cancelled touch lets its stick go'), async () => {
                await EnsureGameByTouch(session);
                const places = await StickPlaces(session);
                const finger = { ...places.left, id: 1 };
                await Touches(session, 'touchStart', [finger]);
                await Touches(session, 'touchMove', [{ ...finger, x: finger.x + places.reach }]);
                await WaitFrames(session, 3);
                const held = await b.Evaluate(session, LastPad);
                await Touches(session, 'touchCancel', []);
                await WaitFrames(session, 3);
                const after = await b.Evaluate(session, LastPad);
                Expect(held && held[1] > 0.9, `the pushed stick was not handed in: ${JSON.stringify(held)}`);
                Expect(after && after[1] === 0 && after[2] === 0 && after[6] === 0, `after the cancel: ${JSON.stringify(after)}`);
                const drawn = await b.Evaluate(session, 'document.querySelector("#stick-move.held") === null');
                Expect(drawn, 'the stick is still drawn held');
            });

            await Check(at('the pause button opens the overlay and a tap on Resume closes it'), async () => {
                await EnsureGameByTouch(session);
                const label = await b.Evaluate(session, `(() => { const e = document.getElementById('pause');
                    return e.tagName + ':' + (e.getAttribute('aria-label') || e.textContent.trim()); })()`);
                Expect(label === 'BUTTON:Pause', `the pause control is ${label}`);
                const middle = await ElementMiddle(session, '#pause');
                const atMiddle = await b.Evaluate(session, `(() => { const e = document.elementFromPoint(${middle.x}, ${middle.y});
                    return e ? e.id || e.tagName : 'nothing'; })()`);
                Expect(atMiddle === 'pause', `a finger on the pause button touches ${atMiddle}`);
                await Tap(session, middle);
                await WaitFrames(session, 90);
                Expect(await OverlayOpen(session), 'the overlay did not open');
                Expect(!(await b.Evaluate(session, ControlsState)).sticks, 'the sticks show over the overlay');
                await TapGamePixel(session, ResumeButton.x, ResumeButton.y);
                await WaitFrames(session, 90);
                Expect(!(await OverlayOpen(session)), 'the overlay is still open');
            });

            await Check(at('the page neither scrolls, zooms nor selects'), async () => {
                // A drag over the margin and a pinch over the picture, as a player's fingers might.
                await Touches(session, 'touchStart', [{ x: 10, y: screen.height - 20, id: 1 }]);
                await Touches(session, 'touchMove', [{ x: 10, y: 20, id: 1 }]);
                await Touches(session, 'touchEnd', []);
                const middle = await b.GamePixelToClient(session, '#screen', 320, 240);
                await Pinch(session, middle);
                await WaitFrames(session, 10);
                const view = await b.Evaluate(session, `({ x: scrollX, y: scrollY, scale: visualViewport.scale,
                    selected: String(getSelection()) })`);
                Expect(view.x === 0 && view.y === 0 && view.scale === 1 && view.selected === '', JSON.stringify(view));
            });

            await Check(at('a key hides the touch controls'), async () => {
                await b.PressKey(session, 'a');
                Expect(!(await b.Evaluate(session, ControlsState)).shown, 'the controls stay after a key');
                const pad = await b.Evaluate(session, LastPad);
                const recent = await b.Evaluate(session, 'JSON.stringify(window.touchPads.slice(-4))');
                Expect(pad && pad[0] === 0, `the touch pad is still connected: ${JSON.stringify(pad)} (the last sent: ${recent})`);
            });

            await Check(at('no page errors'), async () => t.ExpectNoPageErrors(session));
        });
    }

    // A game played with the sticks, left through the overlay's Exit; its recording holds, frame
    // by frame, the keys and pointer the touch became, and the desktop game played from those
    // must come to the same world, hash for hash.
    async function SameGameScenario() {
        await t.WithBrowser({ width: 844, height: 390 }, async (session) => {
            await Check('a game played by touch is the same game played with the keys and pointer it became', async () => {
                await EmulatePhone(session, Screens[0]);
                await b.Navigate(session, t.server.url);
                await b.WaitFor(session, `window.quorb && window.quorb.running() && window.quorb.frameCount() >= ${t.MenuFrames}`,
                                120000, 'the menu');
                await EnsureGameByTouch(session);
                await b.WaitFor(session, ControlsState + '.sticks', 120000, 'the sticks');
                const at = await StickPlaces(session);
                const move = { ...at.left, id: 1 };
                const aim = { ...at.right, id: 2 };
                await Touches(session, 'touchStart', [move]);
                await Touches(session, 'touchMove', [{ ...move, x: move.x + at.reach }]);
                await Touches(session, 'touchStart', [{ ...move, x: move.x + at.reach }, aim]);
                for (const [dx, dy] of [[1, 0], [0.7, 0.7], [0, 1], [-0.7, 0.7], [-1, 0]]) {
                    await Touches(session, 'touchMove', [{ ...move, x: move.x + at.reach }, { ...aim, x: aim.x + dx * at.reach,
                                                                                            y: aim.y + dy * at.reach }]);
                    await b.Sleep(250);
                }
                await Touches(session, 'touchEnd', []);
                await Tap(session, await ElementMiddle(session, '#pause'));
                await WaitFrames(session, 90);
                await TapGamePixel(session, ExitButton.x, ExitButton.y);
                await b.WaitFor(session, '!window.quorb.running()', 120000, 'the game to end');
                const bytes = await b.Evaluate(session, `(() => {
                    try { return Array.from(Module.FS.readFile('/save/lastrun.qreplay')); } catch (e) { return null; } })()`);
                Expect(bytes && bytes.length > 0, 'the page kept no recording of the game');
                const file = path.join(t.Work, 'touch-game.qreplay');
                fs.writeFileSync(file, Buffer.from(bytes));
                const result = childProcess.spawnSync(path.resolve(t.Options.desktop, 'quorb-replay'), ['verify', file],
                                                      { cwd: t.DesktopFolder(), encoding: 'utf8' });
                const said = `${result.stdout}${result.stderr}`.trim();
                Expect(result.status === 0, `quorb-replay verify: ${said}`);
                return said;
            });
        });
    }

    // A desktop browser with a mouse never shows them.
    async function MouseScenario() {
        await t.WithBrowser({ width: 1024, height: 768 }, async (session) => {
            await Check('a mouse session never shows the touch controls', async () => {
                await b.Navigate(session, t.server.url);
                await b.WaitFor(session, `window.quorb && window.quorb.running() && window.quorb.frameCount() >= ${t.MenuFrames}`,
                                120000, 'the menu');
                const button = await b.GamePixelToClient(session, '#screen', NewGameButton.x, NewGameButton.y);
                await b.MouseMove(session, button.x, button.y);
                await WaitFrames(session, 2);
                await b.Click(session, button.x, button.y);
                await WaitFrames(session, 30);
                const state = await b.Evaluate(session, ControlsState);
                Expect(!state.shown && !state.sticks, `the controls: ${JSON.stringify(state)}`);
                const pause = await b.Evaluate(session, 'document.getElementById("pause").getBoundingClientRect().width');
                Expect(pause === 0, 'the pause button shows');
                t.ExpectNoPageErrors(session);
            });
        });
    }

    return (async () => {
        for (const screen of Screens) await ScreenScenarios(screen);
        await SameGameScenario();
        await MouseScenario();
    })();
}

module.exports = { TouchScenarios };
