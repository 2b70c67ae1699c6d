// The browser build played in headless chromium as a player would: the page loads, the main menu
// equals the desktop game's frame, a game starts, moves and fires, the pause overlay opens, saves
// a screenshot download and closes, and the game ends with a way to play again. Then the same bot
// game in the desktop build and in the browser build under node.
//
// usage: node tests/web/test_web.js [--site DIR] [--desktop DIR] [--node-autoplay FILE] [--work DIR]
//                                   [--only TEXT]
// run from the folder holding Media/ (the repository root), with the DevTools client on NODE_PATH
// (`make test-web` does all this). --only runs the checks whose names hold TEXT; the scenarios of
// one browser build on each other, so a check may then fail for want of the ones before it.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('./browser');
const p = require('./pictures');
const { CompareAutoplay } = require('./autoplay_compare');
const { PadScenarios } = require('./pads');
const { TouchScenarios } = require('./touch_scenarios');
const { OfflineScenarios } = require('./offline_scenarios');
const { ReplayScenarios } = require('./test_replay');
const { BoardScenarios } = require('./board_scenarios');
const { SoundScenarios } = require('./sound_scenarios');
const { LayoutScenarios } = require('./layout_scenarios');
const { MapScenarios } = require('./map_scenarios');

function ParseArguments(argv) {
    const options = { site: 'build-web/site', desktop: 'build', work: 'build-web/tests',
                      nodeAutoplay: 'build-web/quorb-autoplay.js', nodeReplay: 'build-web/quorb-replay.js', only: null };
    const names = { '--site': 'site', '--desktop': 'desktop', '--work': 'work', '--node-autoplay': 'nodeAutoplay',
                    '--only': 'only', '--node-replay': 'nodeReplay' };
    for (let i = 0; i < argv.length; i += 2) {
        if (!names[argv[i]] || argv[i + 1] === undefined) throw new Error(`unknown argument ${argv[i]}`);
        options[names[argv[i]]] = argv[i + 1];
    }
    return options;
}

const Options = ParseArguments(process.argv.slice(2));
const Root = process.cwd();
const Work = path.resolve(Options.work);
const Results = { passed: 0, failed: 0 };
// The browser session of the scenarios running now, whose canvas a failure keeps.
const Current = { session: null };

async function Check(name, body) {
    if (Options.only && !name.includes(Options.only)) return;
    const started = Date.now();
    try {
        const note = await body();
        Results.passed++;
        console.log(`ok    ${name}${note ? ` (${note})` : ''} [${((Date.now() - started) / 1000).toFixed(1)} s]`);
    } catch (error) {
        Results.failed++;
        let saved = '';
        if (Current.session) {
            try {
                saved = `; the canvas then: ${await SaveCanvas(Current.session, `failed-${Results.failed}`)}`;
            } catch (e) { /* the page is gone */ }
        }
        console.log(`FAIL  ${name}: ${error.message}${saved}`);
    }
}

function Expect(condition, message) {
    if (!condition) throw new Error(message);
}

// Where the desktop tools run: a folder of the test's own that reaches the generated media, so
// that a best time or screenshots a player left beside Media/ change nothing the tools draw.
function DesktopFolder() {
    const folder = path.join(Work, 'desktop');
    if (!fs.existsSync(folder)) {
        fs.mkdirSync(folder, { recursive: true });
        fs.symlinkSync(path.join(Root, 'Media'), path.join(folder, 'Media'));
    }
    return folder;
}

// Where the desktop game's frames are kept, by name.
const References = {};

