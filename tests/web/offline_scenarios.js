// The installable page: its manifest and icons, a second visit that starts and plays with the
// server gone, a new build that replaces the old one whole, and an update that fails (a file of
// another build on the server) leaving the old build in place.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('./browser');

const NewGameButton = { x: 100, y: 290 };

// The width and height in a PNG's header.
function PngSize(bytes) {
    if (bytes.length < 24 || bytes.toString('latin1', 1, 4) !== 'PNG' || bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
    return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// A copy of the site in a folder of the test's own, which the test may change into another build.
function CopySite(from, to) {
    fs.rmSync(to, { recursive: true, force: true });
    fs.mkdirSync(to, { recursive: true });
    for (const name of fs.readdirSync(from)) fs.copyFileSync(path.join(from, name), path.join(to, name));
}

// Makes the copy another build: its page script marked, and its service worker written afresh
// for its files, as the build writes it.
function MakeBuild(site, mark) {
    fs.appendFileSync(path.join(site, 'page.js'), `\nwindow.quorbBuildMark = ${JSON.stringify(mark)};\n`);
    WriteServiceWorker(site);
}

function WriteServiceWorker(site) {
    const result = childProcess.spawnSync('cmake', [`-DSITE=${site}`, '-DTEMPLATE=platform/web/page/sw.js.in', '-P',
                                                    'platform/web/make-service-worker.cmake'], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`writing the service worker: ${result.stderr}`);
}

function BuildId(site) {
    return /var Build = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

// The caches the page's origin holds, by name.
const CacheNames = 'caches.keys()';

// Waits until this build's worker controls the page and keeps only this build's cache.
// On a timeout it tells what the page's workers and caches were, and what went wrong there.
async function WaitForKeptBuild(session, id) {
    // Until the build is kept, a look for a new one is asked for again whenever none is under way,
    // as the player's next visits would: on a busy machine the page's own first look can end
    // without an update (its install of every file refused), and the browser would not look again
    // for a long while.
    const kept = `(async () => {
        const names = await caches.keys();
        if (navigator.serviceWorker.controller !== null && names.length === 1 && names[0] === 'quorb-${id}') return true;
        const r = await navigator.serviceWorker.getRegistration();
        if (r && !r.installing && !r.waiting && Date.now() >= (window.quorbTestNextLook || 0)) {
            window.quorbTestNextLook = Date.now() + 3000;
            r.update().catch(() => {});
        }
        return false;
    })()`;
    try {
        await b.WaitFor(session, kept, 120000, `the page kept as build ${id}`);
    } catch (e) {
        const state = await b.Evaluate(session, `navigator.serviceWorker.getRegistration().then(async (r) => {
            const worker = (w) => (w ? w.state : 'none');
            return JSON.stringify({ controller: !!navigator.serviceWorker.controller, caches: await caches.keys(),
                installing: worker(r && r.installing), waiting: worker(r && r.waiting), active: worker(r && r.active) });
        })`).catch((x) => `unknown (${x.message})`);
        throw new Error(`${e.message}; the page then: ${state}; errors: ${session.errors.join('; ') || 'none'}`);
    }
}

async function StartsAndPlays(t, session, url) {
    await b.Navigate(session, url);
    await b.WaitFor(session, `window.quorb && window.quorb.running() && window.quorb.frameCount() >= ${t.MenuFrames}`, 120000,
                    'the menu');
    const at = await b.GamePixelToClient(session, '#screen', NewGameButton.x, NewGameButton.y);
    await b.MouseMove(session, at.x, at.y);
    await b.Sleep(100);
    await b.Click(session, at.x, at.y);
    await b.Sleep(300);
    t.Expect(!(await t.MenuShown(session)), 'New Game did not leave the menu');
    await b.PressKey(session, 'd', 300);
    t.Expect(await b.Evaluate(session, 'window.quorb.running()'), 'the game stopped');
}

function OfflineScenarios(t) {
    const { Check, Expect } = t;
    const site = path.resolve(t.Options.site);

    async function ManifestScenario() {
        await Check('the manifest is valid JSON with the icons present at their sizes', async () => {
            const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
            const link = /<link rel="manifest" href="([^"]+)">/.exec(html);
            Expect(link, 'the page links no manifest');
            const manifest = JSON.parse(fs.readFileSync(path.join(site, link[1]), 'utf8'));
            for (const field of ['name', 'short_name', 'start_url', 'display', 'theme_color', 'background_color']) {
                Expect(typeof manifest[field] === 'string' && manifest[field], `no ${field}`);
            }
            Expect(manifest.display === 'fullscreen' && manifest.orientation === 'landscape',
                   `display ${manifest.display}, orientation ${manifest.orientation}`);
            const sizes = [];
            for (const icon of manifest.icons) {
                const file = path.join(site, icon.src);
                Expect(fs.existsSync(file), `${icon.src} is not in the site`);
                const size = PngSize(fs.readFileSync(file));
                Expect(size === icon.sizes, `${icon.src} is ${size}, the manifest says ${icon.sizes}`);
                sizes.push(size);
            }
            Expect(sizes.includes('192x192') && sizes.includes('512x512'), `icons at ${sizes.join(', ')}`);
            return sizes.join(', ');
        });
    }

    async function OfflineVisitScenarios() {
        const copy = path.join(t.Work, 'offline-site');
        CopySite(site, copy);
        const first = BuildId(copy);
        let server = await b.ServeFolder(copy);
        const url = server.url;
        const port = new URL(url).port;
        await t.WithBrowser({ width: 844, height: 390 }, async (session) => {
            await Check('offline: after a first visit the page starts and plays with the server gone', async () => {
                await b.Navigate(session, url);
                await WaitForKeptBuild(session, first);
                await server.close();
                server = null;
                await StartsAndPlays(t, session, url);
                t.ExpectNoPageErrors(session);
                return `build ${first}`;
            });

            let second = null;
            await Check('offline: a new build served after the old one replaces it whole', async () => {
                MakeBuild(copy, 'second');
                second = BuildId(copy);
                if (server) await server.close();  // left open by a check that failed
                server = await b.ServeFolder(copy, [], +port);
                await b.Navigate(session, url);
                await WaitForKeptBuild(session, second);
                await server.close();
                server = null;
                await StartsAndPlays(t, session, url);
                const mark = await b.Evaluate(session, 'window.quorbBuildMark');
                Expect(mark === 'second', `the page offline is of build "${mark}"`);
                t.ExpectNoPageErrors(session);
                return `build ${first}, then ${second}`;
            });

            await Check('offline: an update that meets a file of another build keeps the old build working', async () => {
                // The server's worker lists a third build, but one of its files is still the second's.
                const kept = fs.readFileSync(path.join(copy, 'page.js'));
                MakeBuild(copy, 'third');
                fs.writeFileSync(path.join(copy, 'page.js'), kept);
                if (server) await server.close();  // left open by a check that failed
                server = await b.ServeFolder(copy, [], +port);
                await b.Navigate(session, url);
                await b.Evaluate(session, 'navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {})');
                await b.WaitFor(session, `navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)`,
                                120000, 'the update to end');
                await server.close();
                server = null;
                await StartsAndPlays(t, session, url);
                const mark = await b.Evaluate(session, 'window.quorbBuildMark');
                const names = await b.Evaluate(session, CacheNames);
                Expect(mark === 'second' && names.length === 1 && names[0] === `quorb-${second}`,
                       `the page offline is of build "${mark}", the caches ${names.join(', ')}`);
                // The refused update itself shows as errors in the page; nothing else may.
                const unexpected = session.errors.filter((e) => !/another build|sw\.js|ServiceWorker/i.test(e));
                Expect(!unexpected.length, unexpected.join('; '));
            });
        });
        if (server) await server.close();
    }

    return (async () => {
        await ManifestScenario();
        await OfflineVisitScenarios();
    })();
}

module.exports = { OfflineScenarios };
