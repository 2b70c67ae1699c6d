/*
 * Answers the server's HTTP requests for runs, boards, moderation, the game page, health and
 * metrics. InstallRoutes sets the rate limits and registers the handlers, which share one
 * RecordsContext through a captured pointer, so the context must outlive the server. A handler
 * checks its request, asks the storage and answers with SendJson, SendError or content of its own.
 * In lookups a negative result means the database failed (503) and zero means nothing was found
 * (404). An accepted run is answered with 202 and its address, and the verification queue is woken
 * to play it.
 */
#include "routes.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "admin.h"
#include "boards.h"
#include "map_pages.h"
#include "map_routes.h"
#include "map_store.h"
#include "pages.h"
#include "run_stats_routes.h"
#include "players.h"
#include "site_files.h"

using httplib::Request;
using httplib::Response;

// A connection occupies a pool thread while it is served, so these bound how long one client can
// keep it by waiting, reading slowly or sending request after request.
static const int ReadTimeoutSeconds = 5;
static const int WriteTimeoutSeconds = 10;
static const int KeepAliveSeconds = 5;
static const int KeepAliveRequests = 100;
// A body still arriving after this long is a slow sender holding a thread: it is cut off.
static const double BodyDeadlineSeconds = 20;
static const int DefaultBoardLimit = 20, MaxBoardLimit = 100, PageRows = 50, DefaultSpan = 5, MaxSpan = 50;
// Bounds offsets and, divided by PageRows, page numbers: the last page is 20,000,000, which fits
// an int.
static const long long MaxOffset = 1000000000;

void ApplyServerLimits(httplib::Server* server, const RecordsOptions& options) {
    int threads = options.threads;
    // The library calls this factory when it starts to listen, so the limits must be applied
    // before that, and the thread count is captured by copy.
    server->new_task_queue = [threads] { return new httplib::ThreadPool((size_t)threads); };
    server->set_payload_max_length(MaxReplayBodyBytes);
    server->set_read_timeout(ReadTimeoutSeconds, 0);
    server->set_write_timeout(WriteTimeoutSeconds, 0);
    server->set_keep_alive_timeout(KeepAliveSeconds);
    server->set_keep_alive_max_count(KeepAliveRequests);
}

// With the library's backlog of 5, the sixth client connecting at the same moment waits for
// its SYN to be sent again, a second or more. Listening again on the socket widens it; the
// library does not hand the socket out, so it is found by its port.
void WidenListenBacklog(int port) {
    // Descriptors 0 to 2 are the standard streams. Numbers that are closed or are not sockets fail
    // getsockopt and are passed over.
    for (int fd = 3; fd < 1024; fd++) {
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        struct sockaddr_storage address;
        socklen_t length = sizeof address;
        if (getsockname(fd, (struct sockaddr*)&address, &length) != 0) continue;
        // The port lies in a different structure for IPv4 and IPv6 and is stored in network byte
        // order. Any other family gives -1, which matches no port.
        int bound = address.ss_family == AF_INET    ? ntohs(((struct sockaddr_in*)&address)->sin_port)
                    : address.ss_family == AF_INET6 ? ntohs(((struct sockaddr_in6*)&address)->sin6_port)
                                                    : -1;
        // Calling listen on a socket that already listens only changes its backlog; the system
        // caps the value at its own maximum.
        if (bound == port) listen(fd, SOMAXCONN);
    }
}

// ---- Answers

static std::string JsonText(const nlohmann::json& value) {
    // Without the replace handler, dump throws on text that is not valid UTF-8. Here the bad bytes
    // become replacement characters and the answer still goes out, on one line.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SendJson(Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(JsonText(body) + "\n", "application/json");
}

// Retry-After is sent only for a positive wait, so callers without a useful figure pass zero.
void SendError(Response& res, int status, const std::string& why, int retryAfter) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    SendJson(res, status, {{"error", why}});
}

// Gives the words for refusals that carry only a status. Codes without a case fall into two
// groups: 502 reads as a server failure, 418 as a refused request.
const char* DefaultError(int status) {
    switch (status) {
    case 400: return "The request is malformed.";
    case 404: return "There is nothing at this address.";
    case 405: return "That method is not allowed here.";
    case 408: return "The request took too long to arrive.";
    case 413: return "The body is larger than 2 MB.";
    case 414: return "The address is too long.";
    case 431: return "The request's headers are too large.";
    case 429: return "Too many requests; wait a little.";
    case 503: return "The server cannot take this now; try again later.";
    default: return status >= 500 ? "The server failed on this request." : "The request was refused.";
    }
}

// ---- Reading requests