// The desktop game's own frame, made by its frame shooter from the same start-up and frame loop.
function MakeReference(name, args) {
    const rgba = path.join(Work, `${name}.rgba`);
    const png = path.join(Work, `${name}-desktop.png`);
    const result = childProcess.spawnSync(path.resolve(Options.desktop, 'quorb-frameshot'),
                                          [...args, '--rgba', rgba, '--png', png], { cwd: DesktopFolder(), encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`quorb-frameshot ${args.join(' ')} failed: ${result.stderr || result.error}`);
    References[name] = { picture: p.ReadRawPicture(rgba), png };
}

// Saves the page's canvas beside the reference, for a person to look at after a failure.
async function SaveCanvas(session, name) {
    const url = await b.Evaluate(session, 'document.getElementById("screen").toDataURL("image/png")');
    const file = path.join(Work, `${name}-browser.png`);
    fs.writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
    return file;
}

// The text of the page's message element while it is shown, else ''.
const MessageText = `(() => { const m = document.getElementById('message');
    return m && m.offsetParent !== null ? m.textContent.trim() : ''; })()`;
const ShownMessage = (session) => b.Evaluate(session, MessageText);
const Canvas = (session) => b.CanvasPixels(session, '#screen');
const FrameCount = (session) => b.Evaluate(session, 'window.quorb.frameCount()');

async function WaitFrames(session, frames, timeoutMs = 120000) {
    const target = (await FrameCount(session)) + frames;
    await b.WaitFor(session, `window.quorb.frameCount() >= ${target}`, timeoutMs, `${frames} more frames`);
}

async function MoveToGamePixel(session, x, y) {
    const at = await b.GamePixelToClient(session, '#screen', x, y);
    await b.MouseMove(session, at.x, at.y);
    return at;
}

async function ClickGamePixel(session, x, y) {
    const at = await MoveToGamePixel(session, x, y);
    await WaitFrames(session, 2);
    await b.Click(session, at.x, at.y);
}

// Clicks an element of the page in its middle, as a person would.
async function ClickElement(session, selector) {
    const r = await b.Evaluate(session, `(() => {
        const e = document.querySelector(${JSON.stringify(selector)});
        if (!e) return null;
        // A panel that scrolls within its room may hold the element below its fold, as a player
        // would find it: scrolled to first.
        e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        const r = e.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    })()`);
    Expect(r && r.w > 0 && r.h > 0, `${selector} is not shown on the page`);
    await b.Click(session, r.x, r.y);
}

// Where the pointer rests while the menu is compared: clear of every button.
const MenuPointer = { x: 420, y: 200 };
// The menu has settled by then: the title and the buttons slide in over about 110 frames.
const MenuFrames = 300;
// Where the pointer rests while the pause overlay is open: clear of its buttons.
const OverlayPointer = { x: 600, y: 300 };
// The bottom bar of the pause overlay and its address line: opaque, so the same over any picture.
const OverlayBar = { x: 0, y: 425, w: 400, h: 55 };
// The pause overlay's buttons, in game pixels, once it is open.
const ResumeButton = { x: 320, y: 115 };
const ExitButton = { x: 320, y: 165 };
const SaveButton = { x: 320, y: 215 };
// The world view, without the run timer's line at the top and the health bar at the bottom.
const WorldArea = { x: 0, y: 85, w: 640, h: 345 };
// The options screen's camera zoom switch.
const ZoomSwitch = { x: 270, y: 120, w: 101, h: 31 };
// Where the player can be on the screen: round the middle, as far as the camera lags behind.
const PlayerArea = { x: 120, y: 90, w: 400, h: 300 };
// The player stands at the middle of the view when the mouse is there too.
const ScreenMiddle = { x: 320, y: 240 };

async function CompareWithReference(session, name, rect) {
    const canvas = await Canvas(session);
    Expect(canvas.width === 640 && canvas.height === 480, `canvas is ${canvas.width}x${canvas.height}`);
    const diff = p.DiffPixels(canvas, References[name].picture, rect);
    if (diff.count) {
        const saved = await SaveCanvas(session, name);
        throw new Error(`${p.DescribeDiff(diff)}; see ${saved} and ${References[name].png}`);
    }
    return diff;
}

async function OverlayBarShown(session) {
    const diff = p.DiffPixels(await Canvas(session), References.overlay.picture, OverlayBar);
    return diff;
}

// A valid uncompressed BMP of 640x480 pixels: its header, its sizes and its length.
function CheckBmp(bytes) {
    Expect(bytes.length > 54, `only ${bytes.length} bytes`);
    Expect(bytes.toString('latin1', 0, 2) === 'BM', 'does not start with BM');
    Expect(bytes.readUInt32LE(2) === bytes.length, `header says ${bytes.readUInt32LE(2)} bytes, file has ${bytes.length}`);
    const width = bytes.readInt32LE(18);
    const height = Math.abs(bytes.readInt32LE(22));
    const bits = bytes.readUInt16LE(28);
    Expect(width === 640 && height === 480, `is ${width}x${height}`);
    const rowBytes = Math.ceil((width * bits) / 32) * 4;
    Expect(bytes.length >= bytes.readUInt32LE(10) + rowBytes * height, 'pixel rows are cut short');
    return `${bits} bits per pixel`;
}

async function WaitForDownload(session, name, timeoutMs = 120000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
        const d = session.downloads.find((x) => x.name === name);
        if (d && d.state === 'completed') return fs.readFileSync(d.path);
        if (d && d.state === 'canceled') throw new Error(`download of ${name} was cancelled`);
        if (Date.now() > until) {
            throw new Error(`no download named ${name}; downloads seen: ${session.downloads.map((x) => x.name).join(', ') || 'none'}`);
        }
        await b.Sleep(50);
    }
}

// Saves a screenshot from the open pause overlay and checks the download that it offers.
async function SaveScreenshot(session, expectedName) {
    await ClickGamePixel(session, SaveButton.x, SaveButton.y);
    const bytes = await WaitForDownload(session, expectedName);
    const note = CheckBmp(bytes);
    await MoveToGamePixel(session, OverlayPointer.x, OverlayPointer.y);
    return `${expectedName}, ${bytes.length} bytes, ${note}`;
}

async function OpenOverlay(session) {
    await MoveToGamePixel(session, OverlayPointer.x, OverlayPointer.y);
    await b.PressKey(session, 'Escape');
    // The overlay eases open over about a second of frames.
    await WaitFrames(session, 90);
    const diff = await OverlayBarShown(session);
    if (diff.count) {
        const saved = await SaveCanvas(session, 'overlay');
        throw new Error(`the overlay's bottom bar: ${p.DescribeDiff(diff)}; see ${saved} and ${References.overlay.png}`);
    }
}

