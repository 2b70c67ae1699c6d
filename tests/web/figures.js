// The browser build's figures beside the desktop build's, measured in one run: the crowded worst
// frame, the frame and present costs during a game, the size of the site and how soon the first
// menu frame shows. Benchmarks, not tests: it prints the figures and their targets.
//
// usage: node tests/web/figures.js [--site DIR] [--desktop DIR] [--bench DIR] [--rounds N]
// run from the repository root after `make web`, `make build` and the browser bench's build.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const b = require('./browser');

function ParseArguments(argv) {
    const options = { site: 'build-web/site', desktop: 'build', bench: 'build-web/bench', rounds: 3, zip: 'build-web/quorb-web.zip' };
    for (let i = 0; i < argv.length; i += 2) {
        const name = argv[i].replace(/^--/, '');
        if (!(name in options) || argv[i + 1] === undefined) throw new Error(`unknown argument ${argv[i]}`);
        options[name] = name === 'rounds' ? parseInt(argv[i + 1], 10) : argv[i + 1];
    }
    return options;
}

const Options = ParseArguments(process.argv.slice(2));

function Median(values) {
    const sorted = [...values].sort((x, y) => x - y);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The figure that the worst-frame timer prints, in milliseconds.
function ParseWorstFrame(text) {
    const match = /worst frame ([0-9.]+) ms/.exec(text);
    if (!match) throw new Error(`no worst-frame figure in: ${text}`);
    return parseFloat(match[1]);
}

function DesktopWorstFrame() {
    const tool = path.join(Options.desktop, 'bench', 'worst_frame_timer');
    const result = childProcess.spawnSync(tool, [], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`${tool}: ${result.stderr || result.error}`);
    return ParseWorstFrame(result.stdout);
}

// The desktop frame benchmark's own figure for the same work, as the README's desktop table has it.
function DesktopFrameBench() {
    const tool = path.join(Options.desktop, 'bench', 'frame_bench');
    const result = childProcess.spawnSync(tool, ['--benchmark_filter=WorstFrame', '--benchmark_repetitions=5',
                                                 '--benchmark_report_aggregates_only=true', '--benchmark_format=json'],
                                          { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
    if (result.status !== 0) throw new Error(`${tool}: ${result.stderr || result.error}`);
    const median = JSON.parse(result.stdout).benchmarks.find((x) => x.aggregate_name === 'median');
    return median.real_time / 1000;
}

// The same timer compiled for the browser, run in a page of its own in headless chromium.
async function BrowserWorstFrame(session, url) {
    await b.Navigate(session, url);
    const text = await b.WaitFor(session, 'window.benchDone && window.benchOutput.join("\\n")', 120000, 'the bench page');
    return ParseWorstFrame(text);
}

// Gzip-compressed size of every file of the site, as a game host or a web server would send them.
function SiteSize() {
    let raw = 0;
    let gzip = 0;
    const walk = (dir) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
            const file = path.join(dir, entry.name);
            if (entry.isDirectory()) {
                walk(file);
                continue;
            }
            const bytes = fs.readFileSync(file);
            raw += bytes.length;
            gzip += zlib.gzipSync(bytes, { level: 9 }).length;
        }
    };
    walk(Options.site);
    const zip = fs.existsSync(Options.zip) ? fs.statSync(Options.zip).size : 0;
    return { raw, gzip, zip };
}

// Fresh loads of the page (the server forbids caching): the page's own first-frame time and the
// time from navigation to the first frame as the test sees it.
async function FirstFrame(session, url) {
    await b.Navigate(session, 'about:blank');
    const navigated = Date.now();
    await b.Navigate(session, url);
    await b.WaitFor(session, 'window.quorb && window.quorb.frameCount() > 0', 20000, 'the first frame');
    const seen = Date.now() - navigated;
    const own = await b.Evaluate(session, 'window.quorb.firstFrameMs');
    return { own, seen };
}

// A game in the page: started from the menu, the player firing at the crowd that comes, for
// at least the 600 frames that frameStats covers; with the processor slowed `throttle` times
// (as DevTools slows it) from the start of the game, as on a phone that much slower.
async function GameFrameStats(session, url, throttle = 1) {
    await session.client.Emulation.setCPUThrottlingRate({ rate: 1 });
    await b.Navigate(session, url);
    await b.WaitFor(session, 'window.quorb && window.quorb.frameCount() > 30', 20000, 'the menu');
    const button = await b.GamePixelToClient(session, '#screen', 100, 290);
    await b.Click(session, button.x, button.y);
    await b.Sleep(500);
    const aim = await b.GamePixelToClient(session, '#screen', 480, 240);
    await b.MouseMove(session, aim.x, aim.y);
    await b.MouseDown(session, aim.x, aim.y);
    await session.client.Emulation.setCPUThrottlingRate({ rate: throttle });
    const start = await b.Evaluate(session, 'window.quorb.frameCount()');
    await b.WaitFor(session, `window.quorb.frameCount() >= ${start + 660}`, 120000, '660 frames of a game');
    const stats = await b.Evaluate(session, '({ frame: window.quorb.frameStats(), present: window.quorb.presentStats() })');
    await session.client.Emulation.setCPUThrottlingRate({ rate: 1 });
    await b.MouseUp(session, aim.x, aim.y);
    return stats;
}

function Row(what, desktop, browser, target) {
    return `| ${what} | ${desktop} | ${browser} | ${target} |`;
}

async function Main() {
    const site = await b.ServeFolder(path.resolve(Options.site));
    const bench = await b.ServeFolder(path.resolve(Options.bench));
    const session = await b.LaunchBrowser({ width: 800, height: 600 });
    const desktop = [];
    const browser = [];
    const firstFrames = [];
    let game;
    let slowGame;
    let frameBench;
    try {
        // Rounds alternate the two builds, so both see the same load of a shared machine.
        for (let round = 0; round < Options.rounds; round++) {
            desktop.push(DesktopWorstFrame());
            browser.push(await BrowserWorstFrame(session, `${bench.url}worst_frame_timer.html`));
            firstFrames.push(await FirstFrame(session, site.url));
            console.log(`round ${round + 1}: worst frame desktop ${desktop[round]} ms, browser ${browser[round]} ms; ` +
                        `first frame ${Math.round(firstFrames[round].own)} ms (page), ${firstFrames[round].seen} ms (seen)`);
        }
        frameBench = DesktopFrameBench();
        game = await GameFrameStats(session, site.url);
        slowGame = await GameFrameStats(session, site.url, 4);
    } finally {
        await session.close();
        await site.close();
        await bench.close();
    }
    const size = SiteSize();
    const worstDesktop = Median(desktop);
    const worstBrowser = Median(browser);
    const ms = (x) => `${x.toFixed(2)} ms`;
    const mb = (x) => `${(x / 1e6).toFixed(2)} MB`;
    const ownFirst = Median(firstFrames.map((f) => f.own));
    const seenFirst = Median(firstFrames.map((f) => f.seen));
    console.log('');
    console.log('| what | desktop | browser (headless chromium) | target |');
    console.log('|---|---|---|---|');
    console.log(Row('crowded worst frame (`worst_frame_timer`, median of rounds)', ms(worstDesktop), ms(worstBrowser),
                    `browser at most 1.5 times desktop: ${(worstBrowser / worstDesktop).toFixed(2)} times`));
    console.log(Row('the same work in `frame_bench` (median of 5)', ms(frameBench), '', ''));
    console.log(Row(`game frame work, \`frameStats\` over ${game.frame.frames} frames: median / p99`, '',
                    `${ms(game.frame.medianMs)} / ${ms(game.frame.p99Ms)}`, 'median at most 1.5 ms, p99 at most 5 ms'));
    console.log(Row('the same with the processor slowed 4 times: median / p99', '',
                    `${ms(slowGame.frame.medianMs)} / ${ms(slowGame.frame.p99Ms)}`, 'median at most 6 ms, p99 at most 16 ms'));
    console.log(Row('present to the canvas: median / p99', '', `${ms(game.present.medianMs)} / ${ms(game.present.p99Ms)}`,
                    'median at most 0.5 ms'));
    console.log(Row('whole site, gzip-compressed (uncompressed; zip)', '', `${mb(size.gzip)} (${mb(size.raw)}; ${mb(size.zip)})`,
                    'at most 4 MB'));
    console.log(Row('first menu frame after navigation, local server (page\'s own / seen by the test)', '',
                    `${Math.round(ownFirst)} ms / ${Math.round(seenFirst)} ms`, 'within 2 s'));
}

Main().catch((error) => {
    console.error(error.stack || error);
    process.exit(1);
});
