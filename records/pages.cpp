/*
 * Builds the board pages as HTML strings on the server, and holds the fixed page and script that
 * moderators use. BoardPageHtml puts a board page together in order: PageHead opens the document,
 * then come the navigation, the featured part, the table of rows, the paging links and the fair
 * rules, and it closes the document itself. Names, periods and titles pass through HtmlEscape at
 * the point where they enter the markup. The moderators' page carries no data: its script fetches
 * the lists as JSON and builds the tables in the browser.
 */
#include "pages.h"

#include <cstdio>
#include <ctime>

#include "boards.h"
#include "measures.h"

// Indexed by board kind, so the order has to match the enum's. A kind added without a title would
// leave a null pointer here, which Navigation would then append to a string.
static const char* const BoardTitles[BoardKindCount] = {"All time", "This month", "Today", "Daily run", "Bot runs"};

// Goes through the text once, so the ampersands it adds are not escaped again: a<b becomes a&lt;b.
// Text that is already escaped would be escaped twice, so callers pass it raw. Both kinds of quote
// are replaced, which lets the result stand inside a quoted attribute as well as between tags.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Minutes are not split into hours: 83456 ms gives 1:23.456 and 3725000 ms gives 62:05.000.
// Expects a time of 0 or more, as a negative one would put signs inside the fields. The script's
// runTime gives the same form in the browser, so the two should change together.
std::string RunTimeText(int timeMs) {
    char text[32];
    snprintf(text, sizeof text, "%d:%02d.%03d", timeMs / 60000, timeMs / 1000 % 60, timeMs % 1000);
    return text;
}

static std::string FormatUtc(long long utcMs, const char* format) {
    // Whole-number division drops the milliseconds, so 1500 is shown as second 1.
    time_t seconds = (time_t)(utcMs / 1000);
    struct tm fields;
    // The _r form fills the caller's own struct; plain gmtime shares one static result, which
    // threads serving pages at once could overwrite for each other.
    gmtime_r(&seconds, &fields);
    // The result of a format has to fit in 39 characters: strftime leaves the buffer's contents
    // unspecified when it does not. The two formats used here need 20 for a four-digit year.
    char text[40];
    strftime(text, sizeof text, format, &fields);
    return text;
}

std::string UtcDateText(long long utcMs) { return FormatUtc(utcMs, "%Y-%m-%d %H:%M UTC"); }

// The Z is a literal in the format and holds true because gmtime_r gives UTC. At 0 this returns
// 1970-01-01T00:00:00Z.
std::string UtcIsoText(long long utcMs) { return FormatUtc(utcMs, "%Y-%m-%dT%H:%M:%SZ"); }

// PageHead joins this with +, not through printf, so its percent signs stay single, unlike those
// in FairRules.
static const char PageStyle[] =
    "body{font-family:sans-serif;max-width:48em;margin:1em auto;padding:0 1em;background:#15171a;color:#e8e4d8}"
    "a{color:#f0b84a}table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;text-align:left}"
    "tr:nth-child(even){background:#22252a}.n{text-align:right;font-variant-numeric:tabular-nums}"
    "nav a{margin-right:1em}nav a.here{font-weight:bold;color:#fff;text-decoration:none}"
    ".maps{display:flex;flex-wrap:wrap;gap:1em;padding:0;list-style:none}.maps li{width:14em}"
    ".maps img,.map img{image-rendering:pixelated;width:100%;height:auto}.featured{border:1px solid #f0b84a;padding:.5em}"
    ".rules{font-size:.9em;color:#b8b4a8}";

const char* BoardPageStyle() { return PageStyle; }

// Checks the range and gives an empty text outside it, whereas BoardPageHtml indexes the titles
// directly and relies on a valid board.
const char* BoardTitle(int board) { return board >= 0 && board < BoardKindCount ? BoardTitles[board] : ""; }

static std::string Navigation(int current) {
    std::string html = "<nav>";
    for (int board = 0; board < BoardKindCount; board++) {
        // The current board stays a link and is marked by its class alone. A number that matches
        // no board marks none.
        html += "<a href=\"/board/" + std::string(BoardName(board)) + "\"" + (board == current ? " class=\"here\"" : "") +
                ">" + BoardTitles[board] + "</a>";
    }
    return html + "<a href=\"/maps\">Maps</a></nav>\n";
}

