/*
 * Builds the run, player, record history and not-found pages as whole HTML strings, from views the
 * caller has already filled; nothing here touches the database. Each page begins with PageOpen and
 * ends with PageClose, with tables and SVG charts between. The run page makes its list of compared
 * runs once and hands it to each chart and table, which keeps colours and columns in step.
 * Sections with nothing to tell return an empty string or a short sentence, so the page functions
 * can simply join them.
 */
#include "run_stats_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "boards.h"
#include "pages.h"
#include "replay/format.h"
#include "replay/run_stats_text.h"
#include "svg_charts.h"

// One colour per role: a compared run keeps its colour from chart to chart down the page.
static const char ThisColour[] = "#f0b84a", RecordColour[] = "#c678dd", BestColour[] = "#58a6ff", VsColour[] = "#e8e4d8";
static const char FiguresStyle[] =
    ".chart{width:100%;height:auto;background:#1b1e22;margin:.4em 0}.ahead{color:#3fb950}.behind{color:#f85149}"
    "td.n span{font-size:.85em;margin-left:.4em}h3{margin-bottom:.2em}form.vs input{width:6em}";

// Takes the title as plain text and escapes it for both the title element and the heading, so
// callers must not escape it first. The body is left open for PageClose. The empty data: icon
// keeps browsers from asking the server for a favicon.
static std::string PageOpen(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><link rel=\"icon\" href=\"data:,\">"
           "<title>Quorb Records: " +
           HtmlEscape(title) + "</title><style>" + BoardPageStyle() + FiguresStyle + "</style></head><body>\n" +
           "<h1><a href=\"/board/all\">Quorb Records</a></h1>\n<h2>" + HtmlEscape(title) + "</h2>\n";
}

static const char PageClose[] = "<p><a href=\"/board/all\">The boards</a> <a href=\"/play/\">Play Quorb</a></p></body></html>\n";

// The message is plain text too; it is escaped here.
std::string NotFoundPageHtml(const std::string& what) {
    return PageOpen("Not found") + "<p>" + HtmlEscape(what) + "</p>\n" + PageClose;
}

static std::string RunLink(long long id) { return "/runs/" + std::to_string(id); }
// The name comes back already escaped for an attribute, and escaping the link again would spoil
// it.
static std::string PlayerLink(const std::string& name) { return "/players/" + HtmlEscape(name); }

// Whatever is neither won nor lost reads as left.
static const char* OutcomeText(int outcome) { return outcome == ReplayWon ? "won" : outcome == ReplayLost ? "lost" : "left"; }

// A difference beside a figure, green when it is the better side.
static std::string Difference(long long difference, bool tenths, bool lowerIsBetter) {
    // Zero is neither better nor worse, so it gets no colour. Otherwise the sign and lowerIsBetter
    // decide: -12 is green for a time and red for kills.
    if (difference == 0) return "<span>&plusmn;0</span>";
    bool better = lowerIsBetter ? difference < 0 : difference > 0;
    return std::string("<span class=\"") + (better ? "ahead" : "behind") + "\">" + SignedFigure(difference, tenths) + "</span>";
}

// Dates along an axis: by the day, or by the minute when the span is under three days.
static int DateUnit(long long fromMs, long long toMs) { return toMs - fromMs < 3 * 86400000LL ? ChartDateTime : ChartDate; }

// ---- A run's page

// The runs a chart compares, each with its colour and name.
struct Compared {
    // Borrowed from the page's view, which must outlive the list. The pointer also serves to
    // recognise the run asked for, by comparing it with v.vs.
    const FiguredRun* run;
    const char* colour;
    // Plain text; the tables escape it as they write their headings.
    std::string label;
};

