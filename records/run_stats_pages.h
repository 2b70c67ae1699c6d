// The figures' pages, readable without JavaScript, their charts drawn here as SVG: a run's page
// against the record and the player's best (or any run named), a player's page with their bests,
// runs and progress, and a board's record through time. Every text from a player is escaped.
#pragma once
#include <string>
#include <vector>

#include "replay/run_stats.h"
#include "run_stats_store.h"
#include "storage.h"

// A run and its figures, when it has them.
struct FiguredRun {
    RunRecord run;
    bool hasStats;
    RunStats stats;
};

// What a run's page shows: the run, the board's record and the player's best to measure it by
// (either may be missing, or be the run itself), and the run asked for with ?vs=.
struct RunPageView {
    const FiguredRun* run;
    const FiguredRun* record;  // null: the board has none
    const FiguredRun* best;    // null: the player has none
    const FiguredRun* vs;      // null: none asked for, or none of that number
    std::string vsProblem;     // why the run asked for is not drawn; empty when it is or none was asked
    long long rank;            // the run's place on the all-time board, 0 for none
};

// A board row of the player's, with the board's name.
struct PlayerBest {
    int board;
    std::string period;
    BoardRow row;
};

// A point of the player's progress: a new best time on the all-time board and its rank then.
struct ProgressPoint {
    long long atMs;
    int timeMs;
    long long rank;  // 0: unknown
};

// A player's page lists this many runs a page, and the newest this many of their new bests.
enum { PlayerPageRows = 100, PlayerProgressRows = 20 };

// What a player's page shows.
struct PlayerPageView {
    std::string name;
    std::vector<PlayerBest> bests;
    std::vector<PlayerRunRow> runs;  // newest first
    std::vector<ProgressPoint> progress;
    long long attempts, wins;
    long long nowMs;
    int page;  // of the runs' table, 1-based
};

// A board's record through time.
struct HistoryPageView {
    int board;
    std::string period;
    std::vector<RecordStep> steps;
    long long nowMs;
};

// The sum of a player's best segments (the best time between each 100 kills and the next over
// all their runs, added up, and the best run's own stretch after its last split) and what their
// best run could still save: false when no run of theirs has the splits for it.
bool SumOfBest(const std::vector<PlayerRunRow>& runs, const PlayerRunRow& best, int* sumMs, int* saveMs);
// The player's new bests on the all-time board, oldest first: each ranked run faster than all
// before it.
std::vector<const PlayerRunRow*> PersonalBests(const std::vector<PlayerRunRow>& runs);

// The pages.
std::string RunPageHtml(const RunPageView& view);
std::string PlayerPageHtml(const PlayerPageView& view);
std::string HistoryPageHtml(const HistoryPageView& view);
// A page for a name or number there is nothing at (served with 404).
std::string NotFoundPageHtml(const std::string& what);