// The name is written twice, in the link and as its text, and is escaped both times; the other
// values are numbers or texts made from numbers. The run's id in the Watch and Race links comes
// after a #, a part browsers do not send to the server, so the game page has to read it itself.
std::string BoardRowHtml(const BoardRow& row) {
    std::string run = std::to_string(row.runId);
    return "<tr><td class=\"n\">" + std::to_string(row.rank) + "</td><td><a href=\"/players/" + HtmlEscape(row.name) +
           "\">" + HtmlEscape(row.name) + "</a></td><td class=\"n\"><a href=\"/runs/" + run + "\">" +
           RunTimeText(row.timeMs) + "</a></td><td class=\"n\">" + std::to_string(row.kills) +
           "</td><td>" + UtcDateText(row.acceptedMs) + "</td><td><a href=\"/play/#watch=" + run + "\">Watch</a> " +
           "<a href=\"/play/#race=" + run + "\">Race</a></td></tr>\n";
}

static std::string Paging(const BoardPageView& view) {
    // The ampersand between the parameters is written as &amp; because the address stands inside
    // an HTML attribute; the browser turns it back when the link is followed.
    std::string base = "/board/" + std::string(BoardName(view.board)) + "?period=" + HtmlEscape(view.period) + "&amp;page=";
    std::string html = "<p class=\"paging\">";
    // Pages count from 1, so the first has no Previous link. Whether there is a next one is for
    // the caller to find out and pass in hasNext; the last page then ends at its number.
    if (view.page > 1) html += "<a rel=\"prev\" href=\"" + base + std::to_string(view.page - 1) + "\">Previous</a> ";
    html += "Page " + std::to_string(view.page);
    if (view.hasNext) html += " <a rel=\"next\" href=\"" + base + std::to_string(view.page + 1) + "\">Next</a>";
    return html + "</p>\n";
}

// This is a printf format with a single %s, filled by FairRulesHtml with the measures' sentence. A
// literal percent sign therefore has to be doubled, as in 110%%, and a new placeholder needs a new
// argument there. The medal percentages are written out and have to follow MedalsFromAuthor.
static const char FairRules[] =
    "<section class=\"rules\"><h2>Fair rules</h2><ul>"
    "<li>Only runs this server has played again itself, frame for frame, and found valid and won are ranked, "
    "and only while no measure or moderator holds them back (below).</li>"
    "<li>Time and kills are the ones the server's replay gave, never a number the player sent.</li>"
    "<li>A run must start from the game's own seeding, be recorded on this server's game version and map, "
    "and be a replay of format version 2 or later.</li>"
    "<li>One row per player: their best ranked run. On equal times the earlier run ranks first.</li>"
    "<li>The daily run is seeded from the UTC date; the first game after such a start, with that day's seed, "
    "that arrives within the day (or the hour after it) is ranked on that day's daily board too.</li>"
    "<li>Months and days are counted in UTC, by the time the server accepted the run.</li>"
    "<li>Runs the game's own bot recorded say so in their file: they go on the Bot runs board only, "
    "under the name that sent them.</li>"
    "<li>While playing a run again the server measures its input against what hands do: %s "
    "A run past a limit is kept and verified, but held for review: it is on no board until a moderator "
    "has watched it and approved it. The measures pick runs to look at; they prove nothing by themselves.</li>"
    "<li>Players' maps: a map is published only by its author's won run on it, played again here and ranked; "
    "its time is the map's author time, and gold, silver and bronze are 110%%, 125%% and 150%% of it, rounded up "
    "to the second. A run with the bot's mark never publishes a map. Runs on a map are played on this server's "
    "own copy of it and ranked on its own boards.</li>"
    "<li>Moderators approve held runs, reject or hide a run with a reason (restore brings it back), and ban "
    "a name: all its runs leave the boards and it can send no more. Every action is kept in an audit "
    "trail with its reason, and nothing is deleted.</li>"
    "</ul></section>\n";

// Works in two steps: the limits are put into the measures' sentence, and that sentence into the
// rules. The numbers come from the constants that hold runs, so the page states the limits in
// force. The words "a quarter as far" and "at least a minute" are written out, however, and have
// to be kept in step with SnapNeighbourShare and SnapMinimumPlayMs.
std::string FairRulesHtml() {
    char measures[800];
    // The arguments follow the text's order and types: %.0f takes the double limits, %d the int
    // from ChangeWindowMs / 1000, which is 5. The current values read 40 times a second, 5
    // seconds, 24 pixels and 60 times a minute.
    snprintf(measures, sizeof measures,
             "keys and mouse buttons going down or up more than %.0f times a second over any %d seconds of play "
             "(people manage about 20 in short bursts; the bot 60 to 250); the pointer jumping %.0f pixels or "
             "more within one frame, the frames on either side moving it at most a quarter as far, more than "
             "%.0f times a minute over a run of at least a minute (a hand speeds the pointer up and slows it "
             "down over several frames; the bot jumps onto its target 300 to 480 times a minute).",
             FairLimits[MeasureInputChanges].limit, ChangeWindowMs / 1000, SnapMinimumPixels,
             FairLimits[MeasurePointerSnaps].limit);
    // Large enough for any sentence in measures: filling in %s adds at most that buffer's length,
    // and %% shrinks to one character. This needs FairRules to stay an array, since sizeof a
    // pointer would give only the pointer's size.
    char html[sizeof FairRules + sizeof measures];
    snprintf(html, sizeof html, FairRules, measures);
    return html;
}