// The order here is the order of the table columns: record, player's best, run asked for. Runs
// without figures are left out, so users of the list may read stats without checking.
static std::vector<Compared> Comparisons(const RunPageView& v) {
    std::vector<Compared> list;
    if (v.record && v.record->hasStats && v.record->run.id != v.run->run.id)
        list.push_back({v.record, RecordColour, "record (" + v.record->run.name + ")"});
    // When the player's best is itself the record, it is listed once, as the record.
    if (v.best && v.best->hasStats && v.best->run.id != v.run->run.id && (!v.record || v.best->run.id != v.record->run.id))
        list.push_back({v.best, BestColour, v.run->run.name + "'s best"});
    // Not checked against the two above: the health and accuracy charts draw only this run beside
    // the page's own, and so need an entry for it.
    if (v.vs && v.vs->hasStats) list.push_back({v.vs, VsColour, "run " + std::to_string(v.vs->run.id)});
    return list;
}

// A figure of each second as a chart's line, from the start to the end.
template <class Pick>
static ChartLine SecondsLine(const RunStats& s, const char* colour, const std::string& label, bool dashed, Pick pick,
                             double atStart) {
    // The line opens at time 0 with atStart, since the stored seconds begin only after the first
    // one: kills start from 0, health from 100.
    ChartLine line = {{0}, {atStart}, colour, label, false, dashed};
    // Entry k is the state at the end of second k + 1, hence the shift.
    for (int k = 0; k < s.secondCount; k++) line.xs.push_back(k + 1), line.ys.push_back(pick(s.seconds[k]));
    // The last point stands at the exact run time, not at a whole second: a run of 61,400 ms ends
    // at 61.4.
    line.xs.push_back(s.runTimeMs / 1000.0), line.ys.push_back(pick(s.end));
    return line;
}

// Draws one figure of this run against time, with all the compared runs or, when withOthers is
// false, only the one asked for. The frame is taken by value, so its xMax can be set here; the
// height stays as the caller gave it.
template <class Pick>
static std::string SecondsChart(const RunPageView& v, const std::vector<Compared>& others, ChartFrame frame, Pick pick,
                                double atStart, bool withOthers) {
    const RunStats& s = v.run->stats;
    frame.xMax = s.runTimeMs / 1000.0;
    std::vector<ChartLine> lines;
    for (const Compared& c : others) {
        // Skipped before the axis is widened, so a run that is not drawn does not stretch the
        // chart either.
        if (!withOthers && c.run != v.vs) continue;
        // The longest drawn run sets the width, so that no line is cut off.
        frame.xMax = std::max(frame.xMax, c.run->stats.runTimeMs / 1000.0);
        lines.push_back(SecondsLine(c.run->stats, c.colour, c.label, c.run == v.vs, pick, atStart));
    }
    lines.push_back(SecondsLine(s, ThisColour, "this run", false, pick, atStart));
    return LineChartSvg(frame, lines);
}

// Draws one line per compared run: how far this run was ahead or behind at each split. The frame
// starts with a small range and grows with the data.
static std::string SplitChart(const RunPageView& v, const std::vector<Compared>& others) {
    const RunStats& s = v.run->stats;
    ChartFrame frame = {"Splits against the others (seconds; below zero is ahead)", "splits", 0, 100, -1, 1,
                        ChartCount, ChartDelta};
    std::vector<ChartLine> lines;
    for (const Compared& c : others) {
        ChartLine line = {{0}, {0}, c.colour, "against " + c.label, false, c.run == v.vs};
        // Only splits that both runs reached can be compared; the line stops where the shorter
        // list ends.
        for (int k = 0; k < s.splitCount && k < c.run->stats.splitCount; k++) {
            // This run minus the other, in seconds: 65,000 ms against 66,500 ms gives -1.5, which
            // is ahead.
            double difference = (s.splitMs[k] - c.run->stats.splitMs[k]) / 1000.0;
            line.xs.push_back((k + 1) * RunStatsSplitKills), line.ys.push_back(difference);
            frame.xMax = std::max(frame.xMax, (double)(k + 1) * RunStatsSplitKills);
            // Starting from 1, the range keeps some height even when the runs are level at every
            // split.
            frame.yMax = std::max(frame.yMax, std::abs(difference));
        }
        // Each line starts with the point (0, 0), so a single point means no split in common.
        if (line.xs.size() > 1) lines.push_back(line);
    }
    if (lines.empty()) return "<p>No split to compare yet: a split is taken at every 100 kills.</p>\n";
    // The same reach below as above puts the zero line in the middle.
    frame.yMin = -frame.yMax;
    return DifferenceChartSvg(frame, lines);
}

