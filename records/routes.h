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

// ---- What the routes of other modules answer with

// Sends a JSON body with its status.
void SendJson(httplib::Response& res, int status, const nlohmann::json& body);
// Sends {"error": why}, with Retry-After when asked.
void SendError(httplib::Response& res, int status, const std::string& why, int retryAfter = 0);
// Whether the key's rate is used up; true with the 429 sent.
bool RateLimited(RateLimiter* limiter, const std::string& key, httplib::Response& res);
// Whose request it is for the rate limits (the proxy's client when behind the trusted one).
std::string ClientAddress(RecordsContext* context, const httplib::Request& req);
// A query value that must be a whole number from min to max (fallback when absent); false otherwise.
bool QueryNumber(const httplib::Request& req, const char* name, long long min, long long max, long long fallback,
                 long long* value);
// The run number of the path's first match; false when it is too long to be one.
bool ReadRunId(const httplib::Request& req, long long* runId);

// Runs a handler so that nothing it throws leaves it: the request gets a 500 instead.
template <class Body>
void Guarded(httplib::Response& res, Body body) {
    try {
        body();
    } catch (...) {
        res = httplib::Response();
        SendError(res, 500, "The server failed on this request.");
    }
}
