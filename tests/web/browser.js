// Headless chromium driven over the DevTools protocol, and a static server for the site it loads.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const CDP = require('chrome-remote-interface');

const ChromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

const MimeTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.css': 'text/css',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.ogg': 'audio/ogg',
    '.data': 'application/octet-stream',
    '.dat': 'application/octet-stream',
    '.bmp': 'image/bmp',
    '.ico': 'image/x-icon',
};

function Sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Serves a folder on 127.0.0.1 at a free port (or the one given), answering 404 for the names in
// `missing`; resolves to {url, close}. Closing drops the browser's open connections too, so a
// page then sees the server gone.
function ServeFolder(root, missing = [], port = 0) {
    const server = http.createServer((request, response) => {
        const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        let file = path.join(root, path.normalize(urlPath));
        if (!file.startsWith(path.resolve(root)) || missing.includes(path.basename(file))) {
            response.writeHead(404).end();
            return;
        }
        if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
        fs.readFile(file, (error, bytes) => {
            if (error) {
                response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
                return;
            }
            const type = MimeTypes[path.extname(file).toLowerCase()] || 'application/octet-stream';
            response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }).end(bytes);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            const url = `http://127.0.0.1:${server.address().port}/`;
            resolve({ url, close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }) });
        });
    });
}

// Chromium writes the port it picked into its profile folder when asked for port 0.
async function WaitForDevToolsPort(profile, child) {
    const portFile = path.join(profile, 'DevToolsActivePort');
    for (let i = 0; i < 300; i++) {
        if (child.exitCode !== null) throw new Error(`chromium exited with ${child.exitCode}`);
        try {
            const port = parseInt(fs.readFileSync(portFile, 'utf8').split('\n')[0], 10);
            if (port > 0) return port;
        } catch (e) {
            // not written yet
        }
        await Sleep(50);
    }
    throw new Error('chromium did not open its DevTools port');
}

// Starts headless chromium with a fresh profile and a viewport of the given size, and attaches to
// its page. Resolves to a session: {client, port, errors, downloads, close}. Page exceptions,
// console errors and failed loads are collected in session.errors.
async function LaunchBrowser({ width = 800, height = 600, downloadDir = null } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorb-chromium-'));
    const child = childProcess.spawn(ChromiumPath, [
        '--headless=new', '--no-sandbox', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
        '--autoplay-policy=no-user-gesture-required', '--disable-background-timer-throttling',
        '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
        '--no-first-run', '--no-default-browser-check', '--disable-gpu', `--window-size=${width},${height}`,
        'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'] });
    let chromiumLog = '';
    child.stderr.on('data', (chunk) => { chromiumLog = (chromiumLog + chunk).slice(-4000); });
    const port = await WaitForDevToolsPort(profile, child);
    const targets = await CDP.List({ host: '127.0.0.1', port });
    const page = targets.find((t) => t.type === 'page');
    const client = await CDP({ host: '127.0.0.1', port, target: page });
    const session = { client, port, errors: [], downloads: [], chromiumLog: () => chromiumLog };
    const { Page, Runtime, Log, Network } = client;
    Runtime.exceptionThrown(({ exceptionDetails: d }) => {
        const text = d.exception && d.exception.description ? d.exception.description : d.text;
        session.errors.push(`page exception: ${text}`);
    });
    Runtime.consoleAPICalled(({ type, args }) => {
        if (type === 'error' || type === 'assert') {
            session.errors.push(`console.${type}: ${args.map((a) => a.value ?? a.description).join(' ')}`);
        }
    });
    Log.entryAdded(({ entry }) => {
        if (entry.level === 'error') session.errors.push(`log ${entry.source}: ${entry.text} ${entry.url || ''}`);
    });
    Network.loadingFailed(({ errorText, canceled }) => {
        if (!canceled) session.errors.push(`load failed: ${errorText}`);
    });
    await Promise.all([Page.enable(), Runtime.enable(), Log.enable(), Network.enable()]);
    // The page's viewport is exactly the asked size, and the page has the focus a player's window has.
    await client.Emulation.setDeviceMetricsOverride({ width, height, deviceScaleFactor: 1, mobile: false });
    await client.Emulation.setFocusEmulationEnabled({ enabled: true });
    if (downloadDir) {
        fs.mkdirSync(downloadDir, { recursive: true });
        // Downloads are a browser-wide setting: ask the browser target, not the page.
        const version = await CDP.Version({ host: '127.0.0.1', port });
        const browser = await CDP({ host: '127.0.0.1', port, target: version.webSocketDebuggerUrl });
        await browser.Browser.setDownloadBehavior({ behavior: 'allowAndName', downloadPath: downloadDir,
                                                    eventsEnabled: true });
        browser.Browser.downloadWillBegin(({ guid, suggestedFilename }) => {
            session.downloads.push({ guid, name: suggestedFilename, state: 'started', path: path.join(downloadDir, guid) });
        });
        browser.Browser.downloadProgress(({ guid, state }) => {
            const d = session.downloads.find((x) => x.guid === guid);
            if (d) d.state = state;
        });
        session.browserClient = browser;
    }
    session.close = async () => {
        // Closing through the protocol lets chromium end its helper processes before it exits.
        try { await (session.browserClient || client).Browser.close(); } catch (e) { /* already gone */ }
        for (const c of [client, session.browserClient]) {
            try { if (c) await c.close(); } catch (e) { /* already gone */ }
        }
        const exited = new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
        for (let attempt = 0; attempt < 20; attempt++) {
            try {
                fs.rmSync(profile, { recursive: true, force: true });
                break;
            } catch (e) {
                await Sleep(100);  // a helper process still writing into the profile
            }
        }
    };
    return session;
}

