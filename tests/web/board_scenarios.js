// The page and the board: runs sent from the Replays control to a real records server on
// loopback (which also serves the page under /play/), verified and shown with their rank; a
// stopped server, a wrong key, a board's run watched from #watch=ID and raced from #race=ID
// (race_scenarios.js). Called by test_web.js.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { RaceScenarios } = require('./race_scenarios');

// The records server on a free port of the loopback, its database in folder; port to reuse one.
function StartRecords(t, folder, port = 0, extra = []) {
    return new Promise((resolve, reject) => {
        const child = childProcess.spawn(path.resolve(t.desktop, 'quorb-records'),
            ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${path.join(folder, 'records.db')}`, '--media', t.folder,
             '--site', path.resolve(t.site), '--workers', '2', '--verify-seconds', '60', ...extra],
            { stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        const timer = setTimeout(() => reject(new Error(`quorb-records did not start: ${out}`)), 120000);
        const read = (chunk) => {
            out += chunk;
            const match = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
            if (!match) return;
            clearTimeout(timer);
            resolve({ port: Number(match[1]), url: `http://127.0.0.1:${match[1]}`,
                      stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }) });
        };
        child.stdout.on('data', read);
        child.stderr.on('data', read);
        child.once('exit', (code) => reject(new Error(`quorb-records ended (${code}): ${out}`)));
    });
}

// How many submissions the server took (new or the same file again), from its metrics.
async function RunsPosted(url) {
    const text = await (await fetch(`${url}/metrics`)).text();
    let count = 0;
    for (const m of text.matchAll(/route="POST \/api\/runs",status="20[02]"\} (\d+)/g)) count += Number(m[1]);
    return count;
}

function Autoplay(t, args) {
    const r = childProcess.spawnSync(path.resolve(t.desktop, 'quorb-autoplay'), ['--progress', '0', '--no-draw', ...args],
                                     { cwd: t.folder, encoding: 'utf8' });
    t.Expect(r.status === 0, `quorb-autoplay ${args.join(' ')}: ${r.stderr || r.stdout}`);
}

// Whether the bot can record without its mark (beside a server that holds such runs for review).
function AutoplayUnmarks(t) {
    const r = childProcess.spawnSync(path.resolve(t.desktop, 'quorb-autoplay'), ['--help'], { encoding: 'utf8' });
    return /--unmarked/.test(`${r.stdout}${r.stderr}`);
}

// A moderator's verb on the server's database, as quorb-records admin does it.
function Moderate(t, folder, args) {
    const r = childProcess.spawnSync(path.resolve(t.desktop, 'quorb-records'),
                                     ['admin', '--db', `sqlite:${path.join(folder, 'records.db')}`, ...args], { encoding: 'utf8' });
    t.Expect(r.status === 0, `quorb-records admin ${args.join(' ')}: ${r.stderr || r.stdout}`);
}

// Waits until the server has verified run id; its answer.
async function Verified(t, url, id) {
    const until = Date.now() + 180000;
    for (;;) {
        const run = await (await fetch(`${url}/api/runs/${id}`)).json();
        if (run.state === 'valid') return run;
        t.Expect(/queued|verifying/.test(run.state), `run ${id} is ${run.state}`);
        t.Expect(Date.now() < until, `run ${id} was not verified in time`);
        await new Promise((done) => setTimeout(done, 500));
    }
}

const BoardStatus = 'document.getElementById("board-status").textContent';

// The page as `make web RECORDS_URL=url` builds it, which differs from the page served by the
// records server only in the server its board.js names; served from a site of its own.
async function ServePageNaming(t, folder, url) {
    const site = path.join(folder, 'elsewhere');
    fs.rmSync(site, { recursive: true, force: true });
    fs.cpSync(path.resolve(t.site), site, { recursive: true });
    const boardJs = path.join(site, 'board.js');
    const text = fs.readFileSync(boardJs, 'utf8');
    const named = text.replace(/var Server = '[^']*'/, `var Server = '${url}'`);
    t.Expect(named !== text, "board.js names no server to replace");
    fs.writeFileSync(boardJs, named);
    return t.b.ServeFolder(site);
}

