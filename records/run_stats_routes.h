// The figures' routes: a run's figures as JSON, and the run's, the player's and the record's
// history pages, each read from the database as it stands (no server keeps a copy).
#pragma once
#include <string>

#include "routes.h"
#include "run_stats_pages.h"

// The runs a run's page draws: a hundred kilobytes of figures each, kept off the stack.
struct RunPageRuns {
    FiguredRun run, record, best, vs;
};

// Reads what a run's page shows (`vs`: the text of ?vs=, null when none was asked): 1, 0 no
// run of that number, -1 the database failed.
int ReadRunPage(Storage* storage, long long runId, const std::string* vs, RunPageRuns* runs, RunPageView* view);
// Reads what a player's page shows: 1, 0 no player of that name (or a banned one), -1 failed.
int ReadPlayerPage(Storage* storage, const std::string& name, long long nowMs, PlayerPageView* view);

// Installs GET /api/runs/{id}/stats, /runs/{id}, /players/{name} and /board/{board}/history.
void InstallStatsRoutes(httplib::Server* server, RecordsContext* context);
