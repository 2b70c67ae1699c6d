// The HTTP API, the board pages, the game page under /play/, health and metrics, on
// cpp-httplib's server. Every answer is counted; every refusal is {"error": "..."}.
#pragma once
#include <string>

#include <httplib.h>

#include "metrics.h"
#include "options.h"
#include "queue.h"
#include "rate_limit.h"
#include "storage.h"
#include "submissions.h"

enum { MaxReplayBodyBytes = 2 * 1024 * 1024 };

// What the handlers share.
struct RecordsContext {
    Storage* storage;
    Metrics* metrics;
    VerifyQueue* queue;
    GameFacts facts;
    RecordsOptions options;
    RateLimiter submitsByAddress, submitsByName, readsByAddress, adminByAddress;
    std::string adminTokenHash;  // SHA-256 of the moderators' token; empty: no admin API
};

// Sets the limits on requests and connections: sizes, timeouts, keep-alive, threads.
void ApplyServerLimits(httplib::Server* server, const RecordsOptions& options);
// Widens the bound socket's queue of connections not yet accepted (the library's is 5 deep).
void WidenListenBacklog(int port);
// Installs every route and the handlers for errors and exceptions.
void InstallRoutes(httplib::Server* server, RecordsContext* context);
// The route pattern a path is counted under in the metrics ("/api/runs/{id}").
std::string RouteOf(const std::string& method, const std::string& path);