// Puts a replay file where the game keeps its runs, as if the game had written it.
async function PutRun(t, session, which, file) {
    const base64 = fs.readFileSync(file).toString('base64');
    await t.b.Evaluate(session, `Module.FS.writeFile('/save/${which}run.qreplay',
        Uint8Array.from(atob('${base64}'), (c) => c.charCodeAt(0)))`);
}

async function WaitForStatus(t, session, pattern, timeoutMs, what) {
    try {
        await t.b.WaitFor(session, `${pattern}.test(${BoardStatus})`, timeoutMs, what);
    } catch (error) {
        throw new Error(`${error.message}; the board says: ${await t.b.Evaluate(session, BoardStatus)}`);
    }
    return t.b.Evaluate(session, BoardStatus);
}

async function OpenPage(t, session, url) {
    await t.b.Navigate(session, url);
    await t.b.WaitFor(session, 'window.quorb && window.quorb.running() && window.quorb.frameCount() > 0', 120000,
                      'the first frame');
}

async function OpenPanel(t, session) {
    await t.b.Evaluate(session, 'document.getElementById("replays").open = true');
}

async function SetName(t, session, name) {
    await t.b.Evaluate(session, `(() => { const f = document.getElementById('board-name'); f.value = '${name}';
        f.dispatchEvent(new Event('change')); })()`);
}