// The main menu's title once it has slid in. (Its buttons slide out while hovered and may rest
// a pixel from where they rested before, so they do not tell the menu reliably.)
const MenuTitle = { x: 20, y: 100, w: 280, h: 90 };

async function MenuShown(session) {
    return p.DiffPixels(await Canvas(session), References.menu.picture, MenuTitle).count === 0;
}

// Functions run in the page, on its canvas.
function CountWhiteInPage(rect) {
    const context = document.getElementById('screen').getContext('2d');
    const rgba = context.getImageData(rect.x, rect.y, rect.w, rect.h).data;
    let count = 0;
    for (let i = 0; i < rgba.length; i += 4) count += rgba[i] === 255 && rgba[i + 1] === 255 && rgba[i + 2] === 255;
    return count;
}

// Waits until the game is lost and the menu is back.
async function WaitForMenu(session, timeoutMs) {
    const until = Date.now() + timeoutMs;
    while (!(await MenuShown(session))) {
        if (Date.now() > until) throw new Error(`the menu did not come back within ${timeoutMs} ms`);
        await b.Sleep(250);
    }
}

// The player starts among zombies and can die within seconds: from the menu, a new game.
async function EnsureGame(session) {
    if (!(await MenuShown(session))) return;
    await ClickGamePixel(session, 100, 290);
    await WaitFrames(session, 10);
    Expect(!(await MenuShown(session)), 'New Game did not leave the menu');
}

// Measures something in a game until it shows what is expected, three times at most. The player
// starts among zombies, which can hide the player and its shots and can end the game; so a
// second or third try waits for the game to be lost and measures early in a new one. A key or
// button that does nothing fails every time.
async function MeasureInGame(session, measure, shows, ensureGame = EnsureGame) {
    const earlier = [];
    for (let attempt = 1; ; attempt++) {
        if (attempt > 1) await WaitForMenu(session, 60000);
        await ensureGame(session);
        const result = await measure();
        const lost = await MenuShown(session);
        if ((shows(result) && !lost) || attempt === 3) return { ...result, attempts: attempt, earlier };
        earlier.push(lost ? 'the game was lost' : result);
    }
}

// Where the player stands on the screen before a key is pressed and while it is held. The
// camera follows the player with a lag, so a moving player stands off the middle the way it goes.
async function HoldKeyAndMeasureMove(session, key) {
    // With the pointer in the middle the camera leads nowhere: it rests right over the player.
    await MoveToGamePixel(session, ScreenMiddle.x, ScreenMiddle.y);
    await WaitFrames(session, 40);
    const before = p.FindPlayer(await Canvas(session), PlayerArea);
    await b.KeyDown(session, key);
    await WaitFrames(session, 27);  // 450 ms at sixty frames a second
    const held = await Canvas(session);
    await b.KeyUp(session, key);
    const during = p.FindPlayer(held, PlayerArea);
    await WaitFrames(session, 30);  // the camera comes to rest over the player again
    return { before, during, dx: during.x - before.x, dy: during.y - before.y };
}

// The most white pixels (the shot traces' colour) in the world view over several frames, with the
// button up, then held down; counted in the page, which is quicker than fetching every picture.
async function HoldFireAndCountTraces(session) {
    const aim = await MoveToGamePixel(session, 520, 240);
    await WaitFrames(session, 5);
    const count = `(${CountWhiteInPage})(${JSON.stringify(WorldArea)})`;
    let idle = 0;
    for (let i = 0; i < 5; i++) idle = Math.max(idle, await b.Evaluate(session, count));
    await b.MouseDown(session, aim.x, aim.y);
    let firing = 0;
    await b.SampleForFrames(session, 48, async () => { firing = Math.max(firing, await b.Evaluate(session, count)); });
    await b.MouseUp(session, aim.x, aim.y);
    return { idle, firing };
}

// Runs scenarios in a fresh browser on the served site; a failure keeps that browser's canvas.
async function WithBrowser(launchOptions, body) {
    const session = await b.LaunchBrowser(launchOptions);
    Current.session = session;
    try {
        return await body(session);
    } finally {
        Current.session = null;
        await session.close();
    }
}

function ExpectNoPageErrors(session) {
    Expect(!session.errors.length, session.errors.join('; '));
}