// A query value that must be a whole number from min to max (fallback when absent); false when
// it is anything else.
bool QueryNumber(const Request& req, const char* name, long long min, long long max, long long fallback,
                        long long* value) {
    // The fallback is returned as it is, without the range check, so callers must pass one that
    // suits them.
    if (!req.has_param(name)) {
        *value = fallback;
        return true;
    }
    std::string text = req.get_param_value(name);
    char* end = nullptr;
    errno = 0;
    long long n = strtoll(text.c_str(), &end, 10);
    // errno catches numbers too large for long long, and *end catches trailing text: "12x" stops
    // at the x and is refused. On refusal the caller's value is left as it was.
    if (text.empty() || errno || *end || n < min || n > max) return false;
    *value = n;
    return true;
}

// Whose request it is for the rate limits: the peer's address, or behind the trusted reverse
// proxy the client's address it names.
std::string ClientAddress(RecordsContext* context, const Request& req) {
    const std::string& proxy = context->options.trustedProxy;
    // The header counts only when the peer is the configured proxy. From anyone else it would let
    // a client choose its own rate bucket.
    if (proxy.empty() || req.remote_addr != proxy) return req.remote_addr;
    std::string named = req.get_header_value("X-Real-IP");
    // A missing or overlong name falls back to the proxy's address, so such requests share one
    // bucket.
    return named.empty() || named.size() > 64 ? req.remote_addr : named;
}

// True means the 429 has already been sent and the caller must only return. Asking also spends a
// token when one is there.
bool RateLimited(RateLimiter* limiter, const std::string& key, Response& res) {
    int wait = TakeRateToken(limiter, key, SteadySeconds());
    if (!wait) return false;
    SendError(res, 429, "Too many requests; wait " + std::to_string(wait) + " s.", wait);
    return true;
}

// ---- Runs