static std::string Whole(long long value) { return std::to_string(value); }
// SignedFigure marks a positive value with a plus, which a plain figure does not want, so that
// first character is cut: 57 is shown as 5.7.
static std::string TenthsText(long long value) { return SignedFigure(value, true).substr(value > 0 ? 1 : 0); }
// FigureRow knows a time row by this function's address, so time rows must pass TimeText itself
// and not a wrapper around it.
static std::string TimeText(long long ms) { return RunTimeText((int)ms); }

// One figure's row: this run's, then each compared run's with this run's difference from it.
// Times are told as they are and their differences in seconds and tenths.
template <class Pick>
static std::string FigureRow(const char* name, const RunPageView& v, const std::vector<Compared>& others, Pick pick,
                             bool tenths, bool lowerIsBetter, std::string (*show)(long long)) {
    long long mine = pick(v.run->stats);
    bool time = show == TimeText;
    std::string row = std::string("<tr><td>") + name + "</td><td class=\"n\">" + show(mine) + "</td>";
    for (const Compared& c : others) {
        // Times are held in milliseconds, so dividing by 100 gives tenths of a second: 61,250
        // against 62,000 is -750, cut to -7 and shown as -0.7. A gap under 100 ms comes out as
        // zero. Other figures are subtracted in their own unit.
        long long theirs = pick(c.run->stats), difference = time ? (mine - theirs) / 100 : mine - theirs;
        row += "<td class=\"n\">" + show(theirs) + Difference(difference, tenths || time, lowerIsBetter) + "</td>";
    }
    return row + "</tr>\n";
}

// Each row walks the same list as the heading, so the cells fall under the right run.
static std::string FiguresTable(const RunPageView& v, const std::vector<Compared>& others) {
    std::string html = "<table class=\"figures\"><thead><tr><th></th><th class=\"n\">This run</th>";
    for (const Compared& c : others) html += "<th class=\"n\">" + HtmlEscape(c.label) + "</th>";
    html += "</tr></thead><tbody>\n";
    // The two flags in each call are tenths and lowerIsBetter, in that order; swapping them
    // compiles and quietly gives wrong figures or colours.
    html += FigureRow("Time", v, others, [](const RunStats& s) { return (long long)s.runTimeMs; }, false, true, TimeText);
    html += FigureRow("Kills", v, others, [](const RunStats& s) { return (long long)s.end.kills; }, false, false, Whole);
    html += FigureRow("Zombies standing", v, others, [](const RunStats& s) { return (long long)StandingAt(s, s.end); },
                      false, true, Whole);
    html += FigureRow("Shots fired", v, others, [](const RunStats& s) { return (long long)s.end.shots; }, false, true, Whole);
    html += FigureRow("Hits", v, others, [](const RunStats& s) { return (long long)s.end.hits; }, false, false, Whole);
    // A per mille value is a percentage in tenths, which is why it can go through TenthsText: 873
    // reads as 87.3.
    html += FigureRow("Accuracy %", v, others, [](const RunStats& s) { return (long long)AccuracyPermille(s.end); }, true,
                      false, TenthsText);
    html += FigureRow("Health at the end", v, others, [](const RunStats& s) { return (long long)s.end.health; }, false,
                      false, Whole);
    // Damage is already counted in tenths, so it needs no conversion.
    html += FigureRow("Damage taken", v, others, [](const RunStats& s) { return (long long)s.end.damageTenths; }, true,
                      true, TenthsText);
    html += FigureRow("Distance walked (px)", v, others, [](const RunStats& s) { return (long long)s.end.distance; },
                      false, true, Whole);
    html += FigureRow("Walls carved", v, others, [](const RunStats& s) { return (long long)s.end.walls; }, false, true, Whole);
    html += FigureRow("Longest without a kill", v, others,
                      [](const RunStats& s) { return (long long)(s.quietToMs - s.quietFromMs); }, false, true, TimeText);
    return html + "</tbody></table>\n";
}

