#include "submissions.h"

#include <cstring>
#include <mutex>

#include "boards.h"
#include "map_publish.h"
#include "players.h"
#include "rate_limit.h"
#include "replay/format.h"

static const int QueueFullRetrySeconds = 30;
static const int DatabaseRetrySeconds = 5;

static void Refuse(SubmissionAnswer* answer, int status, const std::string& why, int retryAfter = 0) {
    *answer = SubmissionAnswer{status, {{"error", why}}, retryAfter};
}

static void Accepted(SubmissionAnswer* answer, int status, long long runId, const std::string& state) {
    *answer = SubmissionAnswer{status, {{"id", runId}, {"state", state}, {"url", "/api/runs/" + std::to_string(runId)}}, 0};
}

bool DailyCandidateSeed(const uint8_t* bytes, size_t size, unsigned* seed) {
    ReplayFile file;
    char why[160];
    if (!ParseReplay(bytes, size, &file, why, sizeof why) || file.header.formatVersion < 2) return false;
    // Later games of a daily session keep the day's seed but meet other zombies: only the first
    // game after seeding, which has drawn nothing yet, is the daily run.
    if (file.header.randomDraws != 0) return false;
    *seed = file.header.seed;
    return true;
}

// The queue's length: counting it for every submission would cost more than storing the run
// at a thousand a second, so far below the limit a count at most a fifth of a second old will
// do, with the runs accepted since added; near the limit it is counted every time.
struct QueueGauge {
    std::mutex lock;
    double countedAt = -1;
    long long count = 0;
};
static QueueGauge TheQueueGauge;

long long QueueLength(Storage* storage, long long queueMax) {
    std::lock_guard<std::mutex> hold(TheQueueGauge.lock);
    double now = SteadySeconds();
    long long slack = queueMax / 10 > 100 ? queueMax / 10 : 100;
    bool fresh = TheQueueGauge.countedAt >= 0 && now - TheQueueGauge.countedAt < 0.2;
    if (fresh && TheQueueGauge.count + slack < queueMax) return TheQueueGauge.count;
    long long counted = CountQueued(storage);
    if (counted >= 0) TheQueueGauge.count = counted, TheQueueGauge.countedAt = now;
    return counted;
}

void CountAccepted() {
    std::lock_guard<std::mutex> hold(TheQueueGauge.lock);
    TheQueueGauge.count++;
}

bool CheckReplayVersion(const GameFacts& facts, const std::string& bytes, ReplayFile* file, SubmissionAnswer* answer) {
    char why[160];
    if (!ParseReplay((const uint8_t*)bytes.data(), bytes.size(), file, why, sizeof why)) {
        Refuse(answer, 400, std::string("The file is not a replay this server reads (") + why + ").");
        return false;
    }
    if (file->header.formatVersion < 2) {
        Refuse(answer, 422, "Replays of format version 1 are refused: they do not record the seed the game started from.");
        return false;
    }
    std::string version(file->header.gameVersion, strnlen(file->header.gameVersion, sizeof file->header.gameVersion));
    if (version != facts.gameVersion) {
        Refuse(answer, 422, "The run was recorded with game version " + version + "; this server plays version " +
                                facts.gameVersion + ".");
        return false;
    }
    return true;
}

// The header against this server's game and maps: false with the refusal made. A run on
// another map than the shipped one ranks on that map when it is published here.
static bool CheckHeader(Storage* storage, const GameFacts& facts, const std::string& bytes, ReplayFile* file,
                        long long* mapId, SubmissionAnswer* answer) {
    if (!CheckReplayVersion(facts, bytes, file, answer)) return false;
    *mapId = 0;
    if (file->header.courseHash == facts.courseHash) return true;
    return FindRunMap(storage, file->header.courseHash, mapId, answer);
}