static nlohmann::json TextOrNull(const std::string& text) {
    // The API shows a missing text as null, not as an empty string.
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

// The standing the public sees: a banned name's runs are off the boards whatever they were.
static void PublicStanding(const RunRecord& run, std::string* standing, std::string* reason) {
    *standing = run.standing, *reason = run.reason;
    // Runs without a standing stay that way, and rejected or hidden ones keep their own reason.
    // For the others the ban replaces both the standing and the reason, in the answer only; the
    // record is not changed.
    if (!run.banned || standing->empty() || *standing == "rejected" || *standing == "hidden") return;
    *standing = "hidden";
    *reason = "The name " + run.name + " is banned: " + run.banReason;
}

// Time, kills, outcome and rank are null until the run's state is "valid", so a client never reads
// figures that were not verified.
static nlohmann::json RunJson(RecordsContext* context, const RunRecord& run) {
    bool verified = run.state == "valid";
    std::string standing, reason;
    PublicStanding(run, &standing, &reason);
    long long rank = 0;
    // A run that is not verified costs no rank query. A failed query leaves the rank null instead
    // of failing the whole answer.
    bool ranked = verified && RunRank(context->storage, run, &rank) == 1;
    return {{"id", run.id},
            {"name", run.name},
            {"state", run.state},
            {"verdict", run.verdict.empty() ? nlohmann::json(nullptr) : nlohmann::json(run.verdict)},
            {"time_ms", verified ? nlohmann::json(run.timeMs) : nlohmann::json(nullptr)},
            {"kills", verified ? nlohmann::json(run.kills) : nlohmann::json(nullptr)},
            {"frames", run.frames},
            {"standing", TextOrNull(standing)},
            {"reason", TextOrNull(reason)},
            {"rank", ranked ? nlohmann::json(rank) : nlohmann::json(nullptr)},
            {"outcome", verified ? nlohmann::json(run.outcome == 1 ? "won" : run.outcome == 2 ? "lost" : "left")
                                 : nlohmann::json(nullptr)},
            {"date", UtcIsoText(run.acceptedMs)},
            {"daily", run.dailyDay.empty() ? nlohmann::json(nullptr) : nlohmann::json(run.dailyDay)},
            {"replay", "/api/runs/" + std::to_string(run.id) + "/replay"}};
}

// Reads the body as it arrives, stopping at the size limit or when the sender is too slow.
// Returns 0 when read whole, else the status to refuse with.
int ReadBody(const httplib::ContentReader& reader, std::string* body) {
    // The deadline covers the whole body. The read timeout limits only each single wait, so a
    // sender giving a few bytes every second would never meet it.
    double started = SteadySeconds();
    int refusal = 0;
    bool whole = reader([&](const char* data, size_t length) {
        // The size is checked before appending, so the body held in memory never grows past the
        // limit.
        if (body->size() + length > MaxReplayBodyBytes) refusal = 413;
        else if (SteadySeconds() - started > BodyDeadlineSeconds) refusal = 408;
        else body->append(data, length);
        // Returning false makes the library stop reading.
        return refusal == 0;
    });
    // The callback's own reason comes first, because stopping the reader also makes it report
    // failure. A failure without such a reason means the body broke off, hence 400.
    return refusal ? refusal : whole ? 0 : 400;
}

// Goes from cheap to costly: the address's rate, the name's rate, the content type, and only then
// the body. False means the refusal has been sent.
bool ReadReplayPost(RecordsContext* context, const Request& req, Response& res, const httplib::ContentReader& reader,
                    RateLimiter* byAddress, RateLimiter* byName, std::string* body) {
    if (RateLimited(byAddress, ClientAddress(context, req), res)) return false;
    std::string name = req.get_param_value("name");
    // The folded name is the key, so "Ada" and "ada" spend from one bucket. An invalid name is not
    // refused here; it just gets no bucket of its own.
    if (ValidPlayerName(name) && RateLimited(byName, PlayerNameKey(name), res)) return false;
    std::string type = req.get_header_value("Content-Type");
    // Only the 24 characters of the type itself are compared, so parameters after it are accepted.
    // A request without the header passes too.
    if (!type.empty() && type.compare(0, 24, "application/octet-stream") != 0)
        return SendError(res, 415, "The body must be sent as application/octet-stream."), false;
    int refusal = ReadBody(reader, body);
    if (!refusal) return true;
    // The rest of the refused body may still be on its way, and on a reused connection it would be
    // read as the next request.
    res.set_header("Connection", "close");
    SendError(res, refusal, DefaultError(refusal));
    return false;
}

void SendSubmissionAnswer(RecordsContext* context, Response& res, const SubmissionAnswer& answer) {
    if (answer.retryAfter > 0) res.set_header("Retry-After", std::to_string(answer.retryAfter));
    if (answer.status == 202) {
        // A 202 answer must carry "url" in its body, since the Location header is taken from it.
        // The wake-up spares the run the wait for an idle worker's next look, up to half a second.
        res.set_header("Location", answer.body["url"].get<std::string>());
        WakeQueue(context->queue);
    }
    SendJson(res, answer.status, answer.body);
}

static void PostRun(RecordsContext* context, const Request& req, Response& res, const httplib::ContentReader& reader) {
    // The clock is read before the body arrives, so a slow upload does not move the submission's
    // time.
    Submission submission = {req.get_param_value("name"), req.get_header_value("Authorization"), std::string(), UtcNowMs()};
    if (!ReadReplayPost(context, req, res, reader, &context->submitsByAddress, &context->submitsByName, &submission.bytes))
        return;
    SubmissionAnswer answer;
    Submit(context->storage, context->facts, context->options.queueMax, submission, &answer);
    SendSubmissionAnswer(context, res, answer);
}

// The route's pattern must have the digits as its first group, since nothing here checks that they
// are digits.
bool ReadRunId(const Request& req, long long* runId) {
    std::string text = req.matches[1];
    // Any 18 digits fit a long long, whose largest value has 19, so the conversion cannot
    // overflow. Callers answer a longer number as a run that does not exist.
    if (text.size() > 18) return false;
    *runId = strtoll(text.c_str(), nullptr, 10);
    return true;
}

static void GetRun(RecordsContext* context, const Request& req, Response& res) {
    long long runId = 0;
    RunRecord run;
    // A number too long to read counts as not found, without asking the database.
    int found = ReadRunId(req, &runId) ? FindRun(context->storage, runId, &run) : 0;
    if (found < 0) return SendError(res, 503, "The database is not answering; try again later.", 5);
    if (!found) return SendError(res, 404, "There is no run with that number.");
    nlohmann::json body = RunJson(context, run);
    AddRunMapFields(context->storage, run, &body);
    SendJson(res, 200, body);
}

static void GetReplay(RecordsContext* context, const Request& req, Response& res) {
    long long runId = 0;
    std::string bytes;
    int found = ReadRunId(req, &runId) ? ReadReplay(context->storage, runId, &bytes) : 0;
    if (found < 0) return SendError(res, 503, "The database is not answering; try again later.", 5);
    if (!found) return SendError(res, 404, "There is no run with that number.");
    // The file name is built from the parsed number, not from the URL's text: 007 gives
    // run-7.qreplay.
    res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(runId) + ".qreplay\"");
    res.set_content(bytes, "application/octet-stream");
}

// ---- Boards

static nlohmann::json BoardRowJson(const BoardRow& row) {
    return {{"rank", row.rank}, {"name", row.name}, {"time_ms", row.timeMs}, {"kills", row.kills},
            {"date", UtcIsoText(row.acceptedMs)}, {"run", row.runId}};
}

// The board a URL names and the period asked for (the current one by default); false with the
// refusal sent.
static bool ReadBoardAndPeriod(const Request& req, Response& res, int* board, std::string* period) {
    *board = FindBoard(req.matches[1]);
    // The board must be known before the period is looked at, because both the default period and
    // the check depend on it.
    if (*board < 0) {
        SendError(res, 404, "There is no such board; the boards are all, month, day, daily and bots.");
        return false;
    }
    *period = req.has_param("period") ? req.get_param_value("period") : BoardPeriod(*board, UtcNowMs());
    // The form of a period differs from board to board, so the refusal shows the board's current
    // one as an example.
    if (!ValidBoardPeriod(*board, *period)) {
        SendError(res, 400, "The period must look like " + BoardPeriod(*board, UtcNowMs()) + ".");
        return false;
    }
    return true;
}