async function BrowserScenarios(server) {
    // A window wider than 4:3, so the canvas is scaled and stands off the window's left edge.
    await WithBrowser({ width: 900, height: 600, downloadDir: path.join(Work, 'downloads') }, async (session) => {
        await Check('the page loads and runs the game', async () => {
            const started = Date.now();
            await b.Navigate(session, server.url);
            const canvas = await b.Evaluate(session, `(() => { const c = document.getElementById('screen');
                return c && c.tagName === 'CANVAS' ? [c.width, c.height] : null; })()`);
            Expect(canvas && canvas[0] === 640 && canvas[1] === 480, `no 640x480 canvas#screen: ${canvas}`);
            Expect(await b.Evaluate(session, '!!document.getElementById("fullscreen")'), 'no fullscreen button');
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 120000,
                            'the first frame');
            const message = await ShownMessage(session);
            Expect(!message, `the message is still shown after the first frame: "${message}"`);
            return `first frame ${Date.now() - started} ms after navigation`;
        });

        await Check('the canvas fills the room the page\'s controls leave at 4:3 with crisp pixels and no system cursor', async () => {
            const look = await b.Evaluate(session, `(() => {
                const c = document.getElementById('screen');
                const r = c.getBoundingClientRect();
                const room = document.getElementById('stage').getBoundingClientRect();
                const style = getComputedStyle(c);
                return { width: r.width, height: r.height, left: r.left, top: r.top, innerWidth, innerHeight,
                         roomWidth: room.width, roomHeight: room.height,
                         rendering: style.imageRendering, cursor: style.cursor };
            })()`);
            const described = `${look.width}x${look.height} at (${look.left}, ${look.top}) in ${look.innerWidth}x${look.innerHeight}` +
                `, its room ${look.roomWidth}x${look.roomHeight}`;
            Expect(Math.abs(look.width * 3 - look.height * 4) <= 4, `not 4:3: ${described}`);
            Expect(look.left >= 0 && look.top >= 0 && look.left + look.width <= look.innerWidth + 0.5 &&
                   look.top + look.height <= look.innerHeight + 0.5, `not inside the window: ${described}`);
            Expect(look.width >= look.roomWidth - 1 || look.height >= look.roomHeight - 1, `does not fill its room: ${described}`);
            Expect(look.rendering === 'pixelated' || look.rendering === 'crisp-edges', `image-rendering is ${look.rendering}`);
            Expect(look.cursor === 'none', `the cursor over the canvas is ${look.cursor}`);
            return described;
        });

        await Check('the fullscreen button fills the screen and leaves it again', async () => {
            await ClickElement(session, '#fullscreen');
            await b.WaitFor(session, '!!document.fullscreenElement', 120000, 'fullscreen');
            await ClickElement(session, '#fullscreen');
            await b.WaitFor(session, '!document.fullscreenElement', 120000, 'leaving fullscreen');
            // The button's label back and the page laid out for it and for the window (resizes are
            // handled before the next frame's callbacks), so that the next pointer lands where it is aimed.
            await b.WaitFor(session, 'innerWidth === 900 && innerHeight === 600 && ' +
                            'document.getElementById("fullscreen").textContent === "Fullscreen"', 30000, 'the window as it was');
            await b.Evaluate(session, 'new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
        });

        await Check('the main menu equals the desktop frame pixel for pixel', async () => {
            await MoveToGamePixel(session, MenuPointer.x, MenuPointer.y);
            await b.WaitFor(session, `window.quorb.frameCount() >= ${MenuFrames}`, 120000, `frame ${MenuFrames}`);
            await WaitFrames(session, 3);
            await CompareWithReference(session, 'menu');
            return `pointer at (${MenuPointer.x}, ${MenuPointer.y}), the canvas scaled to the 900x600 window`;
        });

        await Check('game keys never reach the browser (no scrolling)', async () => {
            await b.Evaluate(session, `window.keysSeen = [];
                window.addEventListener('keydown', (e) => window.keysSeen.push([e.key, e.defaultPrevented])); true`);
            const keys = ['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowLeft', 'w', 'a', 's', 'd', 'Escape'];
            for (const key of keys) await b.PressKey(session, key);
            await b.PressKey(session, 'Escape');  // the overlay opened by the first Escape closes again
            await WaitFrames(session, 90);
            const seen = await b.Evaluate(session, 'window.keysSeen');
            const passed = seen.filter(([, prevented]) => !prevented).map(([key]) => key);
            Expect(seen.length === keys.length + 1, `the page saw ${seen.length} of ${keys.length + 1} keys`);
            Expect(!passed.length, `the browser's default action ran for ${passed.join(', ')}`);
            const scroll = await b.Evaluate(session, '[window.scrollX, window.scrollY]');
            Expect(scroll[0] === 0 && scroll[1] === 0, `the page scrolled to ${scroll}`);
        });

        await Check('the options screen switches the camera zoom off', async () => {
            await ClickGamePixel(session, 100, 330);
            await WaitFrames(session, 20);
            const before = await Canvas(session);
            await ClickGamePixel(session, ZoomSwitch.x + 50, ZoomSwitch.y + 15);
            await WaitFrames(session, 5);
            const diff = p.DiffPixels(before, await Canvas(session), ZoomSwitch);
            Expect(diff.count > 0, 'the switch did not change');
            await ClickGamePixel(session, 600, 450);
            await WaitFrames(session, 20);
            Expect(await MenuShown(session), 'Back did not lead to the main menu');
        });

        await Check('a held click on New Game starts a game', async () => {
            await ClickGamePixel(session, 100, 290);
            await WaitFrames(session, 30);
            const diff = p.DiffPixels(await Canvas(session), References.menu.picture);
            Expect(diff.count > diff.total / 2, `the picture is still the menu's: ${p.DescribeDiff(diff)}`);
            const a = await Canvas(session);
            await WaitFrames(session, 30);
            const changed = p.DiffPixels(a, await Canvas(session)).count;
            Expect(changed > 0, 'the picture stands still: the game does not run');
        });

        // Early in a game, before the zombies crowd the player and cover its short shots.
        await Check('the held button fires', async () => {
            const { idle, firing, attempts } = await MeasureInGame(session, () => HoldFireAndCountTraces(session),
                                                                   (r) => r.firing >= r.idle + 50);
            Expect(firing >= idle + 50, `no shot trace seen: ${firing} white pixels while firing, ${idle} before`);
            return `${firing} white pixels of shot traces while firing, ${idle} before` +
                `${attempts > 1 ? `, attempt ${attempts}` : ''}`;
        });

        const moves = [
            { key: 'd', axis: 'dx', sign: 1 }, { key: 'a', axis: 'dx', sign: -1 },
            { key: 's', axis: 'dy', sign: 1 }, { key: 'w', axis: 'dy', sign: -1 },
            { key: 'ArrowRight', axis: 'dx', sign: 1 }, { key: 'ArrowLeft', axis: 'dx', sign: -1 },
            { key: 'ArrowDown', axis: 'dy', sign: 1 }, { key: 'ArrowUp', axis: 'dy', sign: -1 },
            { key: 'French z', axis: 'dy', sign: -1 }, { key: 'French q', axis: 'dx', sign: -1 },
            { key: 'French s', axis: 'dy', sign: 1 }, { key: 'French d', axis: 'dx', sign: 1 },
        ];
        for (const move of moves) {
            await Check(`holding ${move.key} moves the player`, async () => {
                const seen = (r) => r.before.count >= 50 && r.during.count >= 50;
                const found = await MeasureInGame(session, () => HoldKeyAndMeasureMove(session, move.key),
                                                  (r) => seen(r) && r[move.axis] * move.sign >= 8);
                const moved = (r) => (r.before ? `(${r.dx.toFixed(1)}, ${r.dy.toFixed(1)}) seeing ${r.before.count} and ` +
                    `${r.during.count} jacket pixels` : r);
                const describe = `the player moved ${moved(found)} on the screen` +
                    `${found.attempts > 1 ? `, attempt ${found.attempts} (before: ${found.earlier.map(moved).join('; ')})` : ''}`;
                Expect(seen(found), `the player is not to be seen (${found.before.count} and ${found.during.count} jacket pixels)`);
                Expect(found[move.axis] * move.sign >= 8, describe);
                return describe;
            });
        }

        await Check('losing focus and hiding the tab leave the game running', async () => {
            // Without the emulated focus, a frozen page is a hidden, unfocused tab; back again after.
            const { Emulation, Page } = session.client;
            await Emulation.setFocusEmulationEnabled({ enabled: false });
            await Page.setWebLifecycleState({ state: 'frozen' });
            await b.Sleep(500);
            await Page.setWebLifecycleState({ state: 'active' });
            await Emulation.setFocusEmulationEnabled({ enabled: true });
            await WaitFrames(session, 20);
            Expect(await b.Evaluate(session, 'window.quorb.running() && document.visibilityState === "visible"'),
                   'the game stopped');
        });

        await Check('Escape opens the pause overlay over a game', async () => {
            await EnsureGame(session);
            await OpenOverlay(session);
            return 'its bottom bar equals the desktop frame';
        });

        await Check('"Save BMP screenshot" offers a 640x480 BMP download', async () => {
            return SaveScreenshot(session, 'screenshot1.bmp');
        });

        await Check('the next screenshot takes the next number', async () => {
            return SaveScreenshot(session, 'screenshot2.bmp');
        });

        await Check('"Resume game" closes the overlay', async () => {
            await ClickGamePixel(session, ResumeButton.x, ResumeButton.y);
            await WaitFrames(session, 90);
            const diff = await OverlayBarShown(session);
            Expect(diff.count > diff.total / 2, `the overlay's bar is still there: ${p.DescribeDiff(diff)}`);
            // The game runs on: its picture changes, or it has ended and the menu is back.
            const a = await Canvas(session);
            await WaitFrames(session, 30);
            const changed = p.DiffPixels(a, await Canvas(session), WorldArea).count > 0;
            Expect(changed || (await MenuShown(session)), 'the game stands still');
        });

        await Check('"Exit" ends the game and shows the message with Play again', async () => {
            await OpenOverlay(session);
            await ClickGamePixel(session, ExitButton.x, ExitButton.y);
            await b.WaitFor(session, '!window.quorb.running()', 120000, 'the game loop to end');
            const message = await ShownMessage(session);
            Expect(message, 'no message shown');
            const frames = await FrameCount(session);
            await b.Sleep(300);
            Expect((await FrameCount(session)) === frames, 'frames still run after the exit');
            return `"${message.replace(/\s+/g, ' ')}"`;
        });

        await Check('Play again brings the game back', async () => {
            await ClickElement(session, '#play-again');
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10', 120000,
                            'the game to run again');
        });

        await Check('screenshot numbers carry on after a reload', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10', 120000,
                            'the game after the reload');
            await OpenOverlay(session);
            return SaveScreenshot(session, 'screenshot3.bmp');
        });

        await Check('the music button mutes the music, M brings it back, and a reload keeps the choice', async () => {
            const heard = () => b.Evaluate(session, 'window.quorb.musicVolume()');
            const shown = () => b.Evaluate(session, 'document.getElementById("music").classList.contains("muted")');
            const started = 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10';
            if (!(await b.Evaluate(session, `!!(${started})`))) await b.Navigate(session, server.url);  // run alone
            await b.WaitFor(session, started, 120000, 'the game');
            await b.WaitFor(session, 'window.quorb.musicVolume() > 0', 120000, 'the music');
            const level = await heard();
            await ClickElement(session, '#music');
            await b.WaitFor(session, 'window.quorb.musicVolume() === 0', 120000, 'the music muted by the button');
            Expect(await shown(), 'the button does not show the music off');
            await b.PressKey(session, 'm');
            await b.WaitFor(session, `window.quorb.musicVolume() === ${level}`, 120000, 'the music back by M');
            Expect(!(await shown()), 'the button does not show the music on');
            await ClickElement(session, '#music');
            await b.WaitFor(session, 'window.quorb.musicVolume() === 0', 120000, 'the music muted again');
            await WaitFrames(session, 10);  // the folder is kept after the frame that wrote it
            await b.Navigate(session, server.url);
            await b.WaitFor(session, started, 120000, 'the game after the reload');
            Expect((await heard()) === 0 && (await shown()), `after the reload the music plays at ${await heard()}`);
            await ClickElement(session, '#music');
            await b.WaitFor(session, `window.quorb.musicVolume() === ${level}`, 120000, 'the music back by the button');
            return `volume ${level} and 0`;
        });

        await Check('a lost game\'s figures are in the Replays panel beside the picture', async () => {
            const started = 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10';
            if (!(await b.Evaluate(session, `!!(${started})`))) await b.Navigate(session, server.url);  // run alone
            await b.WaitFor(session, started, 20000, 'the game');
            await WaitForMenu(session, 60000);
            await EnsureGame(session);
            // The player starts among zombies and stands still: the game is lost on its own.
            await WaitForMenu(session, 180000);
            await b.WaitFor(session, 'window.quorbReplays.figures().length > 0', 10000, 'the figures');
            const rows = await b.Evaluate(session, 'window.quorbReplays.figures()');
            const names = rows.map((r) => r[0]);
            Expect(names[0] === 'Time' && names.includes('Kills') && names.includes('Accuracy %'), JSON.stringify(rows));
            const heading = await b.Evaluate(session, 'document.querySelector("#last-game strong").textContent');
            Expect(/^Last game: lost in \d+:\d\d\.\d{3}$/.test(heading), heading);
            await ClickElement(session, '#replays summary');
            await b.WaitFor(session, 'document.getElementById("replays").open', 5000, 'the panel open');
            Expect(await b.Evaluate(session, '!document.getElementById("last-game").hidden'), 'the figures are hidden');
            await ClickElement(session, '#replays summary');
            return `${heading}, ${rows.find((r) => r[0] === 'Kills')[1]} kills`;
        });

        await Check('no page errors', async () => ExpectNoPageErrors(session));
    });
}

