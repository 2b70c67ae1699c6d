// The moderators' page in headless chromium against a real records server on loopback: the
// token asked for, the held runs listed with their reasons shown as text and their Watch links,
// approve, reject with a reason, a ban and its unban, the log, and a wrong token told.
// `make test-admin-page` runs it: node tests/records/admin_page.js --build DIR --media DIR --work DIR
'use strict';

const fs = require('fs');
const path = require('path');
const b = require('../web/browser.js');
const { StartRecords } = require('../web/board_scenarios.js');

const Token = 'a-token-for-the-page-check-0123456789';

function Argument(name) {
    const at = process.argv.indexOf(name);
    if (at < 0 || at + 1 >= process.argv.length) throw new Error(`usage: admin_page.js --build DIR --media DIR --work DIR (no ${name})`);
    return path.resolve(process.argv[at + 1]);
}

function Check(condition, what) {
    if (!condition) throw new Error(`failed: ${what}`);
    console.log(`  ok  ${what}`);
}

// The records server with a verifier stand-in that holds every run, and the moderators' token.
function StartModeratedRecords(build, media, work) {
    const standin = path.join(work, 'standin-held');
    fs.rmSync(standin, { force: true });
    fs.symlinkSync(path.join(build, 'records-standin-verifier'), standin);
    fs.writeFileSync(path.join(work, 'token'), `${Token}\n`);
    return StartRecords({ desktop: build, folder: media, site: work }, work, 0,
                        ['--verifier', standin, '--admin-token-file', path.join(work, 'token')]);
}

// Sends a fixture under a name and waits for its verdict; the run's number.
async function Send(url, name, file) {
    const sent = await fetch(`${url}/api/runs?name=${name}`, {
        method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: fs.readFileSync(file) });
    const { id } = await sent.json();
    for (const until = Date.now() + 120000; Date.now() < until;) {
        const run = await (await fetch(`${url}/api/runs/${id}`)).json();
        if (run.standing) return id;
        await b.Sleep(50);
    }
    throw new Error(`run ${id} was not verified in two minutes`);
}

async function Standing(url, id) {
    return (await (await fetch(`${url}/api/runs/${id}`)).json()).standing;
}

const Text = (selector) => `Array.from(document.querySelectorAll(${JSON.stringify(selector)})).map((e) => e.textContent)`;

async function Main() {
    const build = Argument('--build'), media = Argument('--media'), work = Argument('--work');
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(work, { recursive: true });
    const fixtures = path.join(build, 'records-fixtures');
    const server = await StartModeratedRecords(build, media, work);
    const session = await b.LaunchBrowser({ width: 1100, height: 800 });
    try {
        const ada = await Send(server.url, 'ada', path.join(fixtures, 'left-1.qreplay'));
        const bob = await Send(server.url, 'bob', path.join(fixtures, 'left-2.qreplay'));
        await b.Navigate(session, `${server.url}/admin`);
        Check((await b.Evaluate(session, 'document.getElementById("status").textContent')).includes('token'),
              'the page asks for the token first');
        await b.Evaluate(session, `(() => {
            document.getElementById("token").value = ${JSON.stringify(Token)};
            document.getElementById("actor").value = "Ann <mod>";
            document.querySelector("#login button").click();
        })()`);
        await b.WaitFor(session, 'document.body.dataset.loaded === "yes"', 120000, 'the lists');
        const reasons = await b.Evaluate(session, Text('#held tbody td.reason'));
        Check(reasons.length === 2, 'both held runs are listed');
        Check(reasons.every((r) => r.includes('<img src=x onerror=')), 'the reasons show their markup as text');
        Check(await b.Evaluate(session, '!document.querySelector("#held img") && !document.body.dataset.pwned'),
              'no markup of a reason became an element');
        const watch = await b.Evaluate(session, 'Array.from(document.querySelectorAll("#held a")).map((a) => a.getAttribute("href"))');
        Check(watch.includes(`/play/#watch=${ada}`) && watch.includes(`/play/#watch=${bob}`), 'each held run has its Watch link');
        await b.Screenshot(session, path.join(work, 'admin-held.png'));

        await b.Evaluate(session, `document.querySelector('#held tr[data-run="${ada}"] button').click()`);
        await b.WaitFor(session, 'document.getElementById("status").textContent.includes("held -> ranked")', 120000, 'approve');
        Check(await Standing(server.url, ada) === 'ranked', 'Approve ranks the run');
        await b.Evaluate(session, `(() => {
            const row = document.querySelector('#held tr[data-run="${bob}"]');
            row.querySelector('input').value = 'watched it: <b>a bot</b>';
            row.querySelectorAll('button')[1].click();
        })()`);
        await b.WaitFor(session, 'document.getElementById("status").textContent.includes("held -> rejected")', 120000, 'reject');
        const rejected = await (await fetch(`${server.url}/api/runs/${bob}`)).json();
        Check(rejected.standing === 'rejected' && rejected.reason === 'watched it: <b>a bot</b>', 'Reject keeps the reason as typed');
        await b.WaitFor(session, 'document.querySelectorAll("#held tbody td.reason").length === 0', 120000, 'the list emptied');

        await b.Evaluate(session, `(() => {
            document.getElementById("ban-name").value = "bob";
            document.getElementById("ban-reason").value = "<i>botting</i>";
            document.querySelector("#ban button").click();
        })()`);
        await b.WaitFor(session, `${Text('#bans tbody td')}.includes("<i>botting</i>")`, 120000, 'the ban listed');
        Check(await b.Evaluate(session, '!document.getElementById("ban-name").value && !document.getElementById("ban-reason").value'),
              'the ban form is emptied once the ban is done');
        const log = await b.Evaluate(session, Text('#log tbody tr'));
        Check(log.length === 3 && log[0].includes('ban') && log[0].includes('Ann <mod>'), 'the log shows who did what, newest first');
        await b.Screenshot(session, path.join(work, 'admin-decided.png'));
        await b.Evaluate(session, 'document.querySelector("#bans tbody button").click()');
        await b.WaitFor(session, 'document.getElementById("status").textContent.includes("banned -> allowed")', 120000, 'unban');

        Check(session.errors.length === 0, `no page errors (${session.errors.join('; ')})`);
        await b.Evaluate(session, `(() => {
            document.getElementById("token").value = "wrong";
            document.querySelector("#login button").click();
        })()`);
        await b.WaitFor(session, 'document.getElementById("status").textContent.includes("moderators\' token")', 120000, 'refusal');
        Check(true, 'a wrong token is told, and nothing changes');
        Check(await Standing(server.url, ada) === 'ranked', 'the approved run is still ranked');
    } finally {
        await session.close();
        await server.stop();
    }
    console.log('admin page: all checks passed');
}

Main().catch((e) => {
    console.error(e.stack || String(e));
    process.exit(1);
});
