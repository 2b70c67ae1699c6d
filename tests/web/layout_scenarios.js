// The page's controls never over the game's picture: on a desktop window, a wide monitor, a
// landscape and a portrait phone and a tablet, with the panels closed, the Replays panel open,
// the Maps panel open in its place, and the line about a raced run shown; the picture as big as
// the room the controls leave allows. A picture of each case is kept (layout-WxH-STATE.png) for
// a person to look at. Called by test_web.js.
'use strict';

const path = require('path');
const b = require('./browser');

const Screens = [
    { name: 'a desktop window', width: 900, height: 600, touch: false },
    { name: 'a 4:3 desktop window', width: 1280, height: 960, touch: false },
    { name: 'a wide monitor', width: 1920, height: 1080, touch: false },
    { name: 'a landscape phone', width: 844, height: 390, touch: true },
    { name: 'a portrait phone', width: 390, height: 844, touch: true },
    { name: 'a tablet', width: 1024, height: 768, touch: true },
];

// What each state does to the page; they build on each other, in this order.
const RaceLine = "Racing pagey's run 12 (1:23.456): every new game races its ghost; G shows or hides it.";
const States = [
    { name: 'closed', apply: '' },
    { name: 'race-line', apply: `window.quorbReplays.setLine('race', ${JSON.stringify(RaceLine)},
        [{ label: 'Leave race', id: 'race-leave', run: () => window.quorbReplays.clearLine('race') }])` },
    { name: 'panel-open', apply: 'document.getElementById("replays").open = true' },
    // One panel open at a time: opening Maps folds Replays under its heading.
    { name: 'maps-open', apply: 'document.getElementById("maps").open = true', only: 'maps' },
];

// The page's own controls and the picture, where they are shown: rectangles in window pixels.
const Boxes = `(() => {
    const box = (e) => { const r = e.getBoundingClientRect();
        return { id: e.id, x: r.left, y: r.top, w: r.width, h: r.height }; };
    const shown = (e) => e && !e.hidden && getComputedStyle(e).display !== 'none' &&
        getComputedStyle(e).visibility !== 'hidden' && e.getBoundingClientRect().width > 0;
    const controls = ['replays', 'maps', 'music', 'fullscreen', 'pause', 'run-line'].map((id) => document.getElementById(id))
        .filter(shown).map(box);
    return { picture: box(document.getElementById('screen')), stage: box(document.getElementById('stage')), controls,
             layout: document.body.dataset.layout, window: { w: innerWidth, h: innerHeight } };
})()`;

function Overlap(a, b) {
    const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
    const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
    return w > 0.5 && h > 0.5 ? Math.round(w) * Math.round(h) : 0;
}

function Describe(r) { return `${r.id || ''} ${Math.round(r.w)}x${Math.round(r.h)} at (${Math.round(r.x)}, ${Math.round(r.y)})`; }

// What is wrong with the layout seen, or '' when nothing is.
function Faults(seen, screen) {
    const faults = [];
    const { picture, stage, controls } = seen;
    for (const c of controls) {
        if (Overlap(c, picture)) faults.push(`${Describe(c)} covers the picture (${Describe(picture)})`);
        if (c.x < -0.5 || c.y < -0.5 || c.x + c.w > seen.window.w + 0.5 || c.y + c.h > seen.window.h + 0.5) {
            faults.push(`${Describe(c)} is not inside the window`);
        }
        for (const d of controls) {
            if (c.id < d.id && Overlap(c, d)) faults.push(`${Describe(c)} and ${Describe(d)} overlap`);
        }
    }
    if (Math.abs(picture.w * 3 - picture.h * 4) > 4) faults.push(`the picture is not 4:3: ${Describe(picture)}`);
    // The picture fills the room left to it (one side touches the stage's) and stays within it.
    const fills = picture.w >= stage.w - 1.5 || picture.h >= stage.h - 1.5;
    const within = picture.x >= stage.x - 0.5 && picture.y >= stage.y - 0.5 &&
        picture.x + picture.w <= stage.x + stage.w + 0.5 && picture.y + picture.h <= stage.y + stage.h + 0.5;
    if (!fills || !within) faults.push(`the picture ${Describe(picture)} does not fill its room ${Describe(stage)}`);
    // The controls take a strip or a margin, not the picture's room: with the panels closed, at
    // least four fifths of the largest picture the window could hold.
    const largest = Math.min(screen.width / 640, screen.height / 480) * 640;
    if (!/-open$/.test(seen.state) && picture.w < largest * 0.8) {
        faults.push(`the picture is ${Math.round(picture.w)} wide where ${Math.round(largest)} would fit`);
    }
    return faults.join('; ');
}