// Browsers that lack what the game needs, or refuse part of it: made so before the page's own
// script runs. Without WebAssembly or a canvas the page says why instead of staying blank;
// without storage (as in some private windows) or with downloads refused the game plays on.
const HostileBrowsers = [
    { name: 'without WebAssembly the page says so', script: 'delete window.WebAssembly;', message: /WebAssembly/ },
    { name: 'without a 2D canvas the page says so', script: 'HTMLCanvasElement.prototype.getContext = () => null;',
      message: /canvas/i },
    { name: 'without storage the game runs and screenshots still download',
      script: `Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('no storage', 'SecurityError'); } });`,
      screenshot: 'screenshot1.bmp' },
    { name: 'with downloads refused the game runs on after a screenshot', script: '', refuseDownloads: true,
      screenshot: null },
    { name: 'when the game\'s data cannot be fetched the page says so', missing: ['quorb.data'],
      message: /could not be loaded/, failedLoadExpected: true },
    { name: 'on a slow connection the page shows how far the loading is', slow: true },
];

// Fetches the page and polls its message until the first frame; the texts it showed, in order.
async function LoadingMessages(session, url) {
    const shown = [];
    const navigated = session.client.Page.navigate({ url });
    const until = Date.now() + 60000;
    for (;;) {
        if (Date.now() > until) throw new Error(`no first frame; the page showed: ${shown.join(' | ')}`);
        let state = { text: '', started: false };
        try {
            state = await b.Evaluate(session, `({ text: ${MessageText},
                started: !!(window.quorb && window.quorb.frameCount() > 0) })`);
        } catch (e) {
            // the old page is going and the new one not there yet
        }
        if (state.started) break;
        if (state.text && state.text !== shown[shown.length - 1]) shown.push(state.text);
        await b.Sleep(20);
    }
    await navigated;
    return shown;
}