// Evaluates an expression in the page and returns its value (awaiting promises).
async function Evaluate(session, expression) {
    const { result, exceptionDetails } = await session.client.Runtime.evaluate({
        expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) {
        const d = exceptionDetails;
        throw new Error(`evaluating ${expression}: ${d.exception ? d.exception.description : d.text}`);
    }
    return result.value;
}

// Polls an expression until it is truthy; returns its value, or throws after timeoutMs.
async function WaitFor(session, expression, timeoutMs, what) {
    const until = Date.now() + timeoutMs;
    for (;;) {
        const value = await Evaluate(session, expression);
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what || expression}`);
        await Sleep(25);
    }
}

// Runs sample again and again while the game's page draws `frames` more frames: a window counted
// in the page's frames, which a slow machine draws late but draws all the same.
async function SampleForFrames(session, frames, sample, timeoutMs = 120000) {
    const count = 'window.quorb.frameCount()';
    const target = (await Evaluate(session, count)) + frames;
    const until = Date.now() + timeoutMs;
    do {
        await sample();
        if (Date.now() > until) throw new Error(`timed out after ${timeoutMs} ms sampling ${frames} frames`);
    } while ((await Evaluate(session, count)) < target);
}

// Navigates and waits for the load event.
async function Navigate(session, url) {
    const { Page } = session.client;
    const loaded = Page.loadEventFired();
    const { errorText } = await Page.navigate({ url });
    if (errorText) throw new Error(`navigating to ${url}: ${errorText}`);
    await loaded;
}

// A PNG of the whole window as the user sees it.
async function Screenshot(session, file) {
    const { data } = await session.client.Page.captureScreenshot({ format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
}

// The RGBA pixels of a canvas of the page, as drawn into its backing store (not as scaled).
async function CanvasPixels(session, selector) {
    const { width, height, base64 } = await Evaluate(session, `(() => {
        const source = document.querySelector(${JSON.stringify(selector)});
        const copy = document.createElement('canvas');
        copy.width = source.width; copy.height = source.height;
        const context = copy.getContext('2d');
        context.drawImage(source, 0, 0);
        const bytes = context.getImageData(0, 0, copy.width, copy.height).data;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return { width: copy.width, height: copy.height, base64: btoa(text) };
    })()`);
    return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// Where a pixel of the game's 640x480 picture shows in the window, at the canvas's current scale.
async function GamePixelToClient(session, selector, x, y) {
    const rect = await Evaluate(session, `(() => {
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
    })()`);
    return { x: rect.left + (x + 0.5) * rect.width / 640, y: rect.top + (y + 0.5) * rect.height / 480 };
}

async function MouseMove(session, x, y) {
    await session.client.Input.dispatchMouseEvent({ type: 'mouseMoved', x, y });
}

// Synthetic presses are held across several frames: a down and up inside one frame is no press.
const HoldMs = 120;

async function MouseDown(session, x, y) {
    await session.client.Input.dispatchMouseEvent({ type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1 });
}

async function MouseUp(session, x, y) {
    await session.client.Input.dispatchMouseEvent({ type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1 });
}

async function Click(session, x, y) {
    await MouseMove(session, x, y);
    await MouseDown(session, x, y);
    await Sleep(HoldMs);
    await MouseUp(session, x, y);
}

// Key descriptions for dispatchKeyEvent: the DOM key, code and Windows key code.
const Keys = {
    w: { key: 'w', code: 'KeyW', windowsVirtualKeyCode: 87, text: 'w' },
    a: { key: 'a', code: 'KeyA', windowsVirtualKeyCode: 65, text: 'a' },
    s: { key: 's', code: 'KeyS', windowsVirtualKeyCode: 83, text: 's' },
    d: { key: 'd', code: 'KeyD', windowsVirtualKeyCode: 68, text: 'd' },
    ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 },
    ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 },
    ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 },
    ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 },
    Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
    m: { key: 'm', code: 'KeyM', windowsVirtualKeyCode: 77, text: 'm' },
    // A French AZERTY keyboard's letters at the W, A, S, D places.
    'French z': { key: 'z', code: 'KeyW', windowsVirtualKeyCode: 90, text: 'z' },
    'French q': { key: 'q', code: 'KeyA', windowsVirtualKeyCode: 81, text: 'q' },
    'French s': { key: 's', code: 'KeyS', windowsVirtualKeyCode: 83, text: 's' },
    'French d': { key: 'd', code: 'KeyD', windowsVirtualKeyCode: 68, text: 'd' },
};

async function KeyDown(session, name) {
    const k = Keys[name];
    await session.client.Input.dispatchKeyEvent({ type: k.text ? 'keyDown' : 'rawKeyDown', ...k });
}

async function KeyUp(session, name) {
    const { text, ...k } = Keys[name];
    await session.client.Input.dispatchKeyEvent({ type: 'keyUp', ...k });
}

async function PressKey(session, name, holdMs = HoldMs) {
    await KeyDown(session, name);
    await Sleep(holdMs);
    await KeyUp(session, name);
}

module.exports = {
    Sleep, ServeFolder, LaunchBrowser, Evaluate, WaitFor, SampleForFrames, Navigate, Screenshot, CanvasPixels,
    GamePixelToClient, MouseMove, MouseDown, MouseUp, Click, KeyDown, KeyUp, PressKey, HoldMs,
};