// Here the compared runs' columns hold only differences, not their own times; the rows follow this
// run's splits.
static std::string SplitsTable(const RunPageView& v, const std::vector<Compared>& others) {
    const RunStats& s = v.run->stats;
    if (s.splitCount == 0) return std::string();
    std::string html = "<h3>Splits</h3><table class=\"splits\"><thead><tr><th class=\"n\">Kills</th><th class=\"n\">This run</th>";
    for (const Compared& c : others) html += "<th class=\"n\">against " + HtmlEscape(c.label) + "</th>";
    html += "</tr></thead><tbody>\n";
    for (int k = 0; k < s.splitCount; k++) {
        html += "<tr><td class=\"n\">" + std::to_string((k + 1) * RunStatsSplitKills) + "</td><td class=\"n\">" +
                RunTimeText(s.splitMs[k]) + "</td>";
        // A compared run with fewer splits gets a dash, which keeps the row's cells under their
        // headings and avoids reading past its count.
        for (const Compared& c : others)
            html += "<td class=\"n\">" +
                    (k < c.run->stats.splitCount ? Difference((s.splitMs[k] - c.run->stats.splitMs[k]) / 100, true, true)
                                                 : std::string("&ndash;")) +
                    "</td>";
        html += "</tr>\n";
    }
    return html + "</tbody></table>\n";
}

// Tells the longest stretch without a kill first, then the places where damage was taken.
static std::string HurtList(const RunStats& s) {
    std::string html = "<p>Longest without a kill: " + RunTimeText(s.quietToMs - s.quietFromMs) + ", from " +
                       RunTimeText(s.quietFromMs) + " to " + RunTimeText(s.quietToMs) + ".";
    if (s.hurtCount == 0) return html + " Never hurt.</p>\n";
    html += " Hurt most:";
    // The places keep the order in which the figures hold them. Semicolons part them because the
    // coordinates already contain a comma.
    for (int k = 0; k < s.hurtCount; k++)
        html += std::string(k ? ";" : "") + " " + TenthsText(s.hurt[k].damageTenths) + " damage around (" +
                std::to_string(s.hurt[k].x) + ", " + std::to_string(s.hurt[k].y) + ")";
    return html + ".</p>\n";
}

// Gives the run's result, its links and the comparison form. It reads only the run's record, so it
// also works for a run without figures.
static std::string RunHeader(const RunPageView& v) {
    const RunRecord& r = v.run->run;
    std::string id = std::to_string(r.id);
    std::string html = "<p><a href=\"" + PlayerLink(r.name) + "\">" + HtmlEscape(r.name) + "</a>, " + UtcDateText(r.acceptedMs) +
                       ": <strong>" + (r.state == "valid" ? std::string(OutcomeText(r.outcome)) + " in " + RunTimeText(r.timeMs) + ", " +
                                                             std::to_string(r.kills) + " killed"
                                                           : HtmlEscape(r.state)) +
                       "</strong>";
    // Zero or less means the run has no rank, and the phrase is dropped.
    if (v.rank > 0) html += ", rank " + std::to_string(v.rank) + " of all time";
    // The run number after # stays in the browser and is not sent to the server; the game page has
    // to read it there.
    html += ".</p>\n<p><a href=\"/play/#watch=" + id + "\">Watch</a> <a href=\"/play/#race=" + id + "\">Race</a> " +
            "<a href=\"/api/runs/" + id + "/replay\">Replay file</a> <a href=\"/api/runs/" + id +
            "/stats\">Figures as JSON</a> <a href=\"/board/all/history\">The record's history</a></p>\n";
    // A plain GET form back to this same page, adding ?vs= to the address, so a comparison can be
    // bookmarked and needs no script. The field is filled with the run now compared.
    return html + "<form class=\"vs\" method=\"get\" action=\"" + RunLink(r.id) +
           "\"><label>Compare with run <input name=\"vs\" inputmode=\"numeric\" value=\"" +
           (v.vs ? std::to_string(v.vs->run.id) : std::string()) + "\"></label> <button type=\"submit\">Compare</button></form>\n";
}