// The first message the page shows that is not a loading one, or the last one seen at the timeout.
async function SettledMessage(session, timeoutMs) {
    const until = Date.now() + timeoutMs;
    let text = '';
    for (;;) {
        text = await ShownMessage(session);
        if (text && !/^Loading/.test(text)) return text;
        if (Date.now() > until) return text;
        await b.Sleep(25);
    }
}

async function HostileBrowserScenarios(server) {
    for (const browser of HostileBrowsers) {
        await Check(browser.name, async () => {
            const launch = { width: 800, height: 600, downloadDir: path.join(Work, 'downloads-hostile') };
            const own = browser.missing ? await b.ServeFolder(path.resolve(Options.site), browser.missing) : null;
            const url = own ? own.url : server.url;
            try {
                return await WithBrowser(launch, (session) => HostileBrowserScenario(session, browser, url));
            } finally {
                if (own) await own.close();
            }
        });
    }
}

async function HostileBrowserScenario(session, browser, url) {
    if (browser.script) await session.client.Page.addScriptToEvaluateOnNewDocument({ source: browser.script });
    if (browser.refuseDownloads) await session.browserClient.Browser.setDownloadBehavior({ behavior: 'deny' });
    if (browser.slow) {
        // About a megabyte a second: the game's data takes most of a second to arrive.
        await session.client.Network.emulateNetworkConditions({ offline: false, latency: 40,
            downloadThroughput: 1000000, uploadThroughput: 1000000 });
        const shown = await LoadingMessages(session, url);
        Expect(shown.some((text) => /Loading.*\d+%/.test(text)), `the page showed: ${shown.join(' | ') || 'nothing'}`);
        await WaitFrames(session, 2);
        const after = await ShownMessage(session);
        Expect(!after, `the message stays after the first frame: "${after}"`);
        ExpectNoPageErrors(session);
        return `${shown.length} messages, from "${shown[0]}" to "${shown[shown.length - 1]}"`;
    }
    await b.Navigate(session, url);
    if (browser.message) {
        // The page says "Loading…" first; a refusal takes its place once the fetch fails.
        const shown = await SettledMessage(session, 120000);
        Expect(browser.message.test(shown), `the message says "${shown}"`);
    } else {
        await b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 10', 120000,
                        'the game');
        await OpenOverlay(session);
        if (browser.screenshot) {
            await SaveScreenshot(session, browser.screenshot);
        } else {
            await ClickGamePixel(session, SaveButton.x, SaveButton.y);
        }
        await WaitFrames(session, 30);
        Expect(await b.Evaluate(session, 'window.quorb.running()'), 'the game stopped');
    }
    if (browser.failedLoadExpected) {
        // The refused fetch itself shows as errors (the loader throws on it); nothing else may.
        const unexpected = session.errors.filter((e) => !/404|load failed|Not Found/.test(e));
        Expect(!unexpected.length, unexpected.join('; '));
    } else {
        ExpectNoPageErrors(session);
    }
    return '';
}

