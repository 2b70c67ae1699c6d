/*
 * Keeps players, replays, runs, boards and the moderators' audit trail in SQLite or PostgreSQL
 * behind one set of functions. OpenStorage opens a pool of connections, brings the schema up to
 * date on the first and prepares the same numbered statements on each. A run enters through
 * AddRun, is leased by ClaimRun, held by RenewClaim and settled by FinishRun, which writes its
 * standing and its board rows in one transaction. Moderation and late measuring change a standing
 * or a ban, then make that player's board rows again. On SQLite, writing transactions also take
 * turns on one mutex.
 */
#include "storage.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <string>

#include "boards.h"
#include "map_store.h"
#include "players.h"
#include "run_stats_store.h"
#include "storage_core.h"

// The schema, one numbered step after another; a database records the steps it has taken.
// {ID} and {BYTES} become each back end's own words for a growing key and a file's bytes.
static const char* const Migrations[] = {
    // 1: players, replay files by their SHA-256, runs with their queue state, and boards.
    "CREATE TABLE players (id {ID}, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
    " key_hash TEXT NOT NULL, created_ms BIGINT NOT NULL);"
    "CREATE TABLE replays (sha256 TEXT PRIMARY KEY, bytes {BYTES} NOT NULL);"
    "CREATE TABLE runs (id {ID}, player_id BIGINT NOT NULL REFERENCES players(id),"
    " sha256 TEXT NOT NULL UNIQUE REFERENCES replays(sha256), state TEXT NOT NULL,"
    " verdict TEXT NOT NULL DEFAULT '', outcome INTEGER NOT NULL DEFAULT 0,"
    " time_ms INTEGER NOT NULL DEFAULT 0, kills INTEGER NOT NULL DEFAULT 0, frames INTEGER NOT NULL,"
    " accepted_ms BIGINT NOT NULL, day TEXT NOT NULL, month TEXT NOT NULL, daily_day TEXT,"
    " lease_until_ms BIGINT NOT NULL DEFAULT 0, claim TEXT NOT NULL DEFAULT '',"
    " verifications INTEGER NOT NULL DEFAULT 0, verify_ms INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX runs_by_state ON runs (state, id);"
    "CREATE TABLE board (board TEXT NOT NULL, period TEXT NOT NULL,"
    " player_id BIGINT NOT NULL REFERENCES players(id), run_id BIGINT NOT NULL REFERENCES runs(id),"
    " time_ms INTEGER NOT NULL, kills INTEGER NOT NULL, accepted_ms BIGINT NOT NULL,"
    " PRIMARY KEY (board, period, player_id));"
    "CREATE INDEX board_order ON board (board, period, time_ms, run_id);",
    // 2: each board row keeps its place, so that reading a page or a player's neighbours is an
    // index range rather than a count of everyone ahead.
    "ALTER TABLE board ADD COLUMN place BIGINT NOT NULL DEFAULT 0;"
    "UPDATE board SET place = (SELECT COUNT(*) FROM board AS ahead WHERE ahead.board = board.board"
    " AND ahead.period = board.period AND (ahead.time_ms < board.time_ms"
    " OR (ahead.time_ms = board.time_ms AND ahead.run_id <= board.run_id)));"
    "CREATE INDEX board_places ON board (board, period, place);",
    // 3: every valid won run has a standing (only ranked runs are on the players' boards), names
    // can be banned, and every moderator's action leaves a row in the audit trail. The runs
    // verified before keep their places until the background measures them once.
    "ALTER TABLE runs ADD COLUMN standing TEXT;"
    "ALTER TABLE runs ADD COLUMN reason TEXT;"
    "ALTER TABLE runs ADD COLUMN hold_reason TEXT;"
    "ALTER TABLE runs ADD COLUMN standing_before TEXT;"
    "ALTER TABLE runs ADD COLUMN measure_due_ms BIGINT;"
    "UPDATE runs SET standing = 'ranked', measure_due_ms = 0 WHERE state = 'valid' AND outcome = 1;"
    "ALTER TABLE players ADD COLUMN ban_reason TEXT;"
    "CREATE TABLE audit (id {ID}, at_ms BIGINT NOT NULL, actor TEXT NOT NULL, action TEXT NOT NULL,"
    " target TEXT NOT NULL, reason TEXT NOT NULL, standing_before TEXT NOT NULL, standing_after TEXT NOT NULL);"
    "CREATE INDEX runs_by_standing ON runs (standing, id);"
    "CREATE INDEX runs_by_player ON runs (player_id, id);"
    "CREATE INDEX runs_to_measure ON runs (measure_due_ms) WHERE measure_due_ms IS NOT NULL;",
    RUN_STATS_MIGRATION,
    // 5: the players' maps, their boards, reports and the featured map (map_store.cpp).
    MapsSchema(),
};
// A step's number is its position counted from 1, and databases remember the highest they have
// taken. New steps therefore go at the end; one put in the middle would shift the numbers already
// recorded.
static const int MigrationCount = sizeof Migrations / sizeof Migrations[0];

// Run is given just a number, and Statement counts from 0 as well. These numbers are therefore
// good only inside Migrate, before PrepareStatements sets up the main list on the same connection.
enum MigrationStatement { MsBegin, MsCommit, MsRollback, MsNewest, MsRecord, MigrationStatementCount };

// IMMEDIATE takes SQLite's write lock at the start of the transaction, rather than at its first
// write, where another writer could make the step fail halfway.
static const char* const SqliteMigrationStatements[MigrationStatementCount] = {
    "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", "SELECT COALESCE(MAX(number), 0) FROM migrations",
    "INSERT INTO migrations (number, applied_ms) VALUES (?, ?)",
};
static const char* const PostgresMigrationStatements[MigrationStatementCount] = {
    "BEGIN", "COMMIT", "ROLLBACK", "SELECT COALESCE(MAX(number), 0) FROM migrations",
    "INSERT INTO migrations (number, applied_ms) VALUES (?, ?)",
};
// Must have at least as many entries as there are migration statements, because Prepare is handed
// that count with it.
static const bool NoBinaryResults[64] = {};

// The values are positions in Statements and the numbers handed to Run, so the two must keep one
// order. StatementCount is also where the maps' statements begin.
enum Statement {
    StBegin, StCommit, StRollback,
    StFindPlayer, StAddPlayer, StAddReplay, StAddRun,
    StFindRun, StFindRunBySha, StReadReplay, StReplayBySha,
    StCountQueued, StCountStates,
    StClaim, StRenew, StFinish, StLockBoard, StMakeRoom, StPlaceOnBoard,
    StReadBoard, StPlayerEntry, StRankOf,
    StPlayerBanned, StRemoveFromBoard, StCloseGap, StBestRun, StPlayerPeriods,
    StRunStanding, StSetStanding, StAudit, StBan, StUnban, StListRuns, StReadAudit, StListBans,
    StClaimMeasure, StFinishMeasure, StCountStandings,
    StatementCount
};

// RunOf reads these columns by position, 0 for the run's id to 17 for its map, so a change here
// needs the same change there. The statements that use it add just a WHERE and what follows.
#define RUN_COLUMNS                                                                                           \
    "SELECT runs.id, runs.player_id, players.name, runs.state, runs.verdict, runs.outcome, runs.time_ms,"  \
    " runs.kills, runs.frames, runs.accepted_ms, runs.sha256, COALESCE(runs.daily_day, ''),"              \
    " runs.verifications, COALESCE(runs.standing, ''), COALESCE(runs.reason, ''),"                          \
    " CASE WHEN players.ban_reason IS NULL THEN 0 ELSE 1 END, COALESCE(players.ban_reason, ''),"          \
    " COALESCE(runs.map_id, 0)"                                                                            \
    " FROM runs JOIN players ON players.id = runs.player_id"
