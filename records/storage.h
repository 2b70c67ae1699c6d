// Where the server keeps players, runs, replay files and boards: one small interface over
// SQLite (one file) and PostgreSQL (several servers sharing one database and one queue).
// Every call takes a connection of its own from a pool, so any thread may call any of them.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "storage_postgres.h"
#include "storage_sqlite.h"

enum StorageKind { StorageSqlite, StoragePostgres };

// One connection of the chosen kind.
struct StorageConnection {
    SqliteConnection lite;
    PostgresConnection pg;
};

// The open database: its kind and a pool of connections.
struct Storage {
    StorageKind kind;
    std::mutex lock;
    std::condition_variable returned;
    std::vector<StorageConnection*> idle;
    std::vector<StorageConnection*> all;
    std::mutex writer;  // SQLite has one writer at a time: waiting here beats its busy handler's sleeps
};

// A claimed name.
struct PlayerRecord {
    long long id;
    std::string name;
    std::string keyHash;  // SHA-256 of the player's key, in hex
    bool banned;
    std::string banReason;  // the moderator's reason, when banned
};

// A run as stored, with its player's name.
struct RunRecord {
    long long id;
    long long playerId;
    std::string name;
    std::string state;  // queued, verifying, valid, invalid or unreadable
    std::string verdict;
    int outcome, timeMs, kills, frames;
    long long acceptedMs;
    std::string sha256;
    std::string dailyDay;  // the daily board's day it stands on, or empty
    int verifications;     // how many verdicts were recorded (one, once verified)
    std::string standing;  // ranked, held, bot, rejected or hidden for a valid won run; else empty
    std::string reason;    // the sentence that held, rejected or hid it; else empty
    bool banned;           // its player's name is banned
    std::string banReason;
    long long mapId = 0;   // the published map it was played on; 0: the shipped map
};

// A run to store: the file and the facts its header gave, and the player (or the name to claim).
struct NewRun {
    long long playerId;    // 0: claim `name` with `keyHash` in the same transaction
    std::string name, nameKey, keyHash;
    std::string sha256, bytes;
    int frames;
    long long acceptedMs;
    std::string day, month, dailyDay;
    long long mapId = 0;        // the published map it is on; 0: the shipped map
    long long carriedFrom = 0;  // the run of an older version it was carried over from; 0: none
};

enum AddResult { AddStored, AddNameTaken, AddDuplicate, AddFailed };

// A run taken from the queue by one verifier, with its file.
struct RunClaim {
    long long runId;
    std::string token;  // who holds it; only the holder can record the verdict
    int frames;
    std::string bytes;
    std::string mapBytes = "";  // the server's own copy of the run's map; empty: the shipped map
    bool carried = false;  // carried over from an older version of its map: played on this one
};

// What the verifier found.
struct RunVerdict {
    std::string state;  // valid, invalid or unreadable
    std::string verdict;
    int outcome, timeMs, kills;
    int verifyMs;
    bool botMark;            // the file says the autoplay bot recorded it
    std::string holdReason;  // the measure's sentence when the input looked machine-made; else empty
};

// One row of a board.
struct BoardRow {
    long long rank;
    std::string name;
    int timeMs, kills;
    long long acceptedMs;
    long long runId;
};

// The standing a valid won run takes from its verdict: bot, held or ranked.
std::string StandingOf(const RunVerdict& verdict);

// Opens "sqlite:FILE" or "postgresql://...", migrates the schema and prepares the statements.
// `durable` off lets a benchmark fill a database without a sync per commit.
bool OpenStorage(const std::string& url, int connections, bool durable, Storage** storage, std::string* why);
// Closes every connection.
void CloseStorage(Storage* storage);

// Finds a player by the name's lower-case form: 1 found, 0 none, -1 the database failed.
int FindPlayer(Storage* storage, const std::string& nameKey, PlayerRecord* player);
// Stores a run (and claims its name when it has no player yet) in one transaction.
AddResult AddRun(Storage* storage, const NewRun& run, long long* runId, std::string* why);
// Finds a run by number or by its file's SHA-256: 1 found, 0 none, -1 failed.
int FindRun(Storage* storage, long long runId, RunRecord* run);
int FindRunBySha(Storage* storage, const std::string& sha256, RunRecord* run);
// The run's replay file: 1 found, 0 none, -1 failed.
int ReadReplay(Storage* storage, long long runId, std::string* bytes);
// Runs waiting for a verifier; -1 when the database failed.
long long CountQueued(Storage* storage);
// Runs by state, for the metrics; false when the database failed.
bool CountStates(Storage* storage, std::vector<std::pair<std::string, long long>>* counts);
// Valid won runs by standing, for the metrics; false when the database failed.
bool CountStandings(Storage* storage, std::vector<std::pair<std::string, long long>>* counts);