// The page at twice the game's size: the pointer maps back to game pixels at that scale too,
// and a picture of the page is kept for looking at.
async function LargeWindowScenarios(server) {
    await WithBrowser({ width: 1280, height: 960 }, async (session) => {
        await Check('in a 1280x960 window the menu equals the desktop frame', async () => {
            await b.Navigate(session, server.url);
            await b.WaitFor(session, 'window.quorb && window.quorb.running()', 120000, 'the game');
            await MoveToGamePixel(session, 630, 470);
            await b.WaitFor(session, `window.quorb.frameCount() >= ${MenuFrames}`, 120000, `frame ${MenuFrames}`);
            await WaitFrames(session, 3);
            await CompareWithReference(session, 'menu-corner');
            await b.Screenshot(session, path.join(Work, 'page-menu-1280x960.png'));
            const size = await b.Evaluate(session, `(() => { const r = document.getElementById('screen')
                .getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)]; })()`);
            return `pointer at (630, 470), canvas shown at ${size[0]}x${size[1]}`;
        });
        await Check('the page in a 1280x960 window during a game', async () => {
            await ClickGamePixel(session, 100, 290);
            await MoveToGamePixel(session, 470, 200);
            await WaitFrames(session, 120);
            await b.Screenshot(session, path.join(Work, 'page-game-1280x960.png'));
            ExpectNoPageErrors(session);
        });
    });
}