static std::string CompareNotes(const RunPageView& v) {
    std::string html;
    if (!v.vsProblem.empty()) html += "<p class=\"behind\">" + HtmlEscape(v.vsProblem) + "</p>\n";
    // A run that is the record gets only this note, even when it is also the player's best.
    if (v.record && v.record->run.id == v.run->run.id) html += "<p>This run is the record.</p>\n";
    else if (v.best && v.best->run.id == v.run->run.id) html += "<p>This run is " + HtmlEscape(v.run->run.name) + "'s best.</p>\n";
    return html;
}

std::string RunPageHtml(const RunPageView& v) {
    std::string html = PageOpen("Run " + std::to_string(v.run->run.id)) + RunHeader(v) + CompareNotes(v);
    // Everything below reads the run's stats, so a run without them must stop here.
    if (!v.run->hasStats) return html + "<p>This run's figures are not made yet: only a verified run has them.</p>\n" + PageClose;
    std::vector<Compared> others = Comparisons(v);
    const RunStats& s = v.run->stats;
    // A count of zero would give the kills chart no height, so the axis reaches at least 1.
    double zombies = std::max(1, s.zombiesAtStart);
    html += "<h3>Kills</h3>" + SecondsChart(v, others, {"Kills against time", "kills", 0, 1, 0, zombies, ChartSeconds, ChartCount},
                                            [](const RunMoment& m) { return (double)m.kills; }, 0, true);
    html += "<h3>Splits</h3>" + SplitChart(v, others);
    // Health and accuracy leave out the record and the best; only the run asked for is drawn
    // beside this one.
    html += "<h3>Health</h3>" + SecondsChart(v, others, {"Health against time", "health", 0, 1, 0, 100, ChartSeconds, ChartCount},
                                             [](const RunMoment& m) { return (double)m.health; }, 100, false);
    html += "<h3>Accuracy</h3>" +
            SecondsChart(v, others, {"Accuracy against time", "accuracy", 0, 1, 0, 100, ChartSeconds, ChartPercent},
                         [](const RunMoment& m) { return AccuracyPermille(m) / 10.0; }, 0, false);
    return html + "<h3>Figures</h3>" + FiguresTable(v, others) + SplitsTable(v, others) + HurtList(s) + PageClose;
}

// ---- A player's page

std::vector<const PlayerRunRow*> PersonalBests(const std::vector<PlayerRunRow>& runs) {
    // Expects the runs newest first and walks them backwards, so they are met in the order they
    // were made. A ranked run is kept when it beats the last one kept: 90,000, 95,000, 88,000 ms
    // leaves 90,000 and 88,000. An equal time does not count, and the last entry is the fastest.
    // The pointers lead into runs, which must stay alive and unchanged while they are used.
    std::vector<const PlayerRunRow*> bests;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (it->standing == "ranked" && (bests.empty() || it->timeMs < bests.back()->timeMs)) bests.push_back(&*it);
    return bests;
}

