// The figures' pages in headless chromium, with the page's scripts switched off, against a real
// records server on loopback that verified two of the bot's games itself: a run's page with its
// four charts against the record, the comparison with another run and the form that asks for it,
// the player's page with their bests, sums and runs, the record's history, the board's links to
// them, and the 404 of a run that is not there. Screenshots land in the work folder.
// `make test-stats-pages` runs it: node tests/records/stats_pages.js --build DIR --media DIR --work DIR
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const b = require('../web/browser.js');
const { StartRecords } = require('../web/board_scenarios.js');

function Argument(name) {
    const at = process.argv.indexOf(name);
    if (at < 0 || at + 1 >= process.argv.length) throw new Error(`usage: stats_pages.js --build DIR --media DIR --work DIR (no ${name})`);
    return path.resolve(process.argv[at + 1]);
}

function Check(condition, what) {
    if (!condition) throw new Error(`failed: ${what}`);
    console.log(`  ok  ${what}`);
}

// Sends a fixture under a name, waits for the verifier and approves the run the measures held
// (the fixtures are the bot's play); the run's number.
async function SendRanked(url, build, work, name, file) {
    const sent = await fetch(`${url}/api/runs?name=${name}`, {
        method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: fs.readFileSync(file) });
    const { id } = await sent.json();
    for (let i = 0; i < 6000; i++) {
        const run = await (await fetch(`${url}/api/runs/${id}`)).json();
        if (run.standing === 'held') {
            childProcess.execFileSync(path.join(build, 'quorb-records'),
                ['admin', '--db', `sqlite:${path.join(work, 'records.db')}`, '--actor', 'test', 'approve', String(id)]);
            return id;
        }
        if (run.standing) return id;
        await b.Sleep(100);
    }
    throw new Error(`run ${id} was not verified`);
}

const Texts = (selector) => `Array.from(document.querySelectorAll(${JSON.stringify(selector)})).map((e) => e.textContent)`;
const Links = 'Array.from(document.querySelectorAll("a")).map((a) => a.getAttribute("href"))';
// Each chart drawn: its box on the page and the points its lines have.
const Charts = `Array.from(document.querySelectorAll("svg.chart")).map((svg) => ({
    width: svg.getBoundingClientRect().width, height: svg.getBoundingClientRect().height,
    lines: svg.querySelectorAll("polyline").length, areas: svg.querySelectorAll("polygon").length,
    title: svg.querySelector("title").textContent }))`;

async function Main() {
    const build = Argument('--build'), media = Argument('--media'), work = Argument('--work');
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(work, { recursive: true });
    const fixtures = path.join(build, 'records-fixtures');
    const server = await StartRecords({ desktop: build, folder: media, site: work }, work, 0, []);
    const session = await b.LaunchBrowser({ width: 900, height: 1400 });
    try {
        const ada = await SendRanked(server.url, build, work, 'ada', path.join(fixtures, 'unmarked-1.qreplay'));
        const bea = await SendRanked(server.url, build, work, 'bea', path.join(fixtures, 'unmarked-2.qreplay'));
        const top = (await (await fetch(`${server.url}/api/boards/all`)).json()).rows[0];
        const record = top.run, other = record === ada ? bea : ada, otherName = record === ada ? 'bea' : 'ada';
        // What a player without scripts sees: the pages need none.
        await session.client.Emulation.setScriptExecutionDisabled({ value: true });

        await b.Navigate(session, `${server.url}/runs/${other}`);
        const charts = await b.Evaluate(session, Charts);
        Check(charts.length === 4 && charts.every((c) => c.width > 600 && c.height > 150),
              'the run\'s page draws its four charts: kills, splits, health, accuracy');
        Check(charts[0].lines === 2 && charts[1].areas > 0, 'kills beside the record\'s, the splits against it as areas');
        Check((await b.Evaluate(session, Texts('svg.chart .key text'))).some((t) => t.startsWith('record (')),
              'the record is named in the key');
        const links = await b.Evaluate(session, Links);
        Check(links.includes(`/play/#watch=${other}`) && links.includes(`/play/#race=${other}`), 'Watch and Race links');
        Check(links.includes(`/players/${otherName}`), 'the player\'s name leads to their page');
        Check(await b.Evaluate(session, 'document.querySelectorAll("script").length === 0'), 'no script on the page');
        await b.Screenshot(session, path.join(work, 'run-page.png'));

        await b.Evaluate(session, `(() => {
            document.querySelector("form.vs input").value = "${record}";
            document.querySelector("form.vs").submit();
        })()`);
        await b.WaitFor(session, `location.search === "?vs=${record}" && document.readyState === "complete"`, 20000, 'the comparison');
        const keys = await b.Evaluate(session, Texts('svg.chart .key text'));
        Check(keys.includes(`run ${record}`), 'the form asks for the comparison and the run asked for is drawn');

        await b.Navigate(session, `${server.url}/players/${otherName}`);
        const player = await b.Evaluate(session, 'document.body.innerText');
        Check(/1 attempts, 1 won/.test(player), 'the player\'s attempts and wins');
        Check(await b.Evaluate(session, '!!document.getElementById("sum-of-best") && !!document.getElementById("can-save")'),
              'the sum of best segments and the time that can be saved');
        Check((await b.Evaluate(session, Charts)).length === 2, 'best time and rank against date');
        await b.Screenshot(session, path.join(work, 'player-page.png'));
        await b.Evaluate(session, `document.querySelector('table.runs a[href="/runs/${other}"]').click()`);
        await b.WaitFor(session, `location.pathname === "/runs/${other}" && document.readyState === "complete"`, 20000, 'the run');
        Check(true, 'a run of the player\'s list opens its page');

        await b.Navigate(session, `${server.url}/board/all/history`);
        const holders = await b.Evaluate(session, Texts('table.holders tbody tr'));
        Check(holders.length >= 1 && holders[0].includes('holds it'), 'the record\'s holders, the one holding it first');
        await b.Screenshot(session, path.join(work, 'record-history.png'));

        await b.Navigate(session, `${server.url}/board/all`);
        const boardLinks = await b.Evaluate(session, Links);
        Check(boardLinks.includes(`/runs/${record}`) && boardLinks.includes(`/players/${top.name}`),
              'the board leads to each run\'s and player\'s page');
        const missing = await fetch(`${server.url}/runs/999999`);
        Check(missing.status === 404 && (await missing.text()).includes('There is no run'), 'a run that is not there is a 404 page');
        Check(session.errors.length === 0, `no page errors (${session.errors.join('; ')})`);
    } finally {
        await session.close();
        await server.stop();
    }
    console.log('figures pages: all checks passed');
}

Main().catch((e) => {
    console.error(e.stack || String(e));
    process.exit(1);
});