// Takes the oldest queued run, or one whose verifier's lease ran out, for `leaseMs`: 1 claimed,
// 0 nothing to do, -1 failed.
int ClaimRun(Storage* storage, long long nowMs, long long leaseMs, const std::string& token, RunClaim* claim);
// Extends a claim's lease to `leaseMs` from now while its verifier runs: 1 still held, 0 the
// claim was lost (its lease had run out and another verifier took the run), -1 failed.
int RenewClaim(Storage* storage, const RunClaim& claim, long long nowMs, long long leaseMs);
// Records the verdict and places a valid won run on its boards, once: 1 done, 0 the claim was
// lost to another verifier, -1 failed.
int FinishRun(Storage* storage, const RunClaim& claim, const RunVerdict& verdict, std::string* why);

// A page of a board's period, best first; false when the database failed.
bool ReadBoard(Storage* storage, const std::string& board, const std::string& period, long long offset, int limit,
               std::vector<BoardRow>* rows);
// The boards' rows of one player made again from their runs as they stand now, on every period
// their runs are on: the best ranked run is the row; a banned name has none.
bool RecomputePlayerBoards(Storage* storage, long long playerId, std::string* why);

// Where a player stands on a board's period: 1 with the rank, 0 not on it, -1 failed.
int PlayerRank(Storage* storage, const std::string& board, const std::string& period, long long playerId,
               long long* rank);
// The rank of a run on the all-time board when it is its player's best there: 1, 0 not, -1 failed.
int RunRank(Storage* storage, const RunRecord& run, long long* rank);

// ---- Moderation (admin.cpp gives it its words)

enum ModerationStatus { ModerationDone, ModerationUnknown, ModerationRefused, ModerationChanged, ModerationFailed };

// A moderator's action on one run or one name.
struct ModerationAction {
    std::string verb;      // approve, reject, hide, restore, ban, unban
    long long runId;       // for the run's verbs
    std::string name;      // for ban and unban
    std::string actor, reason;
    std::string expected;  // the standing the moderator saw; empty: the one read now
    long long nowMs;
};

// What came of it: the status, the standings before and after (for a name: banned or not), and
// a sentence for the moderator.
struct ModerationOutcome {
    ModerationStatus status;
    std::string before, after, message;
};

// One row of the audit trail.
struct AuditRow {
    long long id, atMs;
    std::string actor, action, target, reason, before, after;
};

// Which runs a moderator lists: by standing and name ("" any), newest first.
struct RunFilter {
    std::string standing, name;
    int limit;
};

// A banned name.
struct BanRecord {
    std::string name, reason;
};

// Carries out an action in one transaction with its audit row; only when the run (or name) still
// stands as it was read does it change anything.
void Moderate(Storage* storage, const ModerationAction& action, ModerationOutcome* outcome);
// Valid won runs by the filter; false when the database failed.
bool ListRuns(Storage* storage, const RunFilter& filter, std::vector<RunRecord>* runs);
// The audit trail, newest first; false when the database failed.
bool ReadAudit(Storage* storage, int limit, std::vector<AuditRow>* rows);
// The banned names; false when the database failed.
bool ListBans(Storage* storage, std::vector<BanRecord>* bans);

// ---- Measuring the runs a database from before the standings held

// A valid won run still to be measured, taken for `leaseMs`: 1 taken, 0 none, -1 failed.
int ClaimMeasure(Storage* storage, long long nowMs, long long leaseMs, long long* runId, long long* lease, int* frames,
                 std::string* bytes);
// Records the measured standing (only while the run is still ranked) and ends the claim.
int FinishMeasure(Storage* storage, long long runId, long long lease, const RunVerdict& verdict, std::string* why);

// ---- Tables other modules keep: their statements are prepared on every connection after these

// A statement of another module: SQLite's text, PostgreSQL's when it differs (null: the same),
// whether it writes (SQLite's writers take turns) and whether its one column is a file's bytes.
struct ModuleStatement {
    const char* sqlite;
    const char* postgres;
    bool writes;
    bool binaryResult;
};
// A module's statements, numbered by their place in its list.
struct ModuleStatements {
    const ModuleStatement* list;
    int count;
};
// Runs statement `index` of a module's list on a pooled connection, outside any transaction.
SqlStatus RunModuleStatement(Storage* storage, const ModuleStatements& module, int index,
                             const std::vector<SqlParam>& params, SqlRows* rows);
