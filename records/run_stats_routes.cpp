/*
 * Answers the web requests for run figures: a run's figures as JSON, and HTML pages for a run, a
 * player and a board's history. Each handler checks the rate limit first, then its input, then
 * reads from storage into a view and hands that view to the page writer. The readers that return
 * int share one code: 1 for found, 0 for nothing there, -1 for a failed database. Handlers turn
 * these into 200, 404 and 503, testing for the negative first because -1 also counts as true.
 */
#include "run_stats_routes.h"

#include <cstdlib>
#include <memory>

#include "boards.h"
#include "pages.h"
#include "players.h"
#include "replay/run_stats_text.h"
#include "run_stats_pages.h"
#include "run_stats_store.h"

using httplib::Request;
using httplib::Response;

// A player's page reads this many of their newest runs (its table, progress and sums of best).
static const int PlayerPageRuns = 1000;

static const char DatabaseDown[] = "The database is not answering; try again later.";
// The board whose record and player's best a run is drawn against: the shipped map's all-time
// board (a map's own board takes its place once runs carry their map).
static const int RecordBoard = BoardAll;

static void SendPage(Response& res, int status, const std::string& html) {
    res.status = status;
    res.set_content(html, "text/html; charset=utf-8");
}

// The page flag picks the form of the answer, HTML for browsers or the JSON routes' error. Both
// carry a Retry-After of 5 seconds.
static void SendDatabaseDown(Response& res, bool page) {
    res.set_header("Retry-After", "5");
    if (page) return SendPage(res, 503, NotFoundPageHtml(DatabaseDown));
    SendError(res, 503, DatabaseDown, 5);
}

// Reads a run and its figures: 1, 0 none of that number, -1 the database failed.
static int ReadFigured(Storage* storage, long long runId, FiguredRun* out) {
    int found = FindRun(storage, runId, &out->run);
    if (found != 1) return found;
    int figures = ReadRunStats(storage, runId, &out->stats);
    // A run without figures still counts as found, so callers must look at hasStats before they
    // use stats.
    out->hasStats = figures == 1;
    return figures < 0 ? -1 : 1;
}

static void GetRunStats(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    long long runId = 0;
    std::unique_ptr<FiguredRun> run(new FiguredRun());
    // A number ReadRunId can't take is answered like a run that doesn't exist, without touching
    // storage.
    int found = ReadRunId(req, &runId) ? ReadFigured(context->storage, runId, run.get()) : 0;
    if (found < 0) return SendDatabaseDown(res, false);
    if (!found) return SendError(res, 404, "There is no run with that number.");
    if (!run->hasStats) return SendError(res, 404, "This run has no figures yet: only a verified run has them.");
    res.status = 200;
    // substr(1) drops the opening brace of the figures' JSON so that the id joins the same object:
    // for run 42, {"id":42, is followed by the first figure. This relies on that text starting
    // with its brace and holding at least one field.
    res.set_content("{\"id\":" + std::to_string(runId) + "," + RunStatsJson(run->stats).substr(1) + "\n", "application/json");
}

// The board's record and the player's best to set beside a run: -1 when the database failed.
static int ReadComparisons(Storage* storage, RunPageRuns* runs, RunPageView* view) {
    std::vector<BoardRow> top;
    if (!ReadBoard(storage, BoardName(RecordBoard), "all", 0, 1, &top)) return -1;
    if (!top.empty() && ReadFigured(storage, top[0].runId, &runs->record) < 0) return -1;
    if (!top.empty()) view->record = &runs->record;
    BoardRow best;
    // Needs runs->run already read, since the player's id comes from it.
    int mine = PlayerBoardRow(storage, BoardName(RecordBoard), "all", runs->run.run.playerId, &best);
    if (mine > 0 && ReadFigured(storage, best.runId, &runs->best) < 0) return -1;
    // The rank is kept only when the run shown is the one holding the player's row. If run 7 holds
    // it at rank 3, run 7's page gets 3 and the page of the player's run 9 gets 0.
    if (mine > 0) view->best = &runs->best, view->rank = best.runId == runs->run.run.id ? best.rank : 0;
    return mine < 0 ? -1 : 1;
}

// The run asked for with ?vs=: drawn when it has figures, else why not said on the page.
static int ReadVs(Storage* storage, const std::string& text, RunPageRuns* runs, RunPageView* view) {
    char* end = nullptr;
    // Eighteen digits always fit a long long, so strtoll can't overflow. Longer text is never
    // parsed and leaves end null, which the next test refuses, as it does trailing characters such
    // as 12x.
    long long other = text.size() <= 18 ? strtoll(text.c_str(), &end, 10) : 0;
    if (text.empty() || !end || *end || other <= 0) {
        // The text is cut to 40 characters but goes in as typed, so the page has to escape it.
        view->vsProblem = "There is no run " + text.substr(0, 40) + " to compare with.";
        return 1;
    }
    int found = ReadFigured(storage, other, &runs->vs);
    if (found < 0) return -1;
    if (!found) view->vsProblem = "There is no run " + std::to_string(other) + " to compare with.";
    else if (!runs->vs.hasStats) view->vsProblem = "Run " + std::to_string(other) + " has no figures to compare with yet.";
    else view->vs = &runs->vs;
    // A comparison that can't be drawn is no failure: the run's page is still shown, with
    // vsProblem saying why.
    return 1;
}