async function BoardScenarios(t) {
    const folder = path.join(t.work, 'board');
    fs.mkdirSync(folder, { recursive: true });
    const won = path.join(folder, 'won.qreplay'), left = path.join(folder, 'left.qreplay');
    Autoplay(t, ['--seed', '5', '--record', won]);
    Autoplay(t, ['--seed', '12', '--frames', '300', '--leave-at', '200', '--record', left]);
    // A rival won run, watched beside a raced one.
    const rival = path.join(folder, 'rival.qreplay');
    Autoplay(t, ['--seed', '6', '--record', rival]);
    // The bot's unmarked wins: held for review on a board with standings, ranked once approved.
    const unmarked = AutoplayUnmarks(t) ? ['--unmarked'] : [];
    const heldWin = path.join(folder, 'held.qreplay');
    if (unmarked.length) Autoplay(t, ['--seed', '5', '--unmarked', '--record', heldWin]);
    let standings = false, heldId = 0;
    let records = await StartRecords(t, folder);
    const page = `${records.url}/play/`;
    try {
        await t.WithBrowser({ width: 1100, height: 800 }, async (session) => {
            await t.Check('board: a run played in the page is sent, verified and shown with its rank', async () => {
                await OpenPage(t, session, page);
                await t.WaitForMenu(session, 120000);
                await t.EnsureGame(session);
                await t.MoveToGamePixel(session, 500, 200);
                await t.b.KeyDown(session, 'd');
                await t.WaitFrames(session, 40);
                await t.b.KeyUp(session, 'd');
                await t.b.PressKey(session, 'Escape');
                await t.WaitFrames(session, 90);
                await t.ClickGamePixel(session, 320, 165);  // the overlay's Exit: the run is written
                await t.b.WaitFor(session, '!window.quorb.running()', 120000, 'the game to end');
                await OpenPanel(t, session);
                await SetName(t, session, 'pagey');
                await t.ClickElement(session, '#board-send-last');
                const played = await WaitForStatus(t, session, /^Last run: valid: a (left|lost) run; only won runs/, 120000,
                                                   'the played run judged');
                const key = await t.b.Evaluate(session, 'document.getElementById("board-key").value');
                t.Expect(/^\S{16,}$/.test(key), `no key kept after the first run: '${key}'`);
                // The bot's win, as the page keeps a best run: ranked.
                await OpenPage(t, session, page);
                await PutRun(t, session, 'best', won);
                await OpenPanel(t, session);
                t.Expect(await t.b.Evaluate(session, 'document.getElementById("board-key").value') === key,
                         'the key is not there after a reload');
                await t.ClickElement(session, '#board-send-best');
                await WaitForStatus(t, session, /^Best run: (sent|verifying)/, 120000, 'the best run sent');
                const botRun = (await t.b.Evaluate(session, 'window.quorbBoard.runs()')).slice(-1)[0];
                standings = 'standing' in (await Verified(t, records.url, botRun.id));
                t.Expect(!standings || unmarked.length, 'a server with standings, yet the bot cannot record unmarked');
                // The bot's own win goes on the bots' board, where the server keeps one.
                const best = await WaitForStatus(t, session, standings ? /^Best run: valid: on the bots' board$/
                                                                       : /^Best run: valid: rank 1 today, rank 1 of all time(, [a-z]+ medal)?$/,
                                                 180000, 'the best run judged');
                await t.b.Screenshot(session, path.join(t.work, 'board-page.png'));
                if (!standings) return `${played}; ${best} (the server gives no standing: no held run to send)`;
                await PutRun(t, session, 'best', heldWin);
                await t.ClickElement(session, '#board-send-best');
                const held = await WaitForStatus(t, session, /^Best run: held for review: .+/, 180000, 'the unmarked win held');
                heldId = (await t.b.Evaluate(session, 'window.quorbBoard.runs()')).slice(-1)[0].id;
                await t.b.Screenshot(session, path.join(t.work, 'board-held.png'));
                return `${played}; ${best}; ${held}`;
            });
            await t.Check('board: with the server stopped the run waits in the page, and goes once when it is back', async () => {
                await records.stop();
                await PutRun(t, session, 'last', left);
                await t.ClickElement(session, '#board-send-last');
                const waiting = await WaitForStatus(t, session, /^Last run: not sent: .*waits in this browser/, 120000,
                                                    'the run kept');
                t.Expect((await t.b.Evaluate(session, 'window.quorbBoard.outbox().length')) === 1, 'the outbox is not 1 run');
                // Pressed again while waiting: still one run waiting.
                await t.ClickElement(session, '#board-send-last');
                t.Expect((await t.b.Evaluate(session, 'window.quorbBoard.outbox().length')) === 1, 'the run waits twice');
                records = await StartRecords(t, folder, records.port);
                // The next chance: the page opened again (from its service worker's files or the server).
                await OpenPage(t, session, page);
                await OpenPanel(t, session);
                const sent = await WaitForStatus(t, session, /^Last run: valid: a left run/, 120000, 'the waiting run judged');
                t.Expect((await t.b.Evaluate(session, 'window.quorbBoard.outbox().length')) === 0, 'the outbox is not empty');
                await OpenPage(t, session, page);
                await t.b.Sleep(2000);
                // The server started afresh counts from nothing: one submission since, however many visits.
                const posted = await RunsPosted(records.url);
                t.Expect(posted === 1, `the server took ${posted} submissions, not 1`);
                return `${waiting} -> ${sent}`;
            });
            await t.Check("board: a wrong key gets the server's own sentence", async () => {
                await OpenPanel(t, session);
                await t.b.Evaluate(session, `(() => { const f = document.getElementById('board-key'); f.value = 'not-the-key';
                    f.dispatchEvent(new Event('change')); })()`);
                Autoplay(t, ['--seed', '13', '--frames', '200', '--leave-at', '100', '--record', path.join(folder, 'other.qreplay')]);
                await PutRun(t, session, 'last', path.join(folder, 'other.qreplay'));
                await t.ClickElement(session, '#board-send-last');
                const line = await WaitForStatus(t, session, /^Last run: refused: /, 120000, 'the refusal');
                t.Expect(line === 'Last run: refused: The key does not match the name pagey.', line);
                t.Expect((await t.b.Evaluate(session, 'window.quorbBoard.outbox().length')) === 0, 'a refused run waits');
                return line;
            });
            await t.Check('board: #watch=ID plays a run of the board, and Escape gives the menu', async () => {
                // Where the bot's runs have a board of their own, the page's marked win is there.
                const board = await (await fetch(`${records.url}/api/boards/${standings ? 'bots' : 'all'}`)).json();
                const run = board.rows[0].run;
                // Another address than the page's own, so the browser loads it afresh.
                await OpenPage(t, session, `${page}?from=board#watch=${run}`);
                await t.b.WaitFor(session, 'window.quorbReplays.watching()', 120000, 'the board run to be watched');
                await t.WaitFrames(session, 120);
                const progress = await t.b.Evaluate(session, 'window.quorbReplays.progress()');
                t.Expect(progress.frame > 60, `watched ${JSON.stringify(progress)}`);
                await t.b.Screenshot(session, path.join(t.work, 'board-watch.png'));
                await t.b.PressKey(session, 'Escape');
                await t.b.WaitFor(session, '!window.quorbReplays.watching()', 120000, 'the watching to end');
                t.Expect(await t.b.Evaluate(session, 'window.quorb.running()'), 'the game stopped after the replay');
                const link = await t.b.Evaluate(session, 'document.getElementById("board-link").href');
                t.Expect(link === `${records.url}/board`, `the Board link goes to ${link}`);
                return `run ${run}, ${progress.frame} frames watched`;
            });
            // Racing the page's marked win, from its address and from the board page.
            const raced = (await (await fetch(`${records.url}/api/boards/${standings ? 'bots' : 'all'}`)).json()).rows[0].run;
            await RaceScenarios(t, { session, records, raced, rival, standings, OpenPage });
            await t.Check("board: Daily run starts a game of the day's daily seed from the menu", async () => {
                await t.WaitForMenu(session, 60000);
                await OpenPanel(t, session);
                await t.ClickElement(session, '#board-daily');
                await t.WaitFrames(session, 30);
                t.Expect(!(await t.MenuShown(session)), 'the menu is still shown');
                const line = await t.b.Evaluate(session, BoardStatus);
                t.Expect(/^Today's daily run/.test(line), line);
                return line;
            });
            await t.Check('board: the board page shows the ranked runs as the API gives them, and Watch plays one', async () => {
                // A second player, so the table has an order to get right.
                const second = path.join(folder, 'second.qreplay');
                Autoplay(t, ['--seed', '6', ...(standings ? unmarked : []), '--record', second]);
                const posted = await fetch(`${records.url}/api/runs?name=Zed_2`, {
                    method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: fs.readFileSync(second) });
                t.Expect(posted.status === 202, `the second run got ${posted.status}`);
                const id = (await posted.json()).id;
                await Verified(t, records.url, id);
                // Where runs are held, a moderator ranks the page's held win and this one.
                if (standings) {
                    for (const run of [heldId, id]) Moderate(t, folder, ['approve', String(run)]);
                }
                const api = (await (await fetch(`${records.url}/api/boards/all`)).json()).rows;
                await t.b.Navigate(session, `${records.url}/board`);
                const shown = await t.b.Evaluate(session, `({
                    scripts: document.scripts.length,
                    heads: [...document.querySelectorAll('thead th')].map((e) => e.textContent),
                    rows: [...document.querySelectorAll('tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
                    watch: [...document.querySelectorAll('tbody a[href*="#watch="]')].map((a) => a.href),
                    race: [...document.querySelectorAll('tbody a[href*="#race="]')].map((a) => a.href),
                    rules: !!document.querySelector('.rules') && document.querySelector('.rules').innerText })`);
                t.Expect(shown.scripts === 0, 'the board page needs scripts to be read');
                t.Expect(shown.heads.join('|') === 'Rank|Name|Time|Kills|Date|', `the table's heads: ${shown.heads}`);
                t.Expect(api.length === 2 && shown.rows.length === 2, `${api.length} rows in the API, ${shown.rows.length} shown`);
                t.Expect(api[0].time_ms <= api[1].time_ms, `the API's rows are not by time: ${JSON.stringify(api)}`);
                api.forEach((row, i) => {
                    const cells = shown.rows[i];
                    const time = `${Math.floor(row.time_ms / 60000)}:${String(Math.floor(row.time_ms / 1000) % 60).padStart(2, '0')}` +
                                 `.${String(row.time_ms % 1000).padStart(3, '0')}`;
                    t.Expect(cells[0] === String(row.rank) && cells[1] === row.name && cells[2] === time &&
                             cells[3] === String(row.kills) && /^\d{4}-\d\d-\d\d \d\d:\d\d UTC$/.test(cells[4]) &&
                             cells[5] === 'Watch Race', `row ${i + 1} shows ${JSON.stringify(cells)} for ${JSON.stringify(row)}`);
                    t.Expect(shown.watch[i] === `${records.url}/play/#watch=${row.run}`, `row ${i + 1} watches ${shown.watch[i]}`);
                    t.Expect(shown.race[i] === `${records.url}/play/#race=${row.run}`, `row ${i + 1} races ${shown.race[i]}`);
                });
                t.Expect(/Only runs this server has played again/.test(shown.rules), 'the fair rules are not stated');
                await t.b.Screenshot(session, path.join(t.work, 'board-table.png'));
                // The player's way in: the second row's link, clicked.
                await t.ClickElement(session, 'tbody tr:nth-child(2) a[href*="#watch="]');
                await t.b.WaitFor(session, 'window.quorbReplays && window.quorbReplays.watching()', 120000,
                                  'the clicked run to be watched');
                // The page opened again asks once about the run it had seen held: now ranked.
                if (standings) {
                    await t.b.WaitFor(session, `window.quorbBoard.runs().some((r) => r.id === ${heldId} &&
                        /^valid: rank \\d+ today, rank 1 of all time(, [a-z]+ medal)?$/.test(r.line))`, 20000, 'the approved run ranked in the page');
                }
                const watched = await t.b.Evaluate(session, 'location.hash');
                t.Expect(watched === `#watch=${api[1].run}`, `the link opened ${watched}`);
                await t.WaitFrames(session, 60);
                const progress = await t.b.Evaluate(session, 'window.quorbReplays.progress()');
                t.Expect(progress.frame > 30, `watched ${JSON.stringify(progress)}`);
                await t.b.PressKey(session, 'Escape');
                await t.b.WaitFor(session, '!window.quorbReplays.watching()', 120000, 'the watching to end');
                return `${shown.rows.map((r) => r.slice(0, 4).join(' ')).join('; ')}; run ${api[1].run} watched`;
            });
            await t.Check('board: a page hosted on another site sends to the server its build names, which allows that site alone',
                          async () => {
                const far = path.join(folder, 'far.qreplay');
                Autoplay(t, ['--seed', '14', '--frames', '200', '--leave-at', '100', '--record', far]);
                await records.stop();
                const elsewhere = await ServePageNaming(t, folder, `http://127.0.0.1:${records.port}`);
                const origin = elsewhere.url.replace(/\/$/, '');
                try {
                    // A server that allows some other site: the browser keeps this page from it.
                    records = await StartRecords(t, folder, records.port, ['--allow-origin', 'https://games.example.org']);
                    await OpenPage(t, session, elsewhere.url);
                    await OpenPanel(t, session);
                    await SetName(t, session, 'farpage');
                    await PutRun(t, session, 'last', far);
                    await t.ClickElement(session, '#board-send-last');
                    const kept = await WaitForStatus(t, session, /^Last run: not sent: /, 120000, 'the run kept');
                    const refused = await RunsPosted(records.url);
                    t.Expect(refused === 0, `a server allowing another site took ${refused} runs`);
                    // The same server allowing this page's site: the waiting run goes at the next chance.
                    await records.stop();
                    records = await StartRecords(t, folder, records.port, ['--allow-origin', origin]);
                    await OpenPage(t, session, elsewhere.url);
                    await OpenPanel(t, session);
                    const sent = await WaitForStatus(t, session, /^Last run: valid: a left run/, 120000, 'the run judged');
                    const link = await t.b.Evaluate(session, 'document.getElementById("board-link").href');
                    t.Expect(link === `${records.url}/board`, `the Board link goes to ${link}`);
                    return `${kept} -> ${sent}`;
                } finally {
                    await elsewhere.close();
                }
            });
        });
    } finally {
        await records.stop();
    }
}

// t: { Check, Expect, WithBrowser, b, desktop, site, folder (holding Media/), work, ClickGamePixel,
// MoveToGamePixel, ClickElement, WaitFrames, WaitForMenu, EnsureGame, MenuShown, MeasureInGame }
module.exports = { BoardScenarios, StartRecords };
