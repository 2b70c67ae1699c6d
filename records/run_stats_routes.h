// The figures' routes: a run's figures as JSON, and the run's, the player's and the record's
// history pages, each read from the database as it stands (no server keeps a copy).
#pragma once
#include "routes.h"

// Installs GET /api/runs/{id}/stats, /runs/{id}, /players/{name} and /board/{board}/history.
void InstallStatsRoutes(httplib::Server* server, RecordsContext* context);