// Adds up the fastest time for each stretch between splits over the valid runs. The best run must
// itself be among them: that gives every segment a real time and keeps the saving from going below
// zero. On false the outputs are left as they were.
bool SumOfBest(const std::vector<PlayerRunRow>& runs, const PlayerRunRow& best, int* sumMs, int* saveMs) {
    if (best.splits.empty()) return false;
    // Starts at the largest int, so the first time found for a segment replaces it.
    std::vector<int> segments(best.splits.size(), 0x7fffffff);
    for (const PlayerRunRow& run : runs) {
        if (run.state != "valid") continue;
        // Splits are counted from the start of the run, so a segment is a split less the one
        // before it. Splits beyond the best run's own are ignored.
        for (size_t k = 0; k < run.splits.size() && k < segments.size(); k++)
            segments[k] = std::min(segments[k], run.splits[k] - (k ? run.splits[k - 1] : 0));
    }
    // The tail after the last split is not a full stretch and is taken from the best run alone.
    // With best splits of 30,000 and 65,000, a time of 80,000 and another run's splits of 32,000
    // and 60,000, the segments are 30,000 and 28,000, the tail 15,000, the sum 73,000 and the
    // saving 7,000.
    long long sum = best.timeMs - best.splits.back();
    for (int segment : segments) sum += segment;
    *sumMs = (int)sum;
    *saveMs = best.timeMs - *sumMs;
    return true;
}

// These are places on the boards, given ready in the view; PersonalBests, which goes by time
// alone, plays no part here.
static std::string BestsTable(const PlayerPageView& v) {
    if (v.bests.empty()) return "<p>No run of " + HtmlEscape(v.name) + "'s is on a board now.</p>\n";
    std::string html = "<table class=\"bests\"><thead><tr><th>Board</th><th class=\"n\">Rank</th><th class=\"n\">Time</th>"
                       "<th>Date</th><th></th></tr></thead><tbody>\n";
    for (const PlayerBest& b : v.bests) {
        std::string id = std::to_string(b.row.runId);
        // BoardName goes into the address and BoardTitle is what the reader sees.
        html += "<tr><td><a href=\"/board/" + std::string(BoardName(b.board)) + "?period=" + HtmlEscape(b.period) + "\">" +
                BoardTitle(b.board) + "</a></td><td class=\"n\">" + std::to_string(b.row.rank) + "</td><td class=\"n\"><a href=\"" +
                RunLink(b.row.runId) + "\">" + RunTimeText(b.row.timeMs) + "</a></td><td>" + UtcDateText(b.row.acceptedMs) +
                "</td><td><a href=\"/play/#watch=" + id + "\">Watch</a> <a href=\"/play/#race=" + id + "\">Race</a></td></tr>\n";
    }
    return html + "</tbody></table>\n";
}

// Expects the points oldest first: the first one starts the date axis, which runs on to the
// present.
static std::string ProgressCharts(const PlayerPageView& v) {
    if (v.progress.empty()) return std::string();
    ChartLine times = {{}, {}, ThisColour, "best time", true, false}, ranks = {{}, {}, BestColour, "rank then", true, false};
    int dates = DateUnit(v.progress.front().atMs, v.nowMs);
    ChartFrame timeFrame = {"Best time against date", "best-time", (double)v.progress.front().atMs, (double)v.nowMs, 0, 1,
                            dates, ChartRunTime};
    // Ranks are plotted as negative numbers, so that first place, at -1, lies above the rest.
    ChartFrame rankFrame = {"Rank against date", "rank", timeFrame.xMin, timeFrame.xMax, -5, -1, dates, ChartRank};
    // The worst rank sets the foot of the rank axis. For 6, (6 + 3) / 4 gives 2 places a step, so
    // the axis runs from -9 to -1 and each of its four steps falls on a whole place.
    long long worst = 1;
    for (const ProgressPoint& p : v.progress) {
        times.xs.push_back((double)p.atMs), times.ys.push_back(p.timeMs);
        // A point without a rank is left out of the rank line, yet still counts for the time line.
        if (p.rank > 0) ranks.xs.push_back((double)p.atMs), ranks.ys.push_back((double)-p.rank);
        timeFrame.yMax = std::max(timeFrame.yMax, (double)p.timeMs);
        worst = std::max(worst, p.rank);
    }
    // Whole places on the rank's four steps, the first place at the top.
    rankFrame.yMin = -1.0 - 4 * ((worst + 3) / 4);
    std::string html = "<h3>Progress</h3>" + LineChartSvg(timeFrame, {times}) + LineChartSvg(rankFrame, {ranks});
    html += "<table class=\"progress\"><thead><tr><th>Date</th><th class=\"n\">Best time</th><th class=\"n\">Rank then</th></tr>"
            "</thead><tbody>\n";
    // The charts show every point; the table stops after the newest PlayerProgressRows.
    int told = 0;
    for (auto it = v.progress.rbegin(); it != v.progress.rend() && told++ < PlayerProgressRows; ++it)
        html += "<tr><td>" + UtcDateText(it->atMs) + "</td><td class=\"n\">" + RunTimeText(it->timeMs) + "</td><td class=\"n\">" +
                (it->rank > 0 ? std::to_string(it->rank) : std::string("&ndash;")) + "</td></tr>\n";
    return html + "</tbody></table>\n";
}

