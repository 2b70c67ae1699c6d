#include "pages.h"

#include <cstdio>
#include <ctime>

#include "boards.h"

static const char* const BoardTitles[BoardKindCount] = {"All time", "This month", "Today", "Daily run"};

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

std::string RunTimeText(int timeMs) {
    char text[32];
    snprintf(text, sizeof text, "%d:%02d.%03d", timeMs / 60000, timeMs / 1000 % 60, timeMs % 1000);
    return text;
}

static std::string FormatUtc(long long utcMs, const char* format) {
    time_t seconds = (time_t)(utcMs / 1000);
    struct tm fields;
    gmtime_r(&seconds, &fields);
    char text[40];
    strftime(text, sizeof text, format, &fields);
    return text;
}

std::string UtcDateText(long long utcMs) { return FormatUtc(utcMs, "%Y-%m-%d %H:%M UTC"); }

std::string UtcIsoText(long long utcMs) { return FormatUtc(utcMs, "%Y-%m-%dT%H:%M:%SZ"); }

static const char PageStyle[] =
    "body{font-family:sans-serif;max-width:48em;margin:1em auto;padding:0 1em;background:#15171a;color:#e8e4d8}"
    "a{color:#f0b84a}table{border-collapse:collapse;width:100%}th,td{padding:.3em .6em;text-align:left}"
    "tr:nth-child(even){background:#22252a}.n{text-align:right;font-variant-numeric:tabular-nums}"
    "nav a{margin-right:1em}nav a.here{font-weight:bold;color:#fff;text-decoration:none}"
    ".rules{font-size:.9em;color:#b8b4a8}";

static std::string Navigation(int current) {
    std::string html = "<nav>";
    for (int board = 0; board < BoardKindCount; board++) {
        html += "<a href=\"/board/" + std::string(BoardName(board)) + "\"" + (board == current ? " class=\"here\"" : "") +
                ">" + BoardTitles[board] + "</a>";
    }
    return html + "</nav>\n";
}

static std::string Row(const BoardRow& row) {
    std::string run = std::to_string(row.runId);
    return "<tr><td class=\"n\">" + std::to_string(row.rank) + "</td><td>" + HtmlEscape(row.name) +
           "</td><td class=\"n\">" + RunTimeText(row.timeMs) + "</td><td class=\"n\">" + std::to_string(row.kills) +
           "</td><td>" + UtcDateText(row.acceptedMs) + "</td><td><a href=\"/play/#watch=" + run + "\">Watch</a></td></tr>\n";
}

static std::string Paging(const BoardPageView& view) {
    std::string base = "/board/" + std::string(BoardName(view.board)) + "?period=" + HtmlEscape(view.period) + "&amp;page=";
    std::string html = "<p class=\"paging\">";
    if (view.page > 1) html += "<a rel=\"prev\" href=\"" + base + std::to_string(view.page - 1) + "\">Previous</a> ";
    html += "Page " + std::to_string(view.page);
    if (view.hasNext) html += " <a rel=\"next\" href=\"" + base + std::to_string(view.page + 1) + "\">Next</a>";
    return html + "</p>\n";
}

static const char FairRules[] =
    "<section class=\"rules\"><h2>Fair rules</h2><ul>"
    "<li>Only runs this server has played again itself, frame for frame, and found valid and won are ranked.</li>"
    "<li>Time and kills are the ones the server's replay gave, never a number the player sent.</li>"
    "<li>A run must start from the game's own seeding, be recorded on this server's game version and map, "
    "and be a replay of format version 2 or later.</li>"
    "<li>One row per player: their best run. On equal times the earlier run ranks first.</li>"
    "<li>The daily run is seeded from the UTC date; the first game after such a start, with that day's seed, "
    "that arrives within the day (or the hour after it) is ranked on that day's daily board too.</li>"
    "<li>Months and days are counted in UTC, by the time the server accepted the run.</li>"
    "</ul></section>\n";

std::string BoardPageHtml(const BoardPageView& view) {
    std::string title = std::string(BoardTitles[view.board]) + (view.board == BoardAll ? "" : " (" + view.period + ")");
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>Quorb Records: " + HtmlEscape(title) + "</title><style>" + PageStyle +
                       "</style></head><body>\n<h1>Quorb Records</h1>\n" + Navigation(view.board) +
                       "<h2>" + HtmlEscape(title) + "</h2>\n";
    if (view.rows.empty()) {
        html += "<p>No verified runs on this board yet.</p>\n";
    } else {
        html += "<table><thead><tr><th class=\"n\">Rank</th><th>Name</th><th class=\"n\">Time</th>"
                "<th class=\"n\">Kills</th><th>Date</th><th></th></tr></thead><tbody>\n";
        for (const BoardRow& row : view.rows) html += Row(row);
        html += "</tbody></table>\n";
    }
    return html + Paging(view) + FairRules + "<p><a href=\"/play/\">Play Quorb</a></p></body></html>\n";
}