// Used by the plain listing and by the one around a player, so both have the same shape. It names
// the board without its map, although the rows may have been read under a map's key.
static void SendBoard(Response& res, int board, const std::string& period, const std::vector<BoardRow>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const BoardRow& row : rows) list.push_back(BoardRowJson(row));
    SendJson(res, 200, {{"board", BoardName(board)}, {"period", period}, {"rows", list}});
}

// The rate is checked before anything is parsed, so malformed requests count as well.
static void GetBoard(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    int board;
    std::string period;
    long long mapId = 0;
    if (!ReadBoardAndPeriod(req, res, &board, &period) || !ReadBoardMap(context, req, res, board, &mapId)) return;
    long long offset = 0, limit = 0;
    if (!QueryNumber(req, "offset", 0, MaxOffset, 0, &offset) ||
        !QueryNumber(req, "limit", 1, MaxBoardLimit, DefaultBoardLimit, &limit))
        return SendError(res, 400, "offset must be a whole number from 0 and limit one from 1 to 100.");
    std::vector<BoardRow> rows;
    // The storage key joins the board's name and the map; GetAround must build it the same way to
    // read the same board.
    if (!ReadBoard(context->storage, MapBoardKey(BoardName(board), mapId), period, offset, (int)limit, &rows))
        return SendError(res, 503, "The database is not answering; try again later.", 5);
    SendBoard(res, board, period, rows);
}

// Finds the player's rank first, then reads the rows on both sides of it.
static void GetAround(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    int board;
    std::string period, name = req.matches[2];
    long long span = 0, rank = 0, mapId = 0;
    if (!ReadBoardAndPeriod(req, res, &board, &period) || !ReadBoardMap(context, req, res, board, &mapId)) return;
    std::string key = MapBoardKey(BoardName(board), mapId);
    if (!QueryNumber(req, "span", 0, MaxSpan, DefaultSpan, &span))
        return SendError(res, 400, "span must be a whole number from 0 to 50.");
    if (!ValidPlayerName(name)) return SendError(res, 404, "There is no player of that name.");
    PlayerRecord player;
    int found = FindPlayer(context->storage, PlayerNameKey(name), &player);
    // found carries the result through the steps: it stays positive only while each succeeds, so
    // one pair of checks at the end covers an unknown player, a player without a run here and a
    // database failure.
    if (found > 0) found = PlayerRank(context->storage, key, period, player.id, &rank);
    std::vector<BoardRow> rows;
    // Offsets count from 0 and ranks from 1. With span 5, rank 40 starts at offset 34 and reads 11
    // rows, 35 to 45. Rank 3 would start at -3, so it starts at 0 and still reads 11 rows.
    long long offset = rank - 1 - span < 0 ? 0 : rank - 1 - span;
    if (found > 0 && !ReadBoard(context->storage, key, period, offset, (int)(2 * span + 1), &rows)) found = -1;
    if (found < 0) return SendError(res, 503, "The database is not answering; try again later.", 5);
    if (!found) return SendError(res, 404, "That player has no run on this board.");
    SendBoard(res, board, period, rows);
}

static void GetBoardPage(RecordsContext* context, const Request& req, Response& res) {
    if (RateLimited(&context->readsByAddress, ClientAddress(context, req), res)) return;
    BoardPageView view;
    long long page = 1;
    if (!ReadBoardAndPeriod(req, res, &view.board, &view.period)) return;
    // The upper bound keeps the offset computed below within MaxOffset and the cast to int exact.
    if (!QueryNumber(req, "page", 1, MaxOffset / PageRows, 1, &page))
        return SendError(res, 400, "page must be a whole number from 1.");
    view.page = (int)page;
    // One row more than the page shows is read, to learn whether a next page exists without
    // counting the board. Page 3 asks for 51 rows from offset 100.
    if (!ReadBoard(context->storage, BoardName(view.board), view.period, (page - 1) * PageRows, PageRows + 1, &view.rows))
        return SendError(res, 503, "The database is not answering; try again later.", 5);
    view.hasNext = view.rows.size() > (size_t)PageRows;
    // The extra row belongs to the next page and must not be shown on this one.
    if (view.hasNext) view.rows.pop_back();
    view.featured = FeaturedNoteHtml(context->storage);
    res.set_content(BoardPageHtml(view), "text/html; charset=utf-8");
}

// ---- Moderation: the admin API and page, only with --admin-token-file

static const size_t MaxAdminBodyBytes = 4096;

// Whether the request carries the moderators' token (compared in constant time); false with the
// refusal sent. Every try counts against the address's rate, right or wrong.
bool AdminAllowed(RecordsContext* context, const Request& req, Response& res) {
    // The bucket belongs to the connecting peer, not to the address a proxy names, so moderators
    // behind one proxy share it.
    if (RateLimited(&context->adminByAddress, req.remote_addr, res)) return false;
    std::string token = BearerKey(req.get_header_value("Authorization"));
    // The token is hashed and compared with the stored hash. A missing or differently shaped
    // header gives an empty token, which is refused without hashing.
    if (!token.empty() && PlayerKeyMatches(token, context->adminTokenHash)) return true;
    res.set_header("WWW-Authenticate", "Bearer");
    SendError(res, 401, "This needs the moderators' token as Authorization: Bearer TOKEN.");
    return false;
}