static std::string SumOfBestText(const PlayerPageView& v) {
    std::vector<const PlayerRunRow*> bests = PersonalBests(v.runs);
    int sum = 0, save = 0;
    // The empty check must come first, since back() needs an element. That element points into
    // v.runs, so SumOfBest meets the best run again among the runs it goes through. The best must
    // be ranked, but segments may come from any valid run.
    if (bests.empty() || !SumOfBest(v.runs, *bests.back(), &sum, &save)) return std::string();
    return "<p>Sum of best segments (the best time for each stretch of 100 kills, added up): <strong id=\"sum-of-best\">" +
           RunTimeText(sum) + "</strong>. Time that can still be saved against the best run: <strong id=\"can-save\">" +
           RunTimeText(save) + "</strong>.</p>\n";
}

// The page's links to the other pages of the player's runs.
static std::string RunsPaging(const PlayerPageView& v, size_t pages) {
    // The name is already escaped by PlayerLink, and the rest is numbers, so the base can go
    // straight into the attributes.
    std::string base = PlayerLink(v.name) + "?page=", html = "<p class=\"paging\">";
    if (v.page > 1) html += "<a rel=\"prev\" href=\"" + base + std::to_string(v.page - 1) + "\">Newer</a> ";
    html += "Page " + std::to_string(v.page) + " of " + std::to_string(pages);
    if ((size_t)v.page < pages) html += " <a rel=\"next\" href=\"" + base + std::to_string(v.page + 1) + "\">Older</a>";
    return html + "</p>\n";
}

// Cuts one page out of the player's runs. The view must hold all of them, as the page count and
// the sum of best segments are worked out from the same list.
static std::string RunsTable(const PlayerPageView& v) {
    std::string html = "<h3>Runs, newest first</h3><table class=\"runs\"><thead><tr><th class=\"n\">Run</th><th>Outcome</th>"
                       "<th class=\"n\">Time</th><th class=\"n\">Kills</th><th>Standing</th><th>Date</th></tr></thead><tbody>\n";
    // Pages count from 1, so v.page must be at least 1. The page count rounds up: were a page 50
    // rows, 120 runs would make 3 pages, the third starting at index 100. A page past the end
    // gives a table without rows.
    size_t first = (size_t)(v.page - 1) * PlayerPageRows, pages = (v.runs.size() + PlayerPageRows - 1) / PlayerPageRows;
    for (size_t i = first; i < v.runs.size() && i < first + PlayerPageRows; i++) {
        const PlayerRunRow& r = v.runs[i];
        // An unverified run shows its state instead of an outcome, and leaves time and kills
        // blank.
        bool verified = r.state == "valid";
        html += "<tr><td class=\"n\"><a href=\"" + RunLink(r.id) + "\">" + std::to_string(r.id) + "</a></td><td>" +
                (verified ? OutcomeText(r.outcome) : HtmlEscape(r.state)) + "</td><td class=\"n\">" +
                (verified ? RunTimeText(r.timeMs) : "") + "</td><td class=\"n\">" + (verified ? std::to_string(r.kills) : "") +
                "</td><td>" + HtmlEscape(r.standing) + "</td><td>" + UtcDateText(r.acceptedMs) + "</td></tr>\n";
    }
    return html + "</tbody></table>\n" + (pages > 1 ? RunsPaging(v, pages) : std::string());
}