// A run being verified is a candidate again once its lease has run out, so one whose verifier
// stopped is not stuck. The lowest id goes first, which gives a returned run its old place in the
// queue.
#define CLAIM_CANDIDATE                                                                                       \
    "SELECT id FROM runs WHERE state = 'queued' OR (state = 'verifying' AND lease_until_ms < ?)"          \
    " ORDER BY id LIMIT 1"
// Parameters are bound in the order of the text: the new lease's end, the claim's token, then the
// present time for the candidate.
#define CLAIM_UPDATE "UPDATE runs SET state = 'verifying', lease_until_ms = ?, claim = ? WHERE id = ("
// Begins with the parenthesis that closes the candidate, so that PostgreSQL's locking clause can
// be put in just before it.
#define CLAIM_RETURNING ") RETURNING id, frames, sha256, COALESCE(map_id, 0), COALESCE(carried_from, 0)"


// An entry holds the SQLite text, the PostgreSQL text (null when the first serves both) and
// whether the result is binary. Several statements return the rows they changed, and the callers
// take an empty result to mean that the condition no longer held.
static const StatementText Statements[StatementCount] = {
    {"BEGIN IMMEDIATE", "BEGIN", false},
    {"COMMIT", nullptr, false},
    {"ROLLBACK", nullptr, false},
    {"SELECT id, name, key_hash, CASE WHEN ban_reason IS NULL THEN 0 ELSE 1 END, COALESCE(ban_reason, '')"
     " FROM players WHERE name_key = ?",
     nullptr, false},
    {"INSERT INTO players (name, name_key, key_hash, created_ms) VALUES (?, ?, ?, ?) RETURNING id", nullptr, false},
    {"INSERT INTO replays (sha256, bytes) VALUES (?, ?) ON CONFLICT (sha256) DO NOTHING", nullptr, false},
    {"INSERT INTO runs (player_id, sha256, state, frames, accepted_ms, day, month, daily_day, map_id, carried_from)"
     " VALUES (?, ?, 'queued', ?, ?, ?, ?, ?, ?, ?) RETURNING id",
     nullptr, false},
    {RUN_COLUMNS " WHERE runs.id = ?", nullptr, false},
    {RUN_COLUMNS " WHERE runs.sha256 = ?", nullptr, false},
    {"SELECT replays.bytes FROM replays JOIN runs ON runs.sha256 = replays.sha256 WHERE runs.id = ?", nullptr, true},
    {"SELECT bytes FROM replays WHERE sha256 = ?", nullptr, true},
    {"SELECT COUNT(*) FROM runs WHERE state = 'queued'", nullptr, false},
    {"SELECT state, COUNT(*) FROM runs GROUP BY state", nullptr, false},
    {CLAIM_UPDATE CLAIM_CANDIDATE CLAIM_RETURNING, CLAIM_UPDATE CLAIM_CANDIDATE " FOR UPDATE SKIP LOCKED" CLAIM_RETURNING,
     false},
    {"UPDATE runs SET lease_until_ms = ? WHERE id = ? AND state = 'verifying' AND claim = ? RETURNING id", nullptr, false},
    {"UPDATE runs SET state = ?, verdict = ?, outcome = ?, time_ms = ?, kills = ?, verify_ms = ?, standing = ?,"
     " reason = ?, hold_reason = ?, verifications = verifications + 1, claim = ''"
     " WHERE id = ? AND state = 'verifying' AND claim = ?"
     " RETURNING player_id, accepted_ms, day, month, COALESCE(daily_day, ''), COALESCE(map_id, 0)",
     nullptr, false},
    // Writers of one board take turns: on SQLite every writer does already.
    {"SELECT ?", "SELECT pg_advisory_xact_lock(hashtext(?))", false},
    {"UPDATE board SET place = place + 1 WHERE board = ? AND period = ? AND place >= ? AND place < ?", nullptr, false},
    {"INSERT INTO board (board, period, player_id, run_id, time_ms, kills, accepted_ms, place)"
     " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (board, period, player_id) DO UPDATE SET run_id = excluded.run_id,"
     " time_ms = excluded.time_ms, kills = excluded.kills, accepted_ms = excluded.accepted_ms, place = excluded.place",
     nullptr, false},
    // Each name looked up by its key: joined instead, the prepared read of 100 rows took seven
    // times as long on PostgreSQL.
    {"SELECT board.run_id, (SELECT players.name FROM players WHERE players.id = board.player_id), board.time_ms,"
     " board.kills, board.accepted_ms, board.place FROM board WHERE board.board = ? AND board.period = ?"
     " AND board.place > ? AND board.place <= ? ORDER BY board.place",
     nullptr, false},
    {"SELECT run_id, time_ms, place FROM board WHERE board = ? AND period = ? AND player_id = ?", nullptr, false},
    // Counted only when a board changes. Two index ranges rather than one OR, so that neither
    // back end walks the whole board.
    {"SELECT (SELECT COUNT(*) FROM board WHERE board = ? AND period = ? AND time_ms < ?)"
     " + (SELECT COUNT(*) FROM board WHERE board = ? AND period = ? AND time_ms = ? AND run_id < ?)",
     nullptr, false},
    {"SELECT CASE WHEN ban_reason IS NULL THEN 0 ELSE 1 END FROM players WHERE id = ?", nullptr, false},
    {"DELETE FROM board WHERE board = ? AND period = ? AND player_id = ? RETURNING place", nullptr, false},
    {"UPDATE board SET place = place - 1 WHERE board = ? AND period = ? AND place > ?", nullptr, false},
    // A player's best run of a standing on one period: the period's column named by the board.
    {"SELECT id, time_ms, kills, accepted_ms FROM runs WHERE player_id = ? AND standing = ?"
     " AND (? = 1 OR month = ? OR day = ? OR daily_day = ?) AND COALESCE(map_id, 0) = ? ORDER BY time_ms, id LIMIT 1",
     nullptr, false},
    {"SELECT DISTINCT month, day, COALESCE(daily_day, ''), COALESCE(map_id, 0) FROM runs WHERE player_id = ?"
     " AND standing IS NOT NULL",
     nullptr, false},
    {"SELECT COALESCE(standing, ''), COALESCE(standing_before, ''), COALESCE(hold_reason, ''), player_id"
     " FROM runs WHERE id = ?",
     nullptr, false},
    // Changes a standing only from the one the moderator read: of two at once, one wins.
    {"UPDATE runs SET standing = ?, reason = ?, standing_before = ? WHERE id = ? AND standing = ? RETURNING player_id",
     nullptr, false},
    {"INSERT INTO audit (at_ms, actor, action, target, reason, standing_before, standing_after)"
     " VALUES (?, ?, ?, ?, ?, ?, ?)",
     nullptr, false},
    {"UPDATE players SET ban_reason = ? WHERE name_key = ? AND ban_reason IS NULL RETURNING id, name", nullptr, false},
    {"UPDATE players SET ban_reason = NULL WHERE name_key = ? AND ban_reason IS NOT NULL RETURNING id, name", nullptr,
     false},
    {RUN_COLUMNS " WHERE runs.standing IS NOT NULL AND (CAST(? AS TEXT) = '' OR runs.standing = ?)"
     " AND (CAST(? AS TEXT) = '' OR players.name_key = ?) ORDER BY runs.id DESC LIMIT ?",
     nullptr, false},
    {"SELECT id, at_ms, actor, action, target, reason, standing_before, standing_after FROM audit"
     " ORDER BY id DESC LIMIT ?",
     nullptr, false},
    {"SELECT name, ban_reason FROM players WHERE ban_reason IS NOT NULL ORDER BY name_key", nullptr, false},
    {"UPDATE runs SET measure_due_ms = ? WHERE id = (SELECT id FROM runs WHERE measure_due_ms IS NOT NULL"
     " AND measure_due_ms < ? ORDER BY id LIMIT 1) RETURNING id, sha256, frames",
     "UPDATE runs SET measure_due_ms = ? WHERE id = (SELECT id FROM runs WHERE measure_due_ms IS NOT NULL"
     " AND measure_due_ms < ? ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, sha256, frames",
     false},
    // A moderator may have acted on the run meanwhile: the measure then changes nothing.
    {"UPDATE runs SET measure_due_ms = NULL, standing = CASE WHEN standing = 'ranked' THEN ? ELSE standing END,"
     " reason = CASE WHEN standing = 'ranked' THEN ? ELSE reason END, hold_reason = ?"
     " WHERE id = ? AND measure_due_ms = ? RETURNING player_id, standing",
     nullptr, false},
    {"SELECT standing, COUNT(*) FROM runs WHERE standing IS NOT NULL GROUP BY standing", nullptr, false},
};