// Moderators get the stored standing with the ban as a separate flag, where the public answer
// merges the two.
static nlohmann::json AdminRunJson(const RunRecord& run) {
    return {{"id", run.id}, {"name", run.name}, {"time_ms", run.timeMs}, {"kills", run.kills},
            {"standing", run.standing}, {"reason", TextOrNull(run.reason)}, {"banned", run.banned},
            {"date", UtcIsoText(run.acceptedMs)}, {"watch", "/play/#watch=" + std::to_string(run.id)}};
}

static void GetAdminRuns(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    long long limit = 0;
    // The limit is filled in once it has been read. An empty standing or name skips its check and
    // goes to the storage empty.
    RunFilter filter = {req.get_param_value("standing"), req.get_param_value("name"), 0};
    if (!filter.standing.empty() && !ValidStanding(filter.standing))
        return SendError(res, 400, "standing is one of ranked, held, bot, rejected and hidden.");
    if (!filter.name.empty() && !ValidPlayerName(filter.name)) return SendError(res, 404, "There is no player of that name.");
    if (!QueryNumber(req, "limit", 1, MaxAdminList, DefaultAdminList, &limit))
        return SendError(res, 400, "limit must be a whole number from 1 to 500.");
    filter.limit = (int)limit;
    std::vector<RunRecord> runs;
    if (!ListRuns(context->storage, filter, &runs)) return SendError(res, 503, "The database is not answering; try again later.", 5);
    nlohmann::json list = nlohmann::json::array();
    for (const RunRecord& run : runs) list.push_back(AdminRunJson(run));
    SendJson(res, 200, {{"runs", list}});
}

static void GetAdminBans(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    std::vector<BanRecord> bans;
    if (!ListBans(context->storage, &bans)) return SendError(res, 503, "The database is not answering; try again later.", 5);
    nlohmann::json list = nlohmann::json::array();
    for (const BanRecord& ban : bans) list.push_back({{"name", ban.name}, {"reason", ban.reason}});
    SendJson(res, 200, {{"bans", list}});
}

static void GetAdminLog(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    long long limit = 0;
    if (!QueryNumber(req, "limit", 1, MaxAdminList, DefaultAdminList, &limit))
        return SendError(res, 400, "limit must be a whole number from 1 to 500.");
    std::vector<AuditRow> rows;
    if (!ReadAudit(context->storage, (int)limit, &rows)) return SendError(res, 503, "The database is not answering; try again later.", 5);
    nlohmann::json list = nlohmann::json::array();
    for (const AuditRow& r : rows)
        list.push_back({{"id", r.id}, {"time", UtcIsoText(r.atMs)}, {"actor", r.actor}, {"action", r.action},
                        {"target", r.target}, {"reason", r.reason}, {"before", r.before}, {"after", r.after}});
    SendJson(res, 200, {{"log", list}});
}

// The action's body: {"reason": TEXT, "actor": NAME, "standing": what the moderator saw}, each
// optional; false with the refusal sent.
bool ReadAdminBody(const Request& req, Response& res, ModerationAction* action) {
    // The library has already read this body under the larger, server-wide limit; the smaller one
    // applies before anything is parsed.
    if (req.body.size() > MaxAdminBodyBytes) return SendError(res, 413, "The body is larger than 4 kB."), false;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so meets the same refusal as a list or a number. An empty body counts as an object
    // without fields.
    nlohmann::json body = req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object()) return SendError(res, 400, "The body must be a JSON object."), false;
    // The types are checked first because value() below throws when a field is present but is not
    // text.
    for (const char* field : {"reason", "actor", "standing"}) {
        if (body.contains(field) && !body[field].is_string())
            return SendError(res, 400, std::string(field) + " must be text."), false;
    }
    action->reason = body.value("reason", "");
    // The default stands in only for an absent actor; one sent as empty text goes on to the check
    // below.
    action->actor = body.value("actor", "admin API");
    action->expected = body.value("standing", "");
    std::string why;
    // Whether a reason is required depends on the verb, so the caller must set action->verb before
    // calling.
    if (!CheckReason(action->reason, VerbNeedsReason(action->verb), &why)) return SendError(res, 400, why), false;
    if (!CheckReason(action->actor, true, &why) || action->actor.size() > 64)
        return SendError(res, 400, "actor must be a name of 1 to 64 characters."), false;
    return true;
}

// A status other than ModerationDone is turned into its HTTP code with the outcome's own message;
// success reports the state before and after.
void SendOutcome(Response& res, const ModerationOutcome& outcome) {
    if (outcome.status != ModerationDone) return SendError(res, ModerationHttpStatus(outcome.status), outcome.message);
    SendJson(res, 200, {{"ok", true}, {"before", outcome.before}, {"after", outcome.after}, {"message", outcome.message}});
}