// Leaves body open for the caller to fill and close. The title is escaped here, so it is passed in
// raw. The empty data: icon keeps browsers from asking the server for /favicon.ico.
std::string PageHead(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><link rel=\"icon\" href=\"data:,\">"
           "<title>Quorb Records: " + HtmlEscape(title) + "</title><style>" + PageStyle +
           "</style></head><body>\n<h1>Quorb Records</h1>\n";
}

std::string BoardPageHtml(const BoardPageView& view) {
    // The all-time and bot boards have no period to name; the others show it in brackets. The
    // title stays raw here because PageHead and the heading below each escape it for themselves.
    std::string title = std::string(BoardTitles[view.board]) + (view.board == BoardAll || view.board == BoardBots ? "" : " (" + view.period + ")");
    // The featured part goes in as ready HTML, so whoever builds it has to escape the texts inside
    // it.
    std::string html = PageHead(title) + Navigation(view.board) + view.featured + "<h2>" + HtmlEscape(title) + "</h2>\n";
    // An empty page shows a sentence instead of a bare table header; the paging and the rules
    // follow in either case, so a reader past the last page can still go back.
    if (view.rows.empty()) {
        html += "<p>No verified runs on this board yet.</p>\n";
    } else {
        html += "<table><thead><tr><th class=\"n\">Rank</th><th>Name</th><th class=\"n\">Time</th>"
                "<th class=\"n\">Kills</th><th>Date</th><th></th></tr></thead><tbody>\n";
        for (const BoardRow& row : view.rows) html += BoardRowHtml(row);
        html += "</tbody></table>\n";
    }
    return html + Paging(view) + FairRulesHtml() + "<p><a href=\"/play/\">Play Quorb</a></p></body></html>\n";
}

// ---- The moderators' page

static const char AdminHtml[] =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>Quorb Records: moderation</title><style>"
    "body{font-family:sans-serif;max-width:60em;margin:1em auto;padding:0 1em;background:#15171a;color:#e8e4d8}"
    "a{color:#f0b84a}table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;text-align:left;vertical-align:top}"
    "tr:nth-child(even){background:#22252a}.n{text-align:right;font-variant-numeric:tabular-nums}"
    "input{background:#22252a;color:#e8e4d8;border:1px solid #555;padding:.2em}button{margin:0 .2em}"
    ".reason{max-width:24em;overflow-wrap:anywhere}#status{min-height:1.2em;color:#f0b84a}"
    "</style></head><body>\n<h1>Quorb Records: moderation</h1>\n"
    "<form id=\"login\"><label>Moderators' token <input id=\"token\" type=\"password\" autocomplete=\"off\"></label> "
    "<label>Your name <input id=\"actor\" maxlength=\"64\"></label> <button type=\"submit\">Use</button></form>\n"
    "<p id=\"status\" role=\"status\"></p>\n"
    "<h2>Held for review</h2>\n<table id=\"held\"><thead><tr><th class=\"n\">Run</th><th>Name</th>"
    "<th class=\"n\">Time</th><th>Why it is held</th><th></th><th>Decision</th></tr></thead><tbody></tbody></table>\n"
    "<h2>Banned names</h2>\n<form id=\"ban\"><input id=\"ban-name\" placeholder=\"name\" maxlength=\"16\"> "
    "<input id=\"ban-reason\" placeholder=\"reason\" maxlength=\"500\"> <button type=\"submit\">Ban</button></form>\n"
    "<table id=\"bans\"><thead><tr><th>Name</th><th>Reason</th><th></th></tr></thead><tbody></tbody></table>\n"
    "<h2>Log</h2>\n<table id=\"log\"><thead><tr><th>Time (UTC)</th><th>Who</th><th>Action</th><th>On</th>"
    "<th>Standing</th><th>Reason</th></tr></thead><tbody></tbody></table>\n"
    "<p><a href=\"/board/all\">The boards</a></p>\n<script src=\"/admin/admin.js\"></script>\n</body></html>\n";