async function ShowTouchControls(session, screen) {
    await session.client.Emulation.setDeviceMetricsOverride({ width: screen.width, height: screen.height,
                                                             deviceScaleFactor: 1, mobile: true });
    await session.client.Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
}

// A finger on the margin below the picture brings the touch controls (and their pause button) up.
async function TouchOnce(session, screen) {
    const at = { x: 2, y: screen.height - 2, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await session.client.Input.dispatchTouchEvent({ type: 'touchStart', touchPoints: [at] });
    await session.client.Input.dispatchTouchEvent({ type: 'touchEnd', touchPoints: [] });
    await b.WaitFor(session, '!document.getElementById("touch").hidden', 120000, 'the touch controls');
}

async function LayoutScenarios(t) {
    for (const screen of Screens) {
        await t.Check(`layout: on ${screen.name} (${screen.width}x${screen.height}) no control covers the picture, ` +
                      'with the panels closed, Replays or Maps open and a raced run\'s line shown', async () => {
            return t.WithBrowser({ width: screen.width, height: screen.height }, async (session) => {
                if (screen.touch) await ShowTouchControls(session, screen);
                await b.Navigate(session, t.server.url);
                await b.WaitFor(session, `window.quorb && window.quorb.running() && window.quorb.frameCount() >= ${t.MenuFrames}`,
                                120000, 'the menu to settle');
                if (screen.touch) await TouchOnce(session, screen);
                const notes = [];
                for (const state of States) {
                    if (state.apply) await b.Evaluate(session, state.apply);
                    // The page lays itself out again on its own; what it shows once settled is judged.
                    let seen = null;
                    try {
                        await b.WaitFor(session, `(() => { const s = ${Boxes}; return s.controls.length > 0; })()`, 5000);
                        seen = await b.Evaluate(session, Boxes);
                        seen.state = state.name;
                        const until = Date.now() + 30000;
                        while (Faults(seen, screen) && Date.now() < until) {
                            await b.Sleep(50);
                            seen = { ...(await b.Evaluate(session, Boxes)), state: state.name };
                        }
                    } finally {
                        await b.Screenshot(session, path.join(t.Work, `layout-${screen.width}x${screen.height}-${state.name}.png`));
                    }
                    const faults = Faults(seen, screen);
                    t.Expect(!faults, `${state.name}, laid out ${seen.layout}: ${faults}`);
                    if (state.only) {
                        const open = await b.Evaluate(session,
                            'Array.from(document.querySelectorAll("#panels > details[open]")).map((d) => d.id).join(" ")');
                        t.Expect(open === state.only, `${state.name}: the panels open are "${open}"`);
                    }
                    if (state.name === 'race-line') {
                        const line = await b.Evaluate(session, 'document.getElementById("run-line").textContent');
                        t.Expect(line.startsWith(RaceLine), `the line says "${line}"`);
                    }
                    notes.push(`${state.name}: ${seen.layout}, picture ${Math.round(seen.picture.w)}x${Math.round(seen.picture.h)}`);
                }
                t.ExpectNoPageErrors(session);
                return notes.join('; ');
            });
        });
    }
}

// t: { Check, Expect, WithBrowser, ExpectNoPageErrors, server, MenuFrames, Work }
module.exports = { LayoutScenarios };