// Empty text gives 0, so a NULL column reads as 0.
static long long Number(const std::string& text) { return strtoll(text.c_str(), nullptr, 10); }

long long SqlNumber(const std::string& text) { return Number(text); }
// The number of the maps' first statement, for code that cannot see the enum.
const int CoreStatementCount = StatementCount;

static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again without end.
    for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Takes plain SQL that need not be prepared, such as a migration step with several statements in
// one text.
static bool Exec(Storage* storage, StorageConnection* c, const char* sql, std::string* why) {
    return storage->kind == StorageSqlite ? ExecSqlite(&c->lite, sql, why) : ExecPostgres(&c->pg, sql, why);
}

// The number must have been prepared on this very connection; statements belong to a connection,
// not to the storage.
static SqlStatus Run(Storage* storage, StorageConnection* c, int statement, const std::vector<SqlParam>& params,
                     SqlRows* rows, std::string* why) {
    return storage->kind == StorageSqlite ? RunSqlite(&c->lite, statement, params, rows, why)
                                          : RunPostgres(&c->pg, statement, params, rows, why);
}

// The binary flags matter to PostgreSQL alone; the SQLite side is not given them.
static bool Prepare(Storage* storage, StorageConnection* c, const char* const* sqls, const bool* binary, int count,
                    std::string* why) {
    return storage->kind == StorageSqlite ? PrepareSqlite(&c->lite, sqls, count, why)
                                          : PreparePostgres(&c->pg, sqls, binary, count, why);
}

static bool Connect(Storage* storage, const std::string& target, StorageConnection* c, std::string* why) {
    return storage->kind == StorageSqlite ? OpenSqlite(target, &c->lite, why) : OpenPostgres(target, &c->pg, why);
}

static void Disconnect(Storage* storage, StorageConnection* c) {
    if (storage->kind == StorageSqlite) CloseSqlite(&c->lite);
    else ClosePostgres(&c->pg);
}