static const char AdminScript[] = R"js("use strict";
// Every text from the server is set with textContent: a name or reason is never markup here.
(function () {
  var token = sessionStorage.getItem("quorb-admin-token") || "";
  var actor = sessionStorage.getItem("quorb-admin-actor") || "";
  function $(id) { return document.getElementById(id); }
  function say(text) { $("status").textContent = text; }
  function cell(row, text, className) {
    var td = document.createElement("td");
    td.textContent = text;
    if (className) td.className = className;
    row.appendChild(td);
    return td;
  }
  function button(parent, text, action) {
    var b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.addEventListener("click", action);
    parent.appendChild(b);
    return b;
  }
  function runTime(ms) {
    var s = Math.floor(ms / 1000) % 60, m = Math.floor(ms / 60000);
    return m + ":" + (s < 10 ? "0" : "") + s + "." + ("00" + (ms % 1000)).slice(-3);
  }
  function api(method, path, body) {
    var options = { method: method, headers: { "Authorization": "Bearer " + token } };
    if (body) {
      options.headers["Content-Type"] = "application/json";
      options.body = JSON.stringify(body);
    }
    return fetch(path, options).then(function (r) {
      return r.json().then(function (j) {
        if (!r.ok) throw new Error(j.error || "HTTP " + r.status);
        return j;
      });
    });
  }
  function act(path, body, done) {
    body.actor = actor || "admin page";
    return api("POST", path, body).then(function (j) { say(j.message); if (done) done(); load(); },
                                        function (e) { say(e.message); load(); });
  }
  function heldRow(run) {
    var row = document.createElement("tr");
    row.dataset.run = run.id;
    cell(row, String(run.id), "n");
    cell(row, run.name);
    cell(row, runTime(run.time_ms), "n");
    cell(row, run.reason || "", "reason");
    var watch = document.createElement("a");
    watch.href = "/play/#watch=" + encodeURIComponent(run.id);
    watch.textContent = "Watch";
    cell(row, "").appendChild(watch);
    var decide = cell(row, "");
    var reason = document.createElement("input");
    reason.placeholder = "reason to reject";
    reason.maxLength = 500;
    button(decide, "Approve", function () { act("/api/admin/runs/" + run.id + "/approve", { standing: run.standing }); });
    decide.appendChild(reason);
    button(decide, "Reject", function () {
      if (!reason.value) { say("Say why the run is rejected."); return; }
      act("/api/admin/runs/" + run.id + "/reject", { standing: run.standing, reason: reason.value });
    });
    return row;
  }
  function banRow(ban) {
    var row = document.createElement("tr");
    cell(row, ban.name);
    cell(row, ban.reason, "reason");
    button(cell(row, ""), "Unban", function () { act("/api/admin/names/" + encodeURIComponent(ban.name) + "/unban", {}); });
    return row;
  }
  function logRow(entry) {
    var row = document.createElement("tr");
    cell(row, entry.time.replace("T", " ").replace("Z", ""));
    cell(row, entry.actor);
    cell(row, entry.action);
    cell(row, entry.target);
    cell(row, entry.before + " \u2192 " + entry.after);
    cell(row, entry.reason, "reason");
    return row;
  }
  function fill(id, items, make, empty) {
    var body = $(id).tBodies[0];
    body.textContent = "";
    items.forEach(function (item) { body.appendChild(make(item)); });
    if (!items.length) {
      var row = document.createElement("tr");
      cell(row, empty).colSpan = $(id).tHead.rows[0].cells.length;
      body.appendChild(row);
    }
  }
  function load() {
    if (!token) { say("Enter the moderators' token."); return; }
    Promise.all([api("GET", "/api/admin/runs?standing=held&limit=100"), api("GET", "/api/admin/bans"),
                 api("GET", "/api/admin/log?limit=50")]).then(function (answers) {
      fill("held", answers[0].runs, heldRow, "No runs are held.");
      fill("bans", answers[1].bans, banRow, "No names are banned.");
      fill("log", answers[2].log, logRow, "Nothing has been done yet.");
      document.body.dataset.loaded = "yes";
    }, function (e) { say(e.message); });
  }
  $("token").value = token;
  $("actor").value = actor;
  $("login").addEventListener("submit", function (event) {
    event.preventDefault();
    token = $("token").value;
    actor = $("actor").value;
    sessionStorage.setItem("quorb-admin-token", token);
    sessionStorage.setItem("quorb-admin-actor", actor);
    say("");
    load();
  });
  $("ban").addEventListener("submit", function (event) {
    event.preventDefault();
    var name = $("ban-name").value, reason = $("ban-reason").value;
    if (!name || !reason) { say("A ban needs a name and a reason."); return; }
    act("/api/admin/names/" + encodeURIComponent(name) + "/ban", { reason: reason }, function () {
      $("ban-name").value = "";
      $("ban-reason").value = "";
    });
  });
  load();
})();
)js";

// The page and its script are tied by element ids such as held, bans, log and status, so renaming
// one means changing both. The script's fill function also needs a header row and a tbody in each
// table: it empties the body, and takes the width of the "nothing here" row from the number of
// header cells.
const char* AdminPageHtml() { return AdminHtml; }

// The page loads this from /admin/admin.js, so it has to be served under that path for the tables
// to fill.
const char* AdminPageScript() { return AdminScript; }