static void PostAdminRun(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    // The second URL group is the verb, which the route's pattern limits to the four run actions.
    // The run's number stays 0 until the next line reads it.
    ModerationAction action = {req.matches[2], 0, "", "", "", "", UtcNowMs()};
    if (!ReadRunId(req, &action.runId)) return SendError(res, 404, "There is no run with that number.");
    if (!ReadAdminBody(req, res, &action)) return;
    ModerationOutcome outcome;
    Moderate(context->storage, action, &outcome);
    SendOutcome(res, outcome);
}

static void PostAdminName(RecordsContext* context, const Request& req, Response& res) {
    if (!AdminAllowed(context, req, res)) return;
    ModerationAction action = {req.matches[2], 0, req.matches[1], "", "", "", UtcNowMs()};
    // The route accepts any text without a slash as a name, so it is checked here before the body
    // is read or the storage asked.
    if (!ValidPlayerName(action.name)) return SendError(res, 404, "There is no player of that name.");
    if (!ReadAdminBody(req, res, &action)) return;
    ModerationOutcome outcome;
    Moderate(context->storage, action, &outcome);
    SendOutcome(res, outcome);
}

// The page and its script are the same for everyone; only the API behind them asks for the token.
static void GetAdminPage(const Request& req, Response& res) {
    bool script = req.path == "/admin/admin.js";
    // The policy forbids whatever it does not list. Inline script would not run, which is why the
    // script has its own address; inline styles are allowed, and the script may call only this
    // server.
    res.set_header("Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; "
                                              "connect-src 'self'; form-action 'none'; frame-ancestors 'none'");
    res.set_header("Cache-Control", "no-store");
    if (script) return res.set_content(AdminPageScript(), "text/javascript; charset=utf-8");
    res.set_content(AdminPageHtml(), "text/html; charset=utf-8");
}

// ---- The game page, health, metrics

static void GetSiteFile(RecordsContext* context, const Request& req, Response& res) {
    std::string path;
    // The path in the URL is the client's text, so it is not opened directly: only the path
    // ResolveSiteFile gives back is.
    if (!ResolveSiteFile(context->options.site, req.matches[1], &path))
        return SendError(res, 404, "There is nothing at this address.");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened shows here, after the copy. The input stream is tested and
    // not the output, because copying an empty file marks the output as failed although there was
    // nothing wrong.
    if (!in) return SendError(res, 404, "There is nothing at this address.");
    res.set_content(bytes.str(), SiteContentType(path));
}

// The count of queued runs doubles as the probe of the database: a negative one means it did not
// answer.
static void GetHealth(RecordsContext* context, const Request&, Response& res) {
    long long queued = CountQueued(context->storage);
    if (queued < 0) return SendError(res, 503, "The database is not answering.");
    SendJson(res, 200, {{"ok", true}, {"queued", queued}});
}

// The process answers: for a supervisor deciding whether to restart it.
static void GetLive(const Request&, Response& res) { SendJson(res, 200, {{"ok", true}}); }

// Whether this server can take runs now: the database answers, the verifiers' workers are alive
// and the media they play in are there. For a balancer deciding where to send players.
static void GetReady(RecordsContext* context, const Request&, Response& res) {
    std::vector<std::string> reasons;
    long long queued = CountQueued(context->storage);
    if (queued < 0) reasons.push_back("the database is not answering");
    int live = LiveWorkers(context->queue);
    // With 4 workers configured and 3 alive, the reason reads "1 of 4 verification workers are not
    // alive".
    if (live < context->options.workers)
        reasons.push_back(std::to_string(context->options.workers - live) + " of " +
                          std::to_string(context->options.workers) + " verification workers are not alive");
    struct stat info;
    // One file stands for the whole set; the rest of the media is not looked at.
    if (stat((context->options.media + "/Media/Game/map.dat").c_str(), &info) != 0)
        reasons.push_back("the game media are missing from " + context->options.media + "/Media");
    // The checks do not stop at the first failure, so the 503 names every reason found, joined by
    // semicolons.
    if (reasons.empty()) return SendJson(res, 200, {{"ready", true}, {"queued", queued}, {"workers", live}});
    std::string why = "Not ready: " + reasons[0];
    for (size_t i = 1; i < reasons.size(); i++) why += "; " + reasons[i];
    SendJson(res, 503, {{"error", why + "."}, {"ready", false}});
}

// The version in the content type is that of the Prometheus text format, not of this server.
static void GetMetrics(RecordsContext* context, const Request&, Response& res) {
    res.set_content(MetricsText(context->metrics, context->storage), "text/plain; version=0.0.4");
}

// ---- A game page on another site