// The attempts and wins are the view's own totals, not counted from the rows below.
std::string PlayerPageHtml(const PlayerPageView& v) {
    std::string html = PageOpen(v.name);
    html += "<p><strong>" + std::to_string(v.attempts) + "</strong> attempts, <strong>" + std::to_string(v.wins) +
            "</strong> won.</p>\n";
    return html + "<h3>Bests</h3>" + BestsTable(v) + SumOfBestText(v) + ProgressCharts(v) + RunsTable(v) + PageClose;
}

// ---- A board's record through time

static std::string HeldFor(long long ms) {
    // Tells the two largest units and rounds down: 93,600,000 ms is 26 hours, shown as 1 d 2 h,
    // and 5,400,000 ms is 1 h 30 min.
    long long hours = ms / 3600000, days = hours / 24;
    char text[48];
    if (days > 0) snprintf(text, sizeof text, "%lld d %lld h", days, hours % 24);
    else if (hours > 0) snprintf(text, sizeof text, "%lld h %lld min", hours, ms / 60000 % 60);
    else snprintf(text, sizeof text, "%lld min", ms / 60000);
    return text;
}

std::string HistoryPageHtml(const HistoryPageView& v) {
    // The boards of all runs and of bots have no period to name; the others show theirs in
    // brackets.
    std::string title = std::string(BoardTitle(v.board)) + (v.board == BoardAll || v.board == BoardBots ? "" : " (" + v.period + ")") +
                        ": the record's history";
    std::string html = PageOpen(title);
    // Must come before the chart, whose frame reads the first step.
    if (v.steps.empty()) return html + "<p>No record on this board yet.</p>\n" + PageClose;
    ChartLine line = {{}, {}, ThisColour, "record", true, false};
    // The steps run oldest first, so the axis goes from the first record to now. Its height starts
    // at 1 and grows to the slowest record.
    ChartFrame frame = {"The record against date", "record", (double)v.steps.front().acceptedMs, (double)v.nowMs, 0, 1,
                        DateUnit(v.steps.front().acceptedMs, v.nowMs), ChartRunTime};
    for (const RecordStep& s : v.steps) {
        line.xs.push_back((double)s.acceptedMs), line.ys.push_back(s.timeMs);
        frame.yMax = std::max(frame.yMax, (double)s.timeMs);
    }
    html += LineChartSvg(frame, {line});
    html += "<table class=\"holders\"><thead><tr><th>Holder</th><th class=\"n\">Time</th><th>Taken</th><th class=\"n\">Held for</th>"
            "<th></th></tr></thead><tbody>\n";
    // Newest first, against the order of the list. The index is unsigned, so it is tested before
    // it is lowered and the loop ends cleanly after 0.
    for (size_t i = v.steps.size(); i-- > 0;) {
        const RecordStep& s = v.steps[i];
        // A record lasts until the next step is taken; the newest has none after it and is counted
        // up to now.
        long long until = i + 1 < v.steps.size() ? v.steps[i + 1].acceptedMs : v.nowMs;
        html += "<tr><td><a href=\"" + PlayerLink(s.name) + "\">" + HtmlEscape(s.name) + "</a></td><td class=\"n\"><a href=\"" +
                RunLink(s.runId) + "\">" + RunTimeText(s.timeMs) + "</a></td><td>" + UtcDateText(s.acceptedMs) +
                "</td><td class=\"n\">" + HeldFor(until - s.acceptedMs) + (i + 1 == v.steps.size() ? " (holds it)" : "") +
                "</td><td><a href=\"/play/#watch=" + std::to_string(s.runId) + "\">Watch</a></td></tr>\n";
    }
    return html + "</tbody></table>\n" + PageClose;
}
