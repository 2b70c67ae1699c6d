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
    RateLimiter mapsByAddress, mapsByName, reportsByAddress;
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

// ---- The handlers' shared means, for the route modules beside this one

// Sends a JSON body with its status.
void SendJson(httplib::Response& res, int status, const nlohmann::json& body);
// Sends {"error": why}, with Retry-After when it says to wait.
void SendError(httplib::Response& res, int status, const std::string& why, int retryAfter = 0);
// The sentence a status is refused with when nothing more fitting is known.
const char* DefaultError(int status);
// A query value that must be a whole number from min to max (fallback when absent); false otherwise.
bool QueryNumber(const httplib::Request& req, const char* name, long long min, long long max, long long fallback,
                 long long* value);
// Whose request it is for the rate limits.
std::string ClientAddress(RecordsContext* context, const httplib::Request& req);
// Takes a token for the key; true with the 429 sent when there is none.
bool RateLimited(RateLimiter* limiter, const std::string& key, httplib::Response& res);
// Reads a body as it arrives within the size and time limits: 0, else the status to refuse with.
int ReadBody(const httplib::ContentReader& reader, std::string* body);
// The replay a POST carries, within the rate limits (of the address and the ?name=), as
// application/octet-stream, read within the size and time limits; false with the refusal sent.
bool ReadReplayPost(RecordsContext* context, const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader, RateLimiter* byAddress, RateLimiter* byName, std::string* body);
// Sends a submission's answer: Retry-After when it says to wait, and Location with the queue
// woken when it was queued.
void SendSubmissionAnswer(RecordsContext* context, httplib::Response& res, const SubmissionAnswer& answer);
// Whether the request carries the moderators' token; false with the refusal sent.
bool AdminAllowed(RecordsContext* context, const httplib::Request& req, httplib::Response& res);
// A moderator's action body ({"reason", "actor", "standing"}); false with the refusal sent.
bool ReadAdminBody(const httplib::Request& req, httplib::Response& res, ModerationAction* action);
// Answers a moderator's action.
void SendOutcome(httplib::Response& res, const ModerationOutcome& outcome);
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