// Whether the sender may submit under the name: false with the refusal made.
bool CheckKey(const PlayerRecord& player, const std::string& authorization, SubmissionAnswer* answer) {
    std::string key = BearerKey(authorization);
    if (key.empty()) {
        Refuse(answer, 401, "The name " + player.name + " is claimed; send its key as Authorization: Bearer KEY.");
        return false;
    }
    if (!PlayerKeyMatches(key, player.keyHash)) {
        Refuse(answer, 403, "The key does not match the name " + player.name + ".");
        return false;
    }
    return true;
}

// The same file sent again: the run it made before.
static bool AnswerKnownRun(Storage* storage, const std::string& sha, SubmissionAnswer* answer) {
    RunRecord run;
    int found = FindRunBySha(storage, sha, &run);
    if (found < 0) Refuse(answer, 503, "The database is not answering; try again later.", DatabaseRetrySeconds);
    if (found > 0) Accepted(answer, 200, run.id, run.state);
    return found != 0;
}

void Submit(Storage* storage, const GameFacts& facts, long long queueMax, const Submission& submission,
            SubmissionAnswer* answer) {
    if (!ValidPlayerName(submission.name))
        return Refuse(answer, 400, "The name must be 3 to 16 letters, digits, - or _.");
    if (submission.bytes.empty()) return Refuse(answer, 400, "The body must be a .qreplay file.");
    PlayerRecord player = {0, "", "", false, ""};
    int known = FindPlayer(storage, PlayerNameKey(submission.name), &player);
    if (known < 0) return Refuse(answer, 503, "The database is not answering; try again later.", DatabaseRetrySeconds);
    if (known && player.banned) return Refuse(answer, 403, "The name " + player.name + " is banned: " + player.banReason);
    // The same file again is the same run, whoever sends it: a client whose first answer was
    // lost can ask again, and nothing new is stored.
    std::string sha = Sha256Hex(submission.bytes.data(), submission.bytes.size());
    if (AnswerKnownRun(storage, sha, answer)) return;
    if (known && !CheckKey(player, submission.authorization, answer)) return;
    ReplayFile file;
    long long mapId = 0;
    if (!CheckHeader(storage, facts, submission.bytes, &file, &mapId, answer)) return;
    long long queued = QueueLength(storage, queueMax);
    if (queued < 0) return Refuse(answer, 503, "The database is not answering; try again later.", DatabaseRetrySeconds);
    if (queued >= queueMax)
        return Refuse(answer, 503, "The queue of runs to verify is full; send the run again later.", QueueFullRetrySeconds);

    NewRun run;
    std::string key = known ? std::string() : NewPlayerKey();
    if (!known && key.empty()) return Refuse(answer, 503, "No key could be made for the name; try again later.", 5);
    unsigned seed = 0;
    bool seeded = !mapId && DailyCandidateSeed((const uint8_t*)submission.bytes.data(), submission.bytes.size(), &seed);
    run.playerId = player.id;
    run.name = submission.name;
    run.nameKey = PlayerNameKey(submission.name);
    run.keyHash = known ? std::string() : Sha256Hex(key.data(), key.size());
    run.sha256 = sha;
    run.bytes = submission.bytes;
    run.frames = (int)file.header.frameCount;
    run.acceptedMs = submission.nowMs;
    run.day = BoardPeriod(BoardDay, submission.nowMs);
    run.month = BoardPeriod(BoardMonth, submission.nowMs);
    run.dailyDay = seeded ? DailyDayFor(seed, submission.nowMs) : std::string();
    run.mapId = mapId;
    long long runId = 0;
    std::string why;
    AddResult added = AddRun(storage, run, &runId, &why);
    if (added == AddDuplicate && AnswerKnownRun(storage, sha, answer)) return;
    if (added == AddNameTaken) return Refuse(answer, 403, "The name " + submission.name + " was just claimed by another run.");
    if (added != AddStored) return Refuse(answer, 503, "The run could not be stored; try again later.", DatabaseRetrySeconds);
    CountAccepted();
    Accepted(answer, 202, runId, "queued");
    if (!known) answer->body["key"] = key;
}