// The page's vector blitters (platform/web/sdl/SDL_webblit.c) against SDL's own C loops.
async function BlitScenario() {
    await Check('the page\'s vector blitters give SDL\'s own pixels', async () => {
        const tool = path.join(path.dirname(path.resolve(Options.nodeAutoplay)), 'quorb-blit-check.js');
        const result = childProcess.spawnSync(process.execPath, [tool], { encoding: 'utf8' });
        const said = `${result.stdout}${result.stderr}`.trim();
        Expect(result.status === 0, said || String(result.error));
        return said.split('\n').pop();
    });
}

async function AutoplayScenario() {
    await Check('a seed-1 bot game gives the same summary in both builds', async () => {
        const result = CompareAutoplay({
            desktopTool: path.resolve(Options.desktop, 'quorb-autoplay'), nodeTool: path.resolve(Options.nodeAutoplay),
            root: DesktopFolder(), args: ['--seed', '1', '--frames', '3000'],
        });
        Expect(!result.differences.length, result.differences.join('\n      '));
        const hashes = result.compared.filter((l) => /hash/.test(l)).map((l) => l.replace(/\s+/g, ' ')).join(', ');
        return `${result.compared.length} lines equal (${hashes}); desktop ${result.desktop.seconds} s, ` +
            `node ${result.browser.seconds} s`;
    });
}

async function Main() {
    fs.rmSync(Work, { recursive: true, force: true });
    fs.mkdirSync(Work, { recursive: true });
    MakeReference('menu', ['--frames', `${MenuFrames}`, '--mouse', `${MenuPointer.x}`, `${MenuPointer.y}`]);
    MakeReference('menu-corner', ['--frames', `${MenuFrames}`, '--mouse', '630', '470']);
    MakeReference('overlay', ['--frames', '200', '--escape-at', '100', '--mouse', `${OverlayPointer.x}`,
                              `${OverlayPointer.y}`]);
    const server = await b.ServeFolder(path.resolve(Options.site));
    try {
        await BrowserScenarios(server);
        // ---- Sound effects: the web mixer's calls with files of the test's own, then the game's.
        await SoundScenarios(server, { Check, Expect, WithBrowser, ExpectNoPageErrors, WaitFrames, MeasureInGame,
                                       ClickGamePixel, ClickElement, CountWhiteInPage, MenuPointer, MenuFrames,
                                       WorldArea, Work, desktop: Options.desktop, folder: DesktopFolder() });
        await LargeWindowScenarios(server);
        // ---- The page's controls clear of the picture on every kind of screen.
        await LayoutScenarios({ Check, Expect, WithBrowser, ExpectNoPageErrors, server, MenuFrames, Work });
        // ---- Gamepads: the session again with scripted pads (pads.js).
        await PadScenarios(server, {
            Check, Expect, WithBrowser, ExpectNoPageErrors, WaitFrames, Canvas, MenuShown, EnsureGame, MeasureInGame,
            OverlayBarShown, CountWhiteInPage, MenuFrames, PlayerArea, ResumeButton,
        });
        // ---- Phones and tablets: the touch controls, and the page kept for offline play.
        await TouchScenarios({ server, Check, Expect, WithBrowser, MenuShown, Canvas, OverlayBarShown, CountWhiteInPage,
                               MeasureInGame, ExpectNoPageErrors, MenuFrames, Work, Options, DesktopFolder });
        await OfflineScenarios({ Check, Expect, WithBrowser, MenuShown, ExpectNoPageErrors, MenuFrames, Work, Options });
        await HostileBrowserScenarios(server);
        // Replays: the same files judged alike by both builds, a run from the page, a desktop run
        // watched in the page.
        await ReplayScenarios({ Check, Expect, WithBrowser, b, desktop: Options.desktop, nodeReplay: Options.nodeReplay,
                                nodeAutoplay: Options.nodeAutoplay,
                                folder: DesktopFolder(), ClickGamePixel, MoveToGamePixel, ClickElement, WaitFrames,
                                WaitForDownload, WaitForMenu, EnsureGame }, server);
        // Maps: a designed map played in the page and its replays verified and watched in every build.
        await MapScenarios({ Check, Expect, WithBrowser, ExpectNoPageErrors, b, desktop: Options.desktop,
                             nodeReplay: Options.nodeReplay, folder: DesktopFolder(), work: Work, ClickGamePixel,
                             MoveToGamePixel, ClickElement, WaitFrames, WaitForDownload }, server);
        // The board: runs sent from the page to a records server of the test's own, which serves the page too.
        await BoardScenarios({ Check, Expect, WithBrowser, b, desktop: Options.desktop, site: Options.site,
                               folder: DesktopFolder(), work: Work, ClickGamePixel, MoveToGamePixel, ClickElement,
                               WaitFrames, WaitForMenu, EnsureGame, MenuShown, MeasureInGame });
    } finally {
        await server.close();
    }
    await BlitScenario();
    await AutoplayScenario();
    console.log(`${Results.passed} passed, ${Results.failed} failed`);
    return Results.failed ? 1 : 0;
}

Main().then((code) => process.exit(code), (error) => {
    console.log(`FAIL  ${error.stack || error}`);
    console.log(`${Results.passed} passed, ${Results.failed + 1} failed`);
    process.exit(1);
});