// The API answers carry the allowed origin's CORS headers, and its preflights are answered; any
// other origin gets none, so browsers keep its pages from using the API.
static void AllowPageOrigin(httplib::Server* server, const std::string& origin) {
    // Both handlers keep their own copy of the origin, because they run long after this call has
    // returned. The preflight gets its Access-Control-Allow-Origin from the post-routing handler
    // below, like the other API answers.
    server->Options("/api/.*", [origin](const Request& req, Response& res) {
        if (req.get_header_value("Origin") != origin) return SendError(res, 403, "This origin may not use the API.");
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        // Browsers may reuse a preflight's answer for 600 seconds, so a changed origin setting can
        // take ten minutes to reach them.
        res.set_header("Access-Control-Max-Age", "600");
    });
    server->set_post_routing_handler([origin](const Request& req, Response& res) {
        // The origin must match exactly, scheme and port included.
        if (req.path.compare(0, 5, "/api/") != 0 || req.get_header_value("Origin") != origin) return;
        res.set_header("Access-Control-Allow-Origin", origin);
        // Browsers hide these two headers from a page's script unless they are listed. Location
        // gives a submitted run's address and Retry-After the wait.
        res.set_header("Access-Control-Expose-Headers", "Retry-After, Location");
        res.set_header("Vary", "Origin");
    });
}

// ---- Wiring

std::string RouteOf(const std::string& method, const std::string& path) {
    // Turns paths into the labels requests are counted under. Ids and names become placeholders,
    // so the labels do not grow with the runs and players. The first matching prefix wins:
    // "/players/" must stay ahead of "/play", which is also a prefix of it.
    static const struct {
        const char* prefix;
        const char* route;
    } Prefixes[] = {
        {"/api/admin/", "/api/admin/..."}, {"/admin", "/admin"},
        {"/api/runs/", "/api/runs/{id}"}, {"/api/boards/", "/api/boards/{board}"}, {"/board", "/board"},
        {"/runs/", "/runs/{id}"},         {"/players/", "/players/{name}"},
        {"/play", "/play/"},              {"/healthz", "/healthz"},                {"/metrics", "/metrics"},
        {"/livez", "/livez"},             {"/readyz", "/readyz"},
    };
    // Submissions use the path without a trailing slash, which the "/api/runs/" prefix would not
    // match.
    if (path == "/api/runs") return method + " /api/runs";
    std::string mapRoute = MapRouteOf(path);
    if (!mapRoute.empty()) return method + " " + mapRoute;
    for (const auto& entry : Prefixes) {
        if (path.compare(0, strlen(entry.prefix), entry.prefix) != 0) continue;
        std::string route = entry.route;
        // A GET of /api/runs/42/replay becomes "GET /api/runs/{id}/replay". Once a suffix is
        // added, the route no longer equals the plain one, so the later tests leave it alone.
        if (route == "/api/runs/{id}" && path.size() > 7 && path.compare(path.size() - 7, 7, "/replay") == 0)
            route += "/replay";
        if (route == "/api/runs/{id}" && path.size() > 6 && path.compare(path.size() - 6, 6, "/stats") == 0) route += "/stats";
        if (route == "/board" && path.size() > 8 && path.compare(path.size() - 8, 8, "/history") == 0) route += "/{board}/history";
        if (route == "/api/boards/{board}" && path.find("/around/") != std::string::npos) route += "/around/{name}";
        return method + " " + route;
    }
    // Addresses that match nothing share one label per method, however many different ones are
    // tried.
    return method + " other";
}


static void InstallAdminRoutes(httplib::Server* server, RecordsContext* c) {
    // Allows 60 requests at once, then 4 a second.
    SetRateLimit(&c->adminByAddress, 240, 60);
    server->Get("/api/admin/runs", [c](const Request& req, Response& res) { Guarded(res, [&] { GetAdminRuns(c, req, res); }); });
    server->Get("/api/admin/bans", [c](const Request& req, Response& res) { Guarded(res, [&] { GetAdminBans(c, req, res); }); });
    server->Get("/api/admin/log", [c](const Request& req, Response& res) { Guarded(res, [&] { GetAdminLog(c, req, res); }); });
    // The pattern must match the whole path, so another verb finds no route here, and the handler
    // can take the second group as its verb.
    server->Post("/api/admin/runs/(\\d+)/(approve|reject|hide|restore)",
                 [c](const Request& req, Response& res) { Guarded(res, [&] { PostAdminRun(c, req, res); }); });
    server->Post("/api/admin/names/([^/]+)/(ban|unban)",
                 [c](const Request& req, Response& res) { Guarded(res, [&] { PostAdminName(c, req, res); }); });
    InstallMapAdminRoutes(server, c);
    server->Get("/admin", [](const Request& req, Response& res) { Guarded(res, [&] { GetAdminPage(req, res); }); });
    server->Get("/admin/admin.js", [](const Request& req, Response& res) { Guarded(res, [&] { GetAdminPage(req, res); }); });
}