// The view points into runs, so runs must stay alive and unmoved until the page is written. A null
// vs means no comparison was asked for, while an empty one was asked for and gets a problem
// message.
int ReadRunPage(Storage* storage, long long runId, const std::string* vs, RunPageRuns* runs, RunPageView* view) {
    *view = RunPageView{&runs->run, nullptr, nullptr, nullptr, std::string(), 0};
    int found = ReadFigured(storage, runId, &runs->run);
    if (found > 0) found = ReadComparisons(storage, runs, view);
    if (found > 0 && vs) found = ReadVs(storage, *vs, runs, view);
    return found;
}

static void GetRunPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    long long runId = 0;
    std::unique_ptr<RunPageRuns> runs(new RunPageRuns());
    RunPageView view;
    std::string vs = req.get_param_value("vs");
    int found = ReadRunId(req, &runId) ? ReadRunPage(context->storage, runId, req.has_param("vs") ? &vs : nullptr,
                                                     runs.get(), &view)
                                       : 0;
    if (found < 0) return SendDatabaseDown(res, true);
    if (!found) return SendPage(res, 404, NotFoundPageHtml("There is no run with that number."));
    SendPage(res, 200, RunPageHtml(view));
}

// The player's row on each board's current period.
static bool ReadBests(Storage* storage, long long playerId, long long nowMs, std::vector<PlayerBest>* bests) {
    for (int board = 0; board < BoardKindCount; board++) {
        PlayerBest best = {board, BoardPeriod(board, nowMs), BoardRow()};
        int found = PlayerBoardRow(storage, BoardName(board), best.period, playerId, &best.row);
        if (found < 0) return false;
        // Boards where the player has no row are left out, so the list may be empty.
        if (found) bests->push_back(best);
    }
    return true;
}

// The player's new bests, with the place each had when it came.
static void TakeProgress(PlayerPageView* view) {
    // PersonalBests gives pointers to rows of view->runs, so the runs must be read before this and
    // not change during the loop. Only the runs read are weighed, at most the newest
    // PlayerPageRuns.
    for (const PlayerRunRow* best : PersonalBests(view->runs))
        view->progress.push_back(ProgressPoint{best->acceptedMs, best->timeMs, best->rankThen});
}

int ReadPlayerPage(Storage* storage, const std::string& name, long long nowMs, PlayerPageView* view) {
    PlayerRecord player;
    int found = ValidPlayerName(name) ? FindPlayer(storage, PlayerNameKey(name), &player) : 0;
    // A banned player is answered just like a name nobody has.
    if (found <= 0 || player.banned) return found < 0 ? -1 : 0;
    *view = PlayerPageView{player.name, {}, {}, {}, 0, 0, nowMs, 1};
    // The first read to fail stops the rest; the view may then be half filled, and -1 tells the
    // caller not to show it.
    bool read = ReadBests(storage, player.id, nowMs, &view->bests) &&
                ReadPlayerRuns(storage, player.id, PlayerPageRuns, &view->runs) &&
                CountPlayerRuns(storage, player.id, &view->attempts, &view->wins);
    TakeProgress(view);
    return read ? 1 : -1;
}

static void GetPlayerPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    PlayerPageView view;
    long long page = 1;
    // The highest page is 1000 / 100 = 10. The message below spells out that 10, so it must change
    // along with either constant.
    if (!QueryNumber(req, "page", 1, PlayerPageRuns / PlayerPageRows, 1, &page))
        return SendPage(res, 400, NotFoundPageHtml("page must be a whole number from 1 to 10."));
    int found = ReadPlayerPage(context->storage, req.matches[1], UtcNowMs(), &view);
    // Set after the read, because ReadPlayerPage resets the whole view with page 1.
    view.page = (int)page;
    if (found < 0) return SendDatabaseDown(res, true);
    if (!found) return SendPage(res, 404, NotFoundPageHtml("There is no player of that name."));
    SendPage(res, 200, PlayerPageHtml(view));
}

static void GetHistoryPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    // The time is taken once, so the default period, the example in the error message and the page
    // agree even when a period ends meanwhile.
    HistoryPageView view = {FindBoard(req.matches[1]), std::string(), {}, UtcNowMs()};
    if (view.board < 0) return SendPage(res, 404, NotFoundPageHtml("There is no such board."));
    view.period = req.has_param("period") ? req.get_param_value("period") : BoardPeriod(view.board, view.nowMs);
    if (!ValidBoardPeriod(view.board, view.period))
        return SendPage(res, 400, NotFoundPageHtml("The period must look like " + BoardPeriod(view.board, view.nowMs) + "."));
    if (!ReadRecordHistory(context->storage, view.board, view.period, &view.steps)) return SendDatabaseDown(res, true);
    SendPage(res, 200, HistoryPageHtml(view));
}

// The handlers keep only the pointer c, so the context must outlive the server.
void InstallStatsRoutes(httplib::Server* server, RecordsContext* c) {
    server->Get("/api/runs/(\\d+)/stats",
                [c](const Request& req, Response& res) { Guarded(res, [&] { GetRunStats(c, req, res); }); });
    server->Get("/runs/(\\d+)", [c](const Request& req, Response& res) { Guarded(res, [&] { GetRunPage(c, req, res); }); });
    server->Get("/players/([^/]+)",
                [c](const Request& req, Response& res) { Guarded(res, [&] { GetPlayerPage(c, req, res); }); });
    server->Get("/board/([a-z]+)/history",
                [c](const Request& req, Response& res) { Guarded(res, [&] { GetHistoryPage(c, req, res); }); });
}