// The step and its row in migrations share one transaction. A step that fails is rolled back
// together with its number, so the next start tries it again.
static bool ApplyMigration(Storage* storage, StorageConnection* c, int number, std::string* why) {
    SqlRows rows;
    // Steps are numbered from 1 and the array from 0.
    std::string sql = Replace(Migrations[number - 1], "{ID}",
                              storage->kind == StorageSqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY");
    sql = Replace(sql, "{BYTES}", storage->kind == StorageSqlite ? "BLOB" : "BYTEA");
    if (Run(storage, c, MsBegin, {}, &rows, why) != SqlDone) return false;
    bool ok = Exec(storage, c, sql.c_str(), why) &&
              Run(storage, c, MsRecord, {SqlInt(number), SqlInt(UtcNowMs())}, &rows, why) == SqlDone;
    // A rollback's own error goes here, so that `why` keeps the error that caused it.
    std::string ignored;
    Run(storage, c, ok ? MsCommit : MsRollback, {}, &rows, ok ? why : &ignored);
    if (!ok) *why = "migration " + std::to_string(number) + " failed: " + *why;
    return ok;
}

// Brings the schema up to date; servers starting together on one PostgreSQL take turns.
static bool Migrate(Storage* storage, StorageConnection* c, std::string* why) {
    bool postgres = storage->kind == StoragePostgres;
    // The lock belongs to the session, not to a transaction, so it lasts across the steps and has
    // to be released by hand. A server that waited here reads the newest number afterwards and
    // finds the steps already taken.
    if (postgres && !Exec(storage, c, "SELECT pg_advisory_lock(2525)", why)) return false;
    // The table must exist before the statements that name it are prepared.
    bool ok = Exec(storage, c,
                   "CREATE TABLE IF NOT EXISTS migrations (number INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)",
                   why) &&
              Prepare(storage, c, postgres ? PostgresMigrationStatements : SqliteMigrationStatements,
                      NoBinaryResults, MigrationStatementCount, why);
    SqlRows rows;
    ok = ok && Run(storage, c, MsNewest, {}, &rows, why) == SqlDone;
    // With 3 as the newest of 5 steps, this runs 4 and 5; a new database reads 0 and runs them
    // all. After a failure the loop starts past the end, so the missing row is not touched.
    for (int number = ok ? (int)Number(rows[0][0]) + 1 : MigrationCount + 1; number <= MigrationCount && ok; number++)
        ok = ApplyMigration(storage, c, number, why);
    std::string ignored;
    // Released after a failed step too, or other servers would wait for as long as this session
    // lives.
    if (postgres) Exec(storage, c, "SELECT pg_advisory_unlock(2525)", &ignored);
    return ok;
}

// The storage's own statements, then the maps' (numbered from CoreStatementCount on), then the
// other modules' in this order.
static const ModuleStatements* const Modules[] = {&RunStatsStatements};

static bool PrepareStatements(Storage* storage, StorageConnection* c, std::string* why) {
    std::vector<const char*> sqls;
    std::vector<bool> binary;
    bool postgres = storage->kind == StoragePostgres;
    // The order in which texts are added gives each statement its number. RunModuleStatement
    // counts the same way, so both must change together.
    for (int i = 0; i < StatementCount + MapStatementCount; i++) {
        const StatementText& text = i < StatementCount ? Statements[i] : MapStatements[i - StatementCount];
        // Without a PostgreSQL text of its own, a statement uses the common one.
        sqls.push_back(postgres && text.postgres ? text.postgres : text.sqlite);
        binary.push_back(text.binaryResult);
    }
    for (const ModuleStatements* m : Modules)
        for (int i = 0; i < m->count; i++) {
            sqls.push_back(postgres && m->list[i].postgres ? m->list[i].postgres : m->list[i].sqlite);
            binary.push_back(m->list[i].binaryResult);
        }
    std::unique_ptr<bool[]> flags(new bool[binary.size()]);  // a vector of bool has no array of them
    for (size_t i = 0; i < binary.size(); i++) flags[i] = binary[i];
    return Prepare(storage, c, sqls.data(), flags.get(), (int)sqls.size(), why);
}

// Opens the whole pool at the start. `out` is written only on success; on failure `why` tells the
// reason and what was opened is closed again.
bool OpenStorage(const std::string& url, int connections, bool durable, Storage** out, std::string* why) {
    Storage* storage = new Storage;
    std::string target;
    // "sqlite:runs.db" opens the file runs.db, while a PostgreSQL address is handed on whole.
    if (url.compare(0, 7, "sqlite:") == 0) {
        storage->kind = StorageSqlite, target = url.substr(7);
    } else if (url.compare(0, 13, "postgresql://") == 0 || url.compare(0, 11, "postgres://") == 0) {
        storage->kind = StoragePostgres, target = url;
    } else {
        *why = "the database must be sqlite:FILE or postgresql://...";
        delete storage;
        return false;
    }
    if (target.empty()) {
        *why = "sqlite: needs a file name";
        delete storage;
        return false;
    }
    bool ok = true;
    for (int i = 0; i < connections && ok; i++) {
        StorageConnection* c = new StorageConnection();
        ok = Connect(storage, target, c, why);
        if (!ok) {
            // Not yet in `all`, so CloseStorage would not find it and it has to be freed here.
            delete c;
            break;
        }
        storage->all.push_back(c);
        // Comes before PrepareStatements because the statements name tables and columns that the
        // steps create. Once is enough: the other connections open the same database.
        if (i == 0) ok = Migrate(storage, c, why);
        // These settings belong to a connection, so each one gets them. They trade the last
        // commits before a crash for speed.
        if (ok && !durable)
            ok = Exec(storage, c, storage->kind == StorageSqlite ? "PRAGMA synchronous=OFF" : "SET synchronous_commit=off",
                      why);
        ok = ok && PrepareStatements(storage, c, why);
    }
    if (!ok) {
        CloseStorage(storage);
        return false;
    }
    // Connections become available only when the whole pool is ready.
    storage->idle = storage->all;
    *out = storage;
    return true;
}

// Walks `all`, not `idle`, so a connection still in use would be closed under its user. Callers
// must have finished before this.
void CloseStorage(Storage* storage) {
    for (StorageConnection* c : storage->all) {
        Disconnect(storage, c);
        delete c;
    }
    delete storage;
}

// Waits without a time limit until a connection is free. A thread that already holds one must not
// take another: with the pool used up, both would wait for good. Code inside a transaction
// therefore works on the connection it was given.
static StorageConnection* Take(Storage* storage) {
    std::unique_lock<std::mutex> hold(storage->lock);
    // The condition is tested again after each wake-up, since another thread may have taken the
    // connection first.
    storage->returned.wait(hold, [storage] { return !storage->idle.empty(); });
    StorageConnection* c = storage->idle.back();
    storage->idle.pop_back();
    return c;
}

static void GiveBack(Storage* storage, StorageConnection* c) {
    {
        std::lock_guard<std::mutex> hold(storage->lock);
        storage->idle.push_back(c);
    }
    // Told after the lock is released, so the woken thread does not run straight into it.
    storage->returned.notify_one();
}

// Runs one statement on a pooled connection, outside any transaction.
static SqlStatus RunAlone(Storage* storage, int statement, const std::vector<SqlParam>& params, SqlRows* rows) {
    std::string why;
    StorageConnection* c = Take(storage);
    SqlStatus status = Run(storage, c, statement, params, rows, &why);
    GiveBack(storage, c);
    return status;
}

SqlStatus RunModuleStatement(Storage* storage, const ModuleStatements& module, int index,
                             const std::vector<SqlParam>& params, SqlRows* rows) {
    // The modules' numbers begin after the storage's own and the maps'.
    int first = StatementCount + MapStatementCount;
    for (const ModuleStatements* m : Modules) {
        // Modules are told apart by the address of their list. One that is missing from Modules
        // would get a number past the last prepared statement, so it must be entered there first.
        if (m->list == module.list) break;
        first += m->count;
    }
    std::unique_lock<std::mutex> turn(storage->writer, std::defer_lock);
    // Reads go ahead without the mutex. A writer gets its turn before it takes a connection, so
    // waiting writers do not empty the pool for the readers.
    if (storage->kind == StorageSqlite && module.list[index].writes) turn.lock();
    return RunAlone(storage, first + index, params, rows);
}

// Runs `body` inside a transaction on one pooled connection; commits when it returns SqlDone.
template <class Body>
static SqlStatus InTransaction(Storage* storage, std::string* why, Body body) {
    // Taken before the connection, as in RunModuleStatement, and held until after the commit or
    // rollback. A body must not call something that locks the writer again, because the mutex is
    // not recursive.
    std::unique_lock<std::mutex> turn(storage->writer, std::defer_lock);
    if (storage->kind == StorageSqlite) turn.lock();
    StorageConnection* c = Take(storage);
    SqlRows rows;
    SqlStatus status = Run(storage, c, StBegin, {}, &rows, why);
    // The body's status decides the end. A body that finds nothing to do returns SqlDone and an
    // empty transaction is committed, so callers keep a flag of their own for whether something
    // happened.
    if (status == SqlDone) status = body(c);
    if (status == SqlDone) status = Run(storage, c, StCommit, {}, &rows, why);
    std::string ignored;
    // Also runs when the commit itself failed, so that the connection does not go back to the pool
    // inside a transaction.
    if (status != SqlDone) Run(storage, c, StRollback, {}, &rows, &ignored);
    GiveBack(storage, c);
    return status;
}

// Lets other modules run a statement inside a transaction they are already part of. The two
// functions below do the same for a single statement and for a whole transaction.
SqlStatus StorageRun(Storage* storage, StorageConnection* c, int statement, const std::vector<SqlParam>& params,
                     SqlRows* rows, std::string* why) {
    return Run(storage, c, statement, params, rows, why);
}

SqlStatus StorageRunAlone(Storage* storage, int statement, const std::vector<SqlParam>& params, SqlRows* rows) {
    return RunAlone(storage, statement, params, rows);
}

SqlStatus StorageTransaction(Storage* storage, std::string* why, const std::function<SqlStatus(StorageConnection*)>& body) {
    return InTransaction(storage, why, body);
}

// Expects the key form of the name, as PlayerNameKey makes it. The result is 1 found, 0 no such
// player, -1 failed.
int FindPlayer(Storage* storage, const std::string& nameKey, PlayerRecord* player) {
    SqlRows rows;
    if (RunAlone(storage, StFindPlayer, {SqlStr(nameKey)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *player = PlayerRecord{Number(rows[0][0]), rows[0][1], rows[0][2], Number(rows[0][3]) != 0, rows[0][4]};
    return 1;
}

// 0 stands for no map or no origin in the code and is stored as NULL; the reads turn NULL back
// into 0.
static SqlParam IdOrNull(long long id) { return id ? SqlInt(id) : SqlNothing(); }

// Player, replay and run go in one after another because the run refers to both. A refusal at the
// run returns a status other than SqlDone, and the caller's rollback then takes the new player
// away too.
SqlStatus AddRunIn(Storage* storage, StorageConnection* c, const NewRun& run, long long* playerId, long long* runId,
                   AddResult* refusal, std::string* why) {
    SqlRows rows;
    *playerId = run.playerId;
    SqlStatus status = SqlDone;
    // A player id of 0 means a name that has not been seen before.
    if (!*playerId) {
        status = Run(storage, c, StAddPlayer,
                     {SqlStr(run.name), SqlStr(run.nameKey), SqlStr(run.keyHash), SqlInt(run.acceptedMs)}, &rows, why);
        // The name's key is unique, so a conflict here means that somebody else registered it
        // first.
        if (status == SqlConflict) *refusal = AddNameTaken;
        if (status != SqlDone) return status;
        *playerId = Number(rows[0][0]);
    }
    // Bytes already stored are no conflict here: the statement does nothing then. The duplicate
    // shows at the run below, whose sha256 must be unique.
    status = Run(storage, c, StAddReplay, {SqlStr(run.sha256), SqlBlob(run.bytes)}, &rows, why);
    if (status != SqlDone) return status;
    SqlParam daily = run.dailyDay.empty() ? SqlNothing() : SqlStr(run.dailyDay);
    // The run starts as queued, which is what makes it a candidate for ClaimRun.
    status = Run(storage, c, StAddRun,
                 {SqlInt(*playerId), SqlStr(run.sha256), SqlInt(run.frames), SqlInt(run.acceptedMs), SqlStr(run.day),
                  SqlStr(run.month), daily, IdOrNull(run.mapId), IdOrNull(run.carriedFrom)},
                 &rows, why);
    // The caller can tell a replay sent twice from a failure by this.
    if (status == SqlConflict) *refusal = AddDuplicate;
    if (status == SqlDone) *runId = Number(rows[0][0]);
    return status;
}

AddResult AddRun(Storage* storage, const NewRun& run, long long* runId, std::string* why) {
    // The answer for failures that AddRunIn does not name, a failed begin or commit among them.
    AddResult refusal = AddFailed;
    long long playerId = 0;
    SqlStatus status = InTransaction(
        storage, why, [&](StorageConnection* c) { return AddRunIn(storage, c, run, &playerId, runId, &refusal, why); });
    return status == SqlDone ? AddStored : refusal;
}

// Reads the columns by their position in RUN_COLUMNS. The order of the initialisers must also
// follow the fields of RunRecord.
static RunRecord RunOf(const SqlRow& r) {
    return RunRecord{Number(r[0]), Number(r[1]), r[2], r[3], r[4], (int)Number(r[5]), (int)Number(r[6]),
                     (int)Number(r[7]), (int)Number(r[8]), Number(r[9]), r[10], r[11], (int)Number(r[12]),
                     r[13], r[14], Number(r[15]) != 0, r[16], Number(r[17])};
}

// Serves both lookups, by id and by sha256: 1 found, 0 none, -1 failed.
static int ReadRun(Storage* storage, int statement, const SqlParam& key, RunRecord* run) {
    SqlRows rows;
    if (RunAlone(storage, statement, {key}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *run = RunOf(rows[0]);
    return 1;
}

int FindRun(Storage* storage, long long runId, RunRecord* run) { return ReadRun(storage, StFindRun, SqlInt(runId), run); }

int FindRunBySha(Storage* storage, const std::string& sha256, RunRecord* run) {
    return ReadRun(storage, StFindRunBySha, SqlStr(sha256), run);
}

int ReadReplay(Storage* storage, long long runId, std::string* bytes) {
    SqlRows rows;
    if (RunAlone(storage, StReadReplay, {SqlInt(runId)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *bytes = rows[0][0];
    return 1;
}

long long CountQueued(Storage* storage) {
    SqlRows rows;
    if (RunAlone(storage, StCountQueued, {}, &rows) != SqlDone || rows.empty()) return -1;
    return Number(rows[0][0]);
}

static bool CountBy(Storage* storage, int statement, std::vector<std::pair<std::string, long long>>* counts) {
    SqlRows rows;
    if (RunAlone(storage, statement, {}, &rows) != SqlDone) return false;
    counts->clear();
    // A state without runs has no row, so it is missing from the list rather than listed with 0.
    for (const SqlRow& row : rows) counts->push_back({row[0], Number(row[1])});
    return true;
}

bool CountStates(Storage* storage, std::vector<std::pair<std::string, long long>>* counts) {
    return CountBy(storage, StCountStates, counts);
}

bool CountStandings(Storage* storage, std::vector<std::pair<std::string, long long>>* counts) {
    return CountBy(storage, StCountStandings, counts);
}

// Gives the oldest waiting run to one verifier and hands over its replay. The result is 1 claimed,
// 0 nothing to do, -1 failed; the update and the reads share a transaction, so a failed read
// undoes the claim.
int ClaimRun(Storage* storage, long long nowMs, long long leaseMs, const std::string& token, RunClaim* claim) {
    std::string why;
    bool claimed = false;
    SqlStatus status = InTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        // With nowMs 10000 and leaseMs 60000 the lease ends at 70000. Unless it is renewed,
        // another verifier can take the run once the time is past 70000.
        SqlStatus s = Run(storage, c, StClaim, {SqlInt(nowMs + leaseMs), SqlStr(token), SqlInt(nowMs)}, &rows, &why);
        if (s != SqlDone || rows.empty()) return s;
        *claim = RunClaim{Number(rows[0][0]), token, (int)Number(rows[0][1]), std::string()};
        // Taken out along with the map's id and the carried mark, because the next statement puts
        // its result into the same rows.
        std::string sha = rows[0][2];
        long long mapId = Number(rows[0][3]);
        claim->carried = Number(rows[0][4]) != 0;
        s = Run(storage, c, StReplayBySha, {SqlStr(sha)}, &rows, &why);
        // The claim counts only when the replay's bytes were found.
        if (s == SqlDone && rows.size() == 1) claim->bytes = rows[0][0], claimed = true;
        // A run on a published map is played on the server's own copy of it, never on the copy
        // the file brings.
        if (s == SqlDone && claimed && mapId) s = ReadStoredMapBytes(storage, c, mapId, &claim->mapBytes, &why);
        return s;
    });
    if (status != SqlDone) return -1;
    return claimed ? 1 : 0;
}

// Moves the lease's end for as long as the run is being verified under this token. 0 tells the
// verifier that the run was finished or claimed by another, and that its result will not be
// accepted.
int RenewClaim(Storage* storage, const RunClaim& claim, long long nowMs, long long leaseMs) {
    std::string why;
    bool held = false;
    SqlStatus status = InTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        SqlStatus s = Run(storage, c, StRenew, {SqlInt(nowMs + leaseMs), SqlInt(claim.runId), SqlStr(claim.token)},
                          &rows, &why);
        // The update returns a row only if it matched, so an empty result means that the claim is
        // gone.
        held = s == SqlDone && !rows.empty();
        return s;
    });
    if (status != SqlDone) return -1;
    return held ? 1 : 0;
}

// Puts a run on a board's period when it is its player's best there: its place is counted, the
// rows from that place down to the player's old one move one down, and the row is written.
SqlStatus PlaceOnBoard(Storage* storage, StorageConnection* c, const std::string& board,
                              const std::string& period, const BoardEntry& entry, std::string* why) {
    // Greater than a place can become. For a player who is new to the board, every row from the
    // new place down has to move.
    static const long long Bottom = 1LL << 62;
    SqlRows rows, count;
    // The lock comes before the reads: two writers on PostgreSQL could otherwise count the same
    // place. It lasts until the transaction ends.
    SqlStatus s = Run(storage, c, StLockBoard, {SqlStr(board + "/" + period)}, &rows, why);
    if (s == SqlDone) s = Run(storage, c, StPlayerEntry, {SqlStr(board), SqlStr(period), SqlInt(entry.playerId)}, &rows, why);
    if (s != SqlDone) return s;
    bool known = !rows.empty();
    long long oldRun = known ? Number(rows[0][0]) : 0, oldTime = known ? Number(rows[0][1]) : 0;
    // A row is replaced only by a faster run, or by an earlier one with the same time. Placing the
    // same run twice changes nothing.
    if (known && !(entry.timeMs < oldTime || (entry.timeMs == oldTime && entry.runId < oldRun))) return SqlDone;
    long long oldPlace = known ? Number(rows[0][2]) : Bottom;
    // Counts the rows that are faster, or as fast with a lower run id. The player's own old row is
    // not among them, because the test above let through only a run that beats it.
    s = Run(storage, c, StRankOf,
            {SqlStr(board), SqlStr(period), SqlInt(entry.timeMs), SqlStr(board), SqlStr(period), SqlInt(entry.timeMs),
             SqlInt(entry.runId)},
            &count, why);
    if (s != SqlDone) return s;
    long long place = Number(count[0][0]) + 1;
    // With the new place 3 and the old one 6, rows 3, 4 and 5 move to 4, 5 and 6. The player's
    // row, still at 6, is then overwritten with place 3, so the places stay without gaps or
    // doubles.
    s = Run(storage, c, StMakeRoom, {SqlStr(board), SqlStr(period), SqlInt(place), SqlInt(oldPlace)}, &rows, why);
    if (s != SqlDone) return s;
    return Run(storage, c, StPlaceOnBoard,
               {SqlStr(board), SqlStr(period), SqlInt(entry.playerId), SqlInt(entry.runId), SqlInt(entry.timeMs),
                SqlInt(entry.kills), SqlInt(entry.acceptedMs), SqlInt(place)},
               &rows, why);
}

// Empty unless the run is valid and won. A bot mark comes before a reason to hold, so a bot's run
// does not wait for a moderator.
std::string StandingOf(const RunVerdict& verdict) {
    if (verdict.state != "valid" || verdict.outcome != 1) return std::string();
    return verdict.botMark ? "bot" : verdict.holdReason.empty() ? "ranked" : "held";
}

// NULL matters here: other statements find the runs with a standing by IS NOT NULL.
static SqlParam TextOrNull(const std::string& text) { return text.empty() ? SqlNothing() : SqlStr(text); }

static SqlStatus PlayerBanned(Storage* storage, StorageConnection* c, long long playerId, bool* banned, std::string* why) {
    SqlRows rows;
    SqlStatus s = Run(storage, c, StPlayerBanned, {SqlInt(playerId)}, &rows, why);
    *banned = s == SqlDone && !rows.empty() && Number(rows[0][0]) != 0;
    return s;
}

// Places a newly verified run: a ranked one on its four boards, a bot's on the bots' board, when
// it beats its player's row there; a banned name's on none.
static SqlStatus PlaceNewRun(Storage* storage, StorageConnection* c, const std::string& standing, const SqlRow& facts,
                             const BoardEntry& entry, std::string* why) {
    bool banned = false;
    long long mapId = Number(facts[5]);
    SqlStatus s = PlayerBanned(storage, c, entry.playerId, &banned, why);
    // A banned name's run keeps its standing and just gets no row, so lifting the ban can put it
    // on the boards through RecomputeBoards.
    if (s != SqlDone || banned) return s;
    if (standing == "bot") return PlaceOnBoard(storage, c, MapBoardKey(BoardName(BoardBots), mapId), "all", entry, why);
    // A held run gets no row now. When a moderator approves it, ChangeStanding makes the player's
    // rows again.
    if (standing != "ranked") return SqlDone;
    // The daily run is the shipped map's alone.
    const std::string periods[4][2] = {{"all", "all"}, {"month", facts[3]}, {"day", facts[2]}, {"daily", mapId ? "" : facts[4]}};
    for (int i = 0; i < 4 && s == SqlDone; i++) {
        // An empty period means that the run does not belong to that board, as with a run that was
        // not a daily one.
        if (!periods[i][1].empty()) s = PlaceOnBoard(storage, c, MapBoardKey(periods[i][0], mapId), periods[i][1], entry, why);
    }
    if (s == SqlDone && mapId) s = PlaceOnFeatured(storage, c, mapId, entry, why);
    return s;
}

// Writes the verdict if the claim still holds and places the run in the same transaction, so a run
// is not finished without its board rows. The result is 1 written, 0 the claim was lost, -1
// failed.
int FinishRun(Storage* storage, const RunClaim& claim, const RunVerdict& verdict, std::string* why) {
    bool held = false;
    std::string standing = StandingOf(verdict);
    // Kept for a bot's run as well as a held one, because ModerateRun needs it when a run goes
    // back to being held. The reason below is filled for held runs alone.
    std::string holdReason = standing.empty() ? std::string() : verdict.holdReason;
    std::string reason = standing == "held" ? holdReason : std::string();
    SqlStatus status = InTransaction(storage, why, [&](StorageConnection* c) {
        SqlRows rows;
        SqlStatus s = Run(storage, c, StFinish,
                          {SqlStr(verdict.state), SqlStr(verdict.verdict), SqlInt(verdict.outcome),
                           SqlInt(verdict.timeMs), SqlInt(verdict.kills), SqlInt(verdict.verifyMs),
                           TextOrNull(standing), TextOrNull(reason), TextOrNull(holdReason), SqlInt(claim.runId),
                           SqlStr(claim.token)},
                          &rows, why);
        // No row means that the token no longer matches. Nothing is changed and the late verdict
        // is dropped.
        if (s != SqlDone || rows.empty()) return s;
        held = true;
        SqlRow facts = rows[0];
        // Called before the test for a standing, so a map's run that was not won or not valid gets
        // here too.
        if (Number(facts[5])) s = SettleMapRun(storage, c, Number(facts[5]), claim.runId, standing, verdict.timeMs, why);
        if (s != SqlDone || standing.empty()) return s;
        // The player and the time of acceptance come from the stored run, not from the verifier.
        BoardEntry entry = {Number(facts[0]), claim.runId, verdict.timeMs, verdict.kills, Number(facts[1])};
        return PlaceNewRun(storage, c, standing, facts, entry, why);
    });
    if (status != SqlDone) return -1;
    return held ? 1 : 0;
}

// ---- Boards made again for one player

SqlStatus TakeOffBoard(Storage* storage, StorageConnection* c, const std::string& board, const std::string& period,
                       long long playerId, std::string* why) {
    SqlRows rows;
    // The same lock key as in PlaceOnBoard, so removing and placing exclude each other. One
    // transaction may take it twice without waiting for itself.
    SqlStatus s = Run(storage, c, StLockBoard, {SqlStr(board + "/" + period)}, &rows, why);
    if (s == SqlDone) s = Run(storage, c, StRemoveFromBoard, {SqlStr(board), SqlStr(period), SqlInt(playerId)}, &rows, why);
    // When place 3 is removed, 4 and 5 become 3 and 4. A player without a row leaves no gap to
    // close.
    if (s == SqlDone && !rows.empty())
        s = Run(storage, c, StCloseGap, {SqlStr(board), SqlStr(period), SqlInt(Number(rows[0][0]))}, &rows, why);
    return s;
}

// Takes the player's row off a board's period, closing the gap, and puts their best run of the
// board's standing there again (none for a banned name).
static SqlStatus RecomputeRow(Storage* storage, StorageConnection* c, int board, const std::string& period,
                              long long mapId, long long playerId, bool banned, std::string* why) {
    SqlRows best;
    std::string name = MapBoardKey(BoardName(board), mapId);
    // The old row has to go first. PlaceOnBoard keeps a row that is better than the new one, so a
    // run that was just hidden or rejected would otherwise stay on the board.
    SqlStatus s = TakeOffBoard(storage, c, name, period, playerId, why);
    if (s != SqlDone || banned) return s;
    // For these two boards the query's period test is switched on as a whole; for the others the
    // period goes into the one parameter whose column fits.
    bool whole = board == BoardAll || board == BoardBots;
    s = Run(storage, c, StBestRun,
            {SqlInt(playerId), SqlStr(board == BoardBots ? "bot" : "ranked"), SqlInt(whole ? 1 : 0),
             SqlStr(board == BoardMonth ? period : ""), SqlStr(board == BoardDay ? period : ""),
             SqlStr(board == BoardDaily ? period : ""), SqlInt(mapId)},
            &best, why);
    // Without a run of the right standing the player simply stays off this board.
    if (s != SqlDone || best.empty()) return s;
    BoardEntry entry = {playerId, Number(best[0][0]), (int)Number(best[0][1]), (int)Number(best[0][2]), Number(best[0][3])};
    return PlaceOnBoard(storage, c, name, period, entry, why);
}

// Makes a player's rows again on the boards that their runs can touch. It must run after the
// change of standing or ban in the same transaction, since it reads both from the database.
static SqlStatus RecomputeBoards(Storage* storage, StorageConnection* c, long long playerId, std::string* why) {
    bool banned = false;
    SqlRows periods;
    SqlStatus s = PlayerBanned(storage, c, playerId, &banned, why);
    // Takes in runs of whatever standing, hidden and rejected ones too, so the boards that a run
    // has just left are visited as well.
    if (s == SqlDone) s = Run(storage, c, StPlayerPeriods, {SqlInt(playerId)}, &periods, why);
    // A set, because many runs share a board: two runs of the same day and map need one visit to
    // that day's row. An entry is the map, the board and the period.
    std::set<std::tuple<long long, int, std::string>> rows = {{0, BoardAll, "all"}, {0, BoardBots, "all"}};
    for (const SqlRow& p : periods) {
        long long mapId = Number(p[3]);
        rows.insert({mapId, BoardAll, "all"});
        rows.insert({mapId, BoardBots, "all"});
        rows.insert({mapId, BoardMonth, p[0]});
        rows.insert({mapId, BoardDay, p[1]});
        // Only runs without a map of their own count for the daily board, as in PlaceNewRun.
        if (!p[2].empty() && !mapId) rows.insert({0, BoardDaily, p[2]});
    }
    for (auto it = rows.begin(); it != rows.end() && s == SqlDone; ++it)
        s = RecomputeRow(storage, c, std::get<1>(*it), std::get<2>(*it), std::get<0>(*it), playerId, banned, why);
    if (s == SqlDone) s = RecomputeFeatured(storage, c, playerId, banned, why);
    return s;
}

// The same work in a transaction of its own, for callers that are not inside one.
bool RecomputePlayerBoards(Storage* storage, long long playerId, std::string* why) {
    return InTransaction(storage, why, [&](StorageConnection* c) { return RecomputeBoards(storage, c, playerId, why); }) ==
           SqlDone;
}

bool ReadBoard(Storage* storage, const std::string& board, const std::string& period, long long offset, int limit,
               std::vector<BoardRow>* out) {
    SqlRows rows;
    // The range is by stored place, above the offset and up to offset plus limit: offset 100 and
    // limit 50 give places 101 to 150. This relies on the places having no gaps.
    if (RunAlone(storage, StReadBoard, {SqlStr(board), SqlStr(period), SqlInt(offset), SqlInt(offset + limit)}, &rows) !=
        SqlDone)
        return false;
    out->clear();
    for (const SqlRow& r : rows)
        out->push_back(BoardRow{Number(r[5]), r[1], (int)Number(r[2]), (int)Number(r[3]), Number(r[4]), Number(r[0])});
    return true;
}

// Reads the stored place rather than counting: 1 with the rank, 0 when the player is not on the
// board, -1 failed.
int PlayerRank(Storage* storage, const std::string& board, const std::string& period, long long playerId,
               long long* rank) {
    SqlRows rows;
    if (RunAlone(storage, StPlayerEntry, {SqlStr(board), SqlStr(period), SqlInt(playerId)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *rank = Number(rows[0][2]);
    return 1;
}

int RunRank(Storage* storage, const RunRecord& run, long long* rank) {
    SqlRows rows;
    if (RunAlone(storage, StPlayerEntry, {SqlStr(MapBoardKey("all", run.mapId)), SqlStr("all"), SqlInt(run.playerId)},
                 &rows) != SqlDone)
        return -1;
    // A player has one row per board, so a run has a rank only while it is its player's best; an
    // earlier or slower run gives 0.
    if (rows.empty() || Number(rows[0][0]) != run.id) return 0;
    *rank = Number(rows[0][2]);
    return 1;
}

// ---- Moderation

// Which standings a verb takes a run from, and to which (none: back to the one it had before).
struct Transition {
    const char* verb;
    // Unused entries are null, and TakesFrom steps over them.
    const char* from[4];
    const char* to;
};
// The table is the whole rule for what a verb may do to a run; ban and unban concern names and are
// handled in ModerateName.
static const Transition Transitions[] = {
    {"approve", {"held", "rejected"}, "ranked"},
    {"reject", {"held", "ranked"}, "rejected"},
    {"hide", {"ranked", "held", "bot", "rejected"}, "hidden"},
    {"restore", {"hidden", "rejected"}, nullptr},
};

static const Transition* FindTransition(const std::string& verb) {
    for (const Transition& t : Transitions)
        if (verb == t.verb) return &t;
    return nullptr;
}

static bool TakesFrom(const Transition& t, const std::string& standing) {
    for (const char* from : t.from)
        if (from && standing == from) return true;
    return false;
}

static void Tell(ModerationOutcome* outcome, ModerationStatus status, const std::string& message) {
    outcome->status = status;
    outcome->message = message;
}

// Runs on the caller's connection, inside the transaction that makes the change, so neither can be
// stored without the other.
SqlStatus Audit(Storage* storage, StorageConnection* c, const ModerationAction& a, const std::string& target,
                       const std::string& before, const std::string& after, std::string* why) {
    SqlRows rows;
    return Run(storage, c, StAudit,
               {SqlInt(a.nowMs), SqlStr(a.actor), SqlStr(a.verb), SqlStr(target), SqlStr(a.reason), SqlStr(before),
                SqlStr(after)},
               &rows, why);
}

// Writes the change, its audit row and the player's boards in one transaction; false when the
// run no longer stood as read.
static void ChangeStanding(Storage* storage, const ModerationAction& a, const std::string& before,
                           const std::string& after, const std::string& reason, ModerationOutcome* outcome) {
    std::string why, target = "run " + std::to_string(a.runId);
    bool changed = false;
    SqlStatus status = InTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        // `before` is bound twice: once to be kept as the earlier standing, and once as the
        // condition that the run still has it.
        SqlStatus s = Run(storage, c, StSetStanding,
                          {SqlStr(after), TextOrNull(reason), SqlStr(before), SqlInt(a.runId), SqlStr(before)}, &rows, &why);
        // No row means that the standing changed after ModerateRun read it. The empty transaction
        // is committed and `changed` stays false.
        if (s != SqlDone || rows.empty()) return s;
        changed = true;
        long long playerId = Number(rows[0][0]);
        s = Audit(storage, c, a, target, before, after, &why);
        // These follow the update on purpose, as they work from the new standing.
        if (s == SqlDone) s = SettleModeratedRun(storage, c, a.runId, after, &why);
        return s == SqlDone ? RecomputeBoards(storage, c, playerId, &why) : s;
    });
    if (status != SqlDone) return Tell(outcome, ModerationFailed, "The database failed: " + why);
    if (!changed) return Tell(outcome, ModerationChanged, "Run " + std::to_string(a.runId) + " changed meanwhile: another moderator acted first.");
    outcome->before = before, outcome->after = after;
    Tell(outcome, ModerationDone, "Run " + std::to_string(a.runId) + ": " + before + " -> " + after + ".");
}

static void ModerateRun(Storage* storage, const ModerationAction& a, const Transition& t, ModerationOutcome* outcome) {
    SqlRows rows;
    std::string run = "Run " + std::to_string(a.runId);
    // This read is outside the transaction and serves for the messages and the choice of the new
    // standing. The condition in ChangeStanding catches a change made in between.
    if (RunAlone(storage, StRunStanding, {SqlInt(a.runId)}, &rows) != SqlDone)
        return Tell(outcome, ModerationFailed, "The database is not answering.");
    if (rows.empty()) return Tell(outcome, ModerationUnknown, "There is no run " + std::to_string(a.runId) + ".");
    std::string current = rows[0][0], earlier = rows[0][1], holdReason = rows[0][2];
    outcome->before = outcome->after = current;
    if (current.empty()) return Tell(outcome, ModerationRefused, run + " is not a valid won run: it has no standing.");
    // `expected` is the standing the moderator acted on. When it is empty this check is left out.
    if (!a.expected.empty() && a.expected != current)
        return Tell(outcome, ModerationChanged, run + " is " + current + " now, not " + a.expected + ": another moderator acted first.");
    if (!TakesFrom(t, current)) return Tell(outcome, ModerationRefused, run + " is " + current + ": it cannot be " + a.verb + "d.");
    // A verb without a target goes back one step. A ranked run that is hidden keeps "ranked" as
    // its earlier standing, and restore makes it ranked again with "hidden" as the earlier one.
    std::string after = t.to ? t.to : earlier;
    if (after.empty() || after == current) return Tell(outcome, ModerationRefused, run + " has no earlier standing to go back to.");
    // Rejecting and hiding store the moderator's reason. A run that goes back to held gets the
    // verifier's reason again; in the other cases the reason is cleared.
    std::string reason = t.to && std::string(t.to) != "ranked" ? a.reason : after == "held" ? holdReason : std::string();
    ChangeStanding(storage, a, current, after, reason, outcome);
}

static void ModerateName(Storage* storage, const ModerationAction& a, ModerationOutcome* outcome) {
    bool ban = a.verb == "ban";
    PlayerRecord player;
    // Looked up by key, so the spelling may differ from the stored name as far as PlayerNameKey
    // allows. The messages use the stored spelling.
    int found = FindPlayer(storage, PlayerNameKey(a.name), &player);
    if (found < 0) return Tell(outcome, ModerationFailed, "The database is not answering.");
    if (!found) return Tell(outcome, ModerationUnknown, "There is no player named " + a.name + ".");
    std::string before = player.banned ? "banned" : "allowed", after = ban ? "banned" : "allowed";
    outcome->before = outcome->after = before;
    // A ban on a banned name is refused, so the first reason is not overwritten.
    if (before == after) return Tell(outcome, ModerationRefused, "The name " + player.name + " is " + before + " already.");
    std::string why;
    bool changed = false;
    SqlStatus status = InTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        std::string key = PlayerNameKey(a.name);
        // Both statements match only if the name is not yet in the wanted state, so of two
        // moderators acting at once just one gets a row back.
        SqlStatus s = ban ? Run(storage, c, StBan, {SqlStr(a.reason), SqlStr(key)}, &rows, &why)
                          : Run(storage, c, StUnban, {SqlStr(key)}, &rows, &why);
        if (s != SqlDone || rows.empty()) return s;
        changed = true;
        s = Audit(storage, c, a, "name " + player.name, before, after, &why);
        // The ban is read again inside this transaction. A ban therefore clears the player's rows,
        // and lifting it puts their best runs back.
        return s == SqlDone ? RecomputeBoards(storage, c, player.id, &why) : s;
    });
    if (status != SqlDone) return Tell(outcome, ModerationFailed, "The database failed: " + why);
    if (!changed) return Tell(outcome, ModerationChanged, "The name " + player.name + " changed meanwhile: another moderator acted first.");
    outcome->after = after;
    Tell(outcome, ModerationDone, "The name " + player.name + ": " + before + " -> " + after + ".");
}

void Moderate(Storage* storage, const ModerationAction& action, ModerationOutcome* outcome) {
    *outcome = ModerationOutcome{ModerationFailed, "", "", ""};
    // These verbs act on a name and ignore the run's id, so they are sorted out before the table
    // of standings is searched.
    if (action.verb == "ban" || action.verb == "unban") return ModerateName(storage, action, outcome);
    const Transition* t = FindTransition(action.verb);
    if (!t) return Tell(outcome, ModerationRefused, "There is no action " + action.verb + ".");
    ModerateRun(storage, action, *t, outcome);
}

bool ListRuns(Storage* storage, const RunFilter& filter, std::vector<RunRecord>* runs) {
    SqlRows rows;
    // The name is compared in its key form. An empty name leaves the key empty, and the statement
    // then does not filter by player.
    std::string key = filter.name.empty() ? std::string() : PlayerNameKey(filter.name);
    // Standing and key are each bound twice: the statement first tests whether the filter is
    // empty, then compares with it.
    if (RunAlone(storage, StListRuns,
                 {SqlStr(filter.standing), SqlStr(filter.standing), SqlStr(key), SqlStr(key), SqlInt(filter.limit)},
                 &rows) != SqlDone)
        return false;
    runs->clear();
    for (const SqlRow& r : rows) runs->push_back(RunOf(r));
    return true;
}

bool ReadAudit(Storage* storage, int limit, std::vector<AuditRow>* out) {
    SqlRows rows;
    if (RunAlone(storage, StReadAudit, {SqlInt(limit)}, &rows) != SqlDone) return false;
    out->clear();
    // The columns must come in the order of AuditRow's fields.
    for (const SqlRow& r : rows) out->push_back(AuditRow{Number(r[0]), Number(r[1]), r[2], r[3], r[4], r[5], r[6], r[7]});
    return true;
}

bool ListBans(Storage* storage, std::vector<BanRecord>* bans) {
    SqlRows rows;
    if (RunAlone(storage, StListBans, {}, &rows) != SqlDone) return false;
    bans->clear();
    for (const SqlRow& r : rows) bans->push_back(BanRecord{r[0], r[1]});
    return true;
}

// ---- Measuring the runs of an older database

int ClaimMeasure(Storage* storage, long long nowMs, long long leaseMs, long long* runId, long long* lease, int* frames,
                 std::string* bytes) {
    // Works like ClaimRun but without a token: the end of the lease is stored as the next due time
    // and is also what FinishMeasure has to show. The outputs count only when the result is 1,
    // since the id is written before the bytes are found.
    std::string why;
    bool claimed = false;
    SqlStatus status = InTransaction(storage, &why, [&](StorageConnection* c) {
        SqlRows rows;
        // A run counts as due when its time is before nowMs. If the worker stops, the run is due
        // again after the lease.
        SqlStatus s = Run(storage, c, StClaimMeasure, {SqlInt(nowMs + leaseMs), SqlInt(nowMs)}, &rows, &why);
        if (s != SqlDone || rows.empty()) return s;
        *runId = Number(rows[0][0]);
        *lease = nowMs + leaseMs;
        *frames = (int)Number(rows[0][2]);
        s = Run(storage, c, StReplayBySha, {SqlStr(rows[0][1])}, &rows, &why);
        if (s == SqlDone && rows.size() == 1) *bytes = rows[0][0], claimed = true;
        return s;
    });
    if (status != SqlDone) return -1;
    return claimed ? 1 : 0;
}

// Ends the measuring of one run: 1 written, 0 the lease is no longer the stored one, -1 failed. It
// clears the due time, so the run is not measured again.
int FinishMeasure(Storage* storage, long long runId, long long lease, const RunVerdict& verdict, std::string* why) {
    std::string standing = StandingOf(verdict);
    // A run that no longer verifies here (a new game version, say) keeps the standing it had.
    if (standing.empty()) standing = "ranked";
    std::string reason = standing == "held" ? verdict.holdReason : std::string();
    bool finished = false;
    SqlStatus status = InTransaction(storage, why, [&](StorageConnection* c) {
        SqlRows rows;
        // The statement puts in the measured standing only where the run is still ranked, and the
        // hold reason in either case.
        SqlStatus s = Run(storage, c, StFinishMeasure,
                          {SqlStr(standing), TextOrNull(reason), TextOrNull(verdict.holdReason), SqlInt(runId), SqlInt(lease)},
                          &rows, why);
        if (s != SqlDone || rows.empty()) return s;
        finished = true;
        // The standing returned is the one after the update. If it is still ranked, the run's rows
        // are right as they are; otherwise it may have to leave its boards, and the player's next
        // best run takes its place.
        return rows[0][1] == "ranked" ? SqlDone : RecomputeBoards(storage, c, Number(rows[0][0]), why);
    });
    if (status != SqlDone) return -1;
    return finished ? 1 : 0;
}