// Sets the limits, then registers the routes, then the hooks that run around them. The site,
// cross-origin and moderation parts are installed only when their options are set; otherwise their
// addresses do not exist here.
void InstallRoutes(httplib::Server* server, RecordsContext* context) {
    RecordsContext* c = context;
    // The burst is a share of the minute's allowance: 10 submissions a minute allow 6 at once, and
    // 120 reads allow 31. The added 1 leaves room for a whole request even at very low rates.
    SetRateLimit(&c->submitsByAddress, c->options.submitsPerMinute, c->options.submitsPerMinute / 2 + 1);
    SetRateLimit(&c->submitsByName, c->options.namePerMinute, c->options.namePerMinute / 2 + 1);
    SetRateLimit(&c->readsByAddress, c->options.readsPerMinute, c->options.readsPerMinute / 4 + 1);
    // A handler that takes a ContentReader gets the body as it arrives instead of read beforehand,
    // so the rate and type checks can refuse before it is read.
    server->Post("/api/runs", [c](const Request& req, Response& res, const httplib::ContentReader& reader) {
        Guarded(res, [&] { PostRun(c, req, res, reader); });
    });
    InstallMapRoutes(server, c);
    server->Get("/api/runs/(\\d+)", [c](const Request& req, Response& res) { Guarded(res, [&] { GetRun(c, req, res); }); });
    server->Get("/api/runs/(\\d+)/replay",
                [c](const Request& req, Response& res) { Guarded(res, [&] { GetReplay(c, req, res); }); });
    server->Get("/api/boards/([a-z]+)", [c](const Request& req, Response& res) { Guarded(res, [&] { GetBoard(c, req, res); }); });
    server->Get("/api/boards/([a-z]+)/around/([^/]+)",
                [c](const Request& req, Response& res) { Guarded(res, [&] { GetAround(c, req, res); }); });
    server->Get("/board", [](const Request&, Response& res) { res.set_redirect("/board/all"); });
    server->Get("/board/([a-z]+)", [c](const Request& req, Response& res) { Guarded(res, [&] { GetBoardPage(c, req, res); }); });
    server->Get("/", [](const Request&, Response& res) { res.set_redirect("/board/all"); });
    if (!c->options.site.empty()) {
        // The slash matters: relative links in the game page resolve under /play/ only when its
        // address ends with it.
        server->Get("/play", [](const Request&, Response& res) { res.set_redirect("/play/"); });
        server->Get("/play/(.*)", [c](const Request& req, Response& res) { Guarded(res, [&] { GetSiteFile(c, req, res); }); });
    }
    if (!c->options.allowOrigin.empty()) AllowPageOrigin(server, c->options.allowOrigin);
    // Without a token's hash there is nothing to compare with, so the moderation routes are left
    // out altogether.
    if (!c->adminTokenHash.empty()) InstallAdminRoutes(server, c);
    InstallStatsRoutes(server, c);
    server->Get("/healthz", [c](const Request& req, Response& res) { Guarded(res, [&] { GetHealth(c, req, res); }); });
    server->Get("/livez", [](const Request& req, Response& res) { Guarded(res, [&] { GetLive(req, res); }); });
    server->Get("/readyz", [c](const Request& req, Response& res) { Guarded(res, [&] { GetReady(c, req, res); }); });
    server->Get("/metrics", [c](const Request& req, Response& res) { Guarded(res, [&] { GetMetrics(c, req, res); }); });
    // Refusals made by the library itself (no route, a body too large, a malformed request) get
    // the same JSON shape as the API's own.
    server->set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        // The library calls this for error statuses of the handlers too. An answer that already
        // has a body keeps its own message.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        SendError(res, res.status, DefaultError(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server->set_exception_handler([](const Request&, Response& res, std::exception_ptr) {
        // Starting from a fresh response drops the headers and body the failed handler had set.
        res = Response();
        SendError(res, 500, "The server failed on this request.");
    });
    // A declared length over the limit is refused before a byte of the body is read.
    server->set_pre_routing_handler([](const Request& req, Response& res) {
        // Requests without the header pass, such as plain GETs or chunked uploads; for replay
        // uploads ReadBody counts the bytes as they come.
        if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
        std::string text = req.get_header_value("Content-Length");
        char* end = nullptr;
        errno = 0;
        unsigned long long length = strtoull(text.c_str(), &end, 10);
        // strtoull accepts a minus sign and wraps the value, so "-1" would read as a huge length.
        // It is refused as not a number, as is one too large for 64 bits.
        bool number = !text.empty() && text[0] != '-' && !errno && *end == 0;
        if (number && length <= MaxReplayBodyBytes) return httplib::Server::HandlerResponse::Unhandled;
        // The body is left unread, so the connection cannot carry another request.
        res.set_header("Connection", "close");
        SendError(res, number ? 413 : 400, number ? DefaultError(413) : "The Content-Length is not a number.");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Runs once an answer is done, so refusals made by the library are counted with the handlers'
    // own answers.
    server->set_logger([c](const Request& req, const Response& res) {
        CountRequest(c->metrics, RouteOf(req.method, req.path), res.status);
    });
}
