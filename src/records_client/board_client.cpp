#include "records_client/board_client.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "records_client/http.h"
#include "shell/files.h"
#include "shell/settings.h"

const char PlayerKeyFileName[] = "records.key";
const char* const BoardSettingsFileName = SettingsFileName;

// A submission carries up to 2 MB; a slow link gets its time. Reads are small.
static const int SendTimeoutSeconds = 60, ReadTimeoutSeconds = 15;
static const int PollSeconds = 2;
// No answer of the board's is larger; a larger one is no answer of the board's.
static const size_t AnswerMaxBytes = 1 << 20;

// The server's address without a trailing slash, so that paths join it once.
static std::string ServerBase(const std::string& server) {
    std::string base = server;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

static std::string UrlEncoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += (char)c;
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// ---- The server's answers: nlohmann-json without exceptions, each field's kind checked, so
// that a proxy's page, a cut-off body or a field of another kind reads as absent.

using Json = nlohmann::json;

// The body as JSON; a discarded value (no object) when it is none.
static Json ParsedAnswer(const std::string& body) { return Json::parse(body, nullptr, false); }

// Field name of object, when it is there; null otherwise.
static const Json* FieldOf(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A field that must be a string: "" when absent or of another kind.
static std::string TextField(const Json& object, const char* name) {
    const Json* field = FieldOf(object, name);
    return field && field->is_string() ? field->get<std::string>() : std::string();
}

// A field that must be a whole number: 0 when absent, null or of another kind.
static long long NumberField(const Json& object, const char* name) {
    const Json* field = FieldOf(object, name);
    return field && field->is_number_integer() ? field->get<long long>() : 0;
}

// The server's sentences go on one line, whatever they hold.
static std::string OneLine(std::string text) {
    for (char& c : text)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    return text;
}

// The server's own sentence for a refusal, or one made from the status when it gave none.
static std::string RefusalText(const HttpAnswer& answer) {
    std::string why = OneLine(TextField(ParsedAnswer(answer.body), "error"));
    if (!why.empty()) return why;
    return "The server answered " + std::to_string(answer.status) + ".";
}

static std::string NotSentSentence(const std::string& why) {
    return "not sent: " + why;
}

// Posts a replay to one of the server's addresses under the player's name; the accepted answer's
// number is read from `idField`.
static void SendReplay(const BoardPlayer& player, const std::string& target, const std::string& bytes,
                       const char* idField, SendResult* result) {
    HttpRequest request = {"POST", ServerBase(player.server) + target + (target.find('?') == std::string::npos ? "?" : "&") +
                                       "name=" + UrlEncoded(player.name),
                           player.key.empty() ? std::string() : "Bearer " + player.key, bytes, SendTimeoutSeconds, AnswerMaxBytes};
    HttpAnswer answer;
    *result = SendResult{SendWaiting, 0, std::string(), std::string(), 0};
    if (!HttpExchange(request, &answer)) {
        result->sentence = NotSentSentence("The server at " + player.server + " did not answer (" + answer.failure + ").");
        return;
    }
    Json body = ParsedAnswer(answer.body);
    long long id = NumberField(body, idField);
    if ((answer.status == 200 || answer.status == 202) && id > 0) {
        result->outcome = SendAccepted;
        result->runId = NumberField(body, "run") > 0 ? NumberField(body, "run") : id;
        result->mapId = NumberField(body, "map");
        result->key = TextField(body, "key");
        result->sentence = "sent: " + std::string(idField == std::string("map") ? "map " : "run ") + std::to_string(id) +
                           (answer.status == 200 ? ", sent before" : "");
        return;
    }
    // Too many requests, a busy server or a failing one may take the same file later.
    if (answer.status == 429 || answer.status >= 500) {
        result->sentence = NotSentSentence(RefusalText(answer));
        return;
    }
    result->outcome = SendRefused;
    result->sentence = "refused: " + RefusalText(answer);
}

void SendRun(const BoardPlayer& player, const std::string& bytes, SendResult* result) {
    SendReplay(player, "/api/runs", bytes, "id", result);
}

void SendMap(const BoardPlayer& player, const std::string& bytes, const std::string& mapName, SendResult* result) {
    SendReplay(player, "/api/maps" + (mapName.empty() ? std::string() : "?map_name=" + UrlEncoded(mapName)), bytes, "map",
               result);
}

// A GET of one of the server's paths, its answer bounded; false with the player's line when no
// 200 came.
static bool ReadServerPath(const std::string& server, const std::string& path, size_t maxBytes, HttpAnswer* answer,
                           std::string* why) {
    HttpRequest request = {"GET", ServerBase(server) + path, std::string(), std::string(), ReadTimeoutSeconds, maxBytes};
    if (!HttpExchange(request, answer)) {
        *why = "The server at " + server + " did not answer (" + answer->failure + ").";
        return false;
    }
    if (answer->status == 200) return true;
    *why = RefusalText(*answer);
    return false;
}

void ReadMapStanding(const std::string& server, long long mapId, std::string* sentence) {
    HttpAnswer answer;
    if (!ReadServerPath(server, "/api/maps/" + std::to_string(mapId), AnswerMaxBytes, &answer, sentence)) return;
    Json body = ParsedAnswer(answer.body);
    std::string state = TextField(body, "state"), reason = OneLine(TextField(body, "reason"));
    long long authorMs = NumberField(body, "author_time_ms");
    char time[32];
    snprintf(time, sizeof time, "%lld:%02lld.%03lld", authorMs / 60000, authorMs / 1000 % 60, authorMs % 1000);
    if (state == "published") *sentence = "published: map " + std::to_string(mapId) + ", author time " + time;
    else *sentence = (state.empty() ? "unknown" : state) + (reason.empty() ? "" : ": " + reason);
}

// Whether text is a map's identity as the server writes it: 16 lowercase hexadecimal digits.
static bool IsIdentityText(const std::string& text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ReadBoardMap(const std::string& server, long long mapId, size_t maxFileBytes, BoardMap* map, std::string* why) {
    *map = BoardMap{mapId, 0, std::string(), std::string(), std::string()};
    std::string path = "/api/maps/" + std::to_string(mapId);
    HttpAnswer answer;
    if (!ReadServerPath(server, path, AnswerMaxBytes, &answer, why)) return false;
    Json body = ParsedAnswer(answer.body);
    std::string state = TextField(body, "state"), identity = TextField(body, "identity");
    bool published = state == "published";
    if (state.empty() || NumberField(body, "id") != mapId || (published && !IsIdentityText(identity))) {
        *why = "The server's answer about map " + std::to_string(mapId) + " could not be read.";
        return false;
    }
    if (!published) {
        std::string reason = OneLine(TextField(body, "reason"));
        *why = "map " + std::to_string(mapId) + " is not published (" + OneLine(state) + (reason.empty() ? "" : ": " + reason) + ").";
        return false;
    }
    map->identity = strtoull(identity.c_str(), nullptr, 16);
    map->name = OneLine(TextField(body, "name"));
    map->author = OneLine(TextField(body, "author"));
    if (!ReadServerPath(server, path + "/map", maxFileBytes, &answer, why)) return false;
    map->file = answer.body;
    return true;
}

bool StandingIsFinal(const std::string& state) {
    return state == "valid" || state == "invalid" || state == "unreadable";
}

// The run's rank on today's board, when it is the player's best there; 0 otherwise.
static long long RankToday(const std::string& server, const std::string& name, long long runId, long long mapId) {
    std::string map = mapId ? "&map=" + std::to_string(mapId) : std::string();
    HttpRequest request = {"GET", ServerBase(server) + "/api/boards/day/around/" + UrlEncoded(name) + "?span=0" + map,
                           std::string(), std::string(), ReadTimeoutSeconds, AnswerMaxBytes};
    HttpAnswer answer;
    if (!HttpExchange(request, &answer) || answer.status != 200) return 0;
    Json board = ParsedAnswer(answer.body);
    const Json* rows = FieldOf(board, "rows");
    if (!rows || !rows->is_array() || rows->empty()) return 0;
    const Json& row = rows->front();
    return NumberField(row, "run") == runId ? NumberField(row, "rank") : 0;
}

// Whether two names (or words) are the same whatever their letters' case.
static bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
    return true;
}

// head and the reason, or head and none when there is no reason; a reason that starts with the
// head itself ("Held for review: ...") does not say it twice.
static std::string WithReason(const std::string& head, std::string reason, const char* none) {
    if (SameName(reason.substr(0, head.size()), head)) {
        reason.erase(0, head.size());
        reason.erase(0, reason.find_first_not_of(": "));
    }
    return reason.empty() ? head + none : head + ": " + reason;
}

// A valid won run's line by its standing.
static std::string WonSentence(const RunStanding& s) {
    if (s.standing == "held") return WithReason("held for review", s.reason, "");
    if (s.standing == "bot") return "valid: on the bots' board";
    if (s.standing == "rejected" || s.standing == "hidden") return WithReason(s.standing, s.reason, " by a moderator");
    if (s.standing != "ranked") return "valid: not ranked (" + (s.standing.empty() ? "no standing given" : s.standing) + ")";
    std::string day = s.rankDay ? "rank " + std::to_string(s.rankDay) + " today" : "not your best today";
    std::string all = s.rankAll ? "rank " + std::to_string(s.rankAll) + " of all time" : "not your best of all time";
    std::string medal = s.medal.empty() ? std::string() : ", " + s.medal + " medal";
    return "valid: " + day + ", " + all + medal;
}

std::string StandingSentence(const RunStanding& s) {
    if (!s.known) return s.sentence;
    if (s.state == "queued" || s.state == "verifying") return "verifying";
    if (s.state != "valid") {
        // The verifier's line already starts with its verdict ("invalid: world differs ...").
        if (s.verdict.compare(0, s.state.size(), s.state) == 0) return s.verdict;
        return s.state + (s.verdict.empty() ? "" : ": " + s.verdict);
    }
    if (s.outcome != "won") return "valid: a " + s.outcome + " run; only won runs are ranked";
    return WonSentence(s);
}

StandingClass ClassifyStanding(const RunStanding& s) {
    if (!s.known || !StandingIsFinal(s.state)) return StandingUndecided;
    if (s.state != "valid") return StandingNotAccepted;
    if (s.outcome != "won" || s.standing == "ranked" || s.standing == "bot") return StandingAccepted;
    return s.standing == "held" ? StandingHeld : StandingNotAccepted;
}

void ReadRunAnswer(const std::string& text, RunStanding* s) {
    *s = RunStanding{false, std::string(), std::string(), std::string(), std::string(), std::string(), 0, 0,
                     std::string(), 0, std::string()};
    Json body = ParsedAnswer(text);
    const Json* state = FieldOf(body, "state");
    const Json* outcome = FieldOf(body, "outcome");
    if (!state || !state->is_string()) return;
    // A valid run always says how it ended; without that the answer says nothing to go by.
    if (state->get<std::string>() == "valid" && !(outcome && outcome->is_string())) return;
    s->known = true;
    s->state = state->get<std::string>();
    s->verdict = OneLine(TextField(body, "verdict"));
    s->outcome = TextField(body, "outcome");
    s->rankAll = NumberField(body, "rank");
    s->reason = OneLine(TextField(body, "reason"));
    s->mapId = NumberField(body, "map");
    std::string medal = TextField(body, "medal");
    if (medal == "author" || medal == "gold" || medal == "silver" || medal == "bronze") s->medal = medal;
    if (s->state != "valid" || s->outcome != "won") return;
    // A server from before standings ranks every valid won run; one of another kind says nothing.
    const Json* standing = FieldOf(body, "standing");
    s->standing = !standing ? "ranked" : standing->is_string() ? standing->get<std::string>() : std::string();
}

void ReadRunStanding(const std::string& server, const std::string& name, long long runId, RunStanding* s) {
    HttpRequest request = {"GET", ServerBase(server) + "/api/runs/" + std::to_string(runId), std::string(),
                           std::string(), ReadTimeoutSeconds, AnswerMaxBytes};
    HttpAnswer answer;
    ReadRunAnswer(std::string(), s);
    if (!HttpExchange(request, &answer)) {
        s->sentence = "The server at " + server + " did not answer (" + answer.failure + ").";
        return;
    }
    if (answer.status != 200) {
        s->sentence = RefusalText(answer);
        return;
    }
    ReadRunAnswer(answer.body, s);
    if (!s->known) {
        s->sentence = "The server's answer about run " + std::to_string(runId) + " could not be read.";
        return;
    }
    if (s->standing == "ranked") s->rankDay = RankToday(server, name, runId, s->mapId);
    s->sentence = StandingSentence(*s);
}

bool WaitForVerdict(const std::string& server, const std::string& name, long long runId, int seconds,
                    void (*tell)(const std::string& line, void* data), void* data, const volatile bool* stop,
                    RunStanding* standing) {
    std::string told;
    Uint32 start = SDL_GetTicks();
    for (;;) {
        ReadRunStanding(server, name, runId, standing);
        if (standing->sentence != told) tell(standing->sentence, data);
        told = standing->sentence;
        if (standing->known && StandingIsFinal(standing->state)) return true;
        for (int waited = 0; waited < PollSeconds * 10; waited++) {
            if (stop && *stop) return false;
            if (SDL_GetTicks() - start > (Uint32)seconds * 1000) return false;
            SDL_Delay(100);
        }
    }
}

// ---- The player's folder

static std::string ReadWholeFile(const char* path) {
    std::string text;
    FILE* in = fopen(path, "rb");
    if (!in) return text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0 && text.size() < (1 << 20)) text.append(chunk, got);
    fclose(in);
    return text;
}

// Calls line for each line of text with its trailing CR and spaces cut.
template <class Line>
static void EachLine(const std::string& text, Line line) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string one = text.substr(at, end - at);
        while (!one.empty() && (one.back() == '\r' || one.back() == ' ' || one.back() == '\t')) one.pop_back();
        line(one);
        at = end + 1;
    }
}

std::string ReadPlayerKey(const char* path, const std::string& name) {
    std::string key;
    EachLine(ReadWholeFile(path), [&](const std::string& line) {
        size_t space = line.find(' ');
        if (space != std::string::npos && SameName(line.substr(0, space), name)) key = line.substr(space + 1);
    });
    return key;
}

bool KeepPlayerKey(const char* path, const std::string& name, const std::string& key) {
    std::string text;
    EachLine(ReadWholeFile(path), [&](const std::string& line) {
        size_t space = line.find(' ');
        if (!line.empty() && !(space != std::string::npos && SameName(line.substr(0, space), name))) text += line + "\n";
    });
    text += name + " " + key + "\n";
    return WriteFileAtomicallyAs(path, text.data(), text.size(), 0600);
}

void ReadBoardSettings(const char* path, std::string* server, std::string* name) {
    Settings settings = LoadSettingsFile(path);
    if (settings.recordsServer[0]) *server = settings.recordsServer;
    if (settings.recordsName[0]) *name = settings.recordsName;
}
