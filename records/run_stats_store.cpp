/*
 * Keeps each run's figures as one row of bytes beside the run and answers the reads behind the
 * pages. StoreRunStats checks the bytes by decoding them, then writes them with a split text and a
 * rank; ReadRunStats decodes the bytes again, while ReadPlayerRuns takes just the split text and
 * the rank. ClaimStatsDue and DropStatsDue work through the runs still waiting for figures, with
 * the end of the lease as proof of who holds one. The calls reach the database through RunStatsSql
 * by statement number.
 */
#include "run_stats_store.h"

#include <cstdlib>

#include "boards.h"
#include "replay/format.h"

// The values are positions in StatsStatementList, so both must keep the same order. A new
// statement goes in at the same place in each.
enum RunStatsStatement {
    SsStore, SsRead, SsClaimDue, SsDropDue, SsBoardRow, SsPlayerRuns, SsCountRuns, SsRankAt, SsHistory,
    RunStatsStatementCount
};

// The record's history: a run takes the record when it is faster than every run accepted before
// it; one pass over the board's runs in the order they came.
#define HISTORY_OF(period)                                                                                          \
    "SELECT r.id, (SELECT name FROM players WHERE players.id = r.player_id), r.time_ms, r.accepted_ms FROM"     \
    " (SELECT id, player_id, time_ms, accepted_ms, MIN(time_ms) OVER (ORDER BY accepted_ms, id"                  \
    " ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS before FROM runs WHERE standing = ? AND " period      \
    " AND player_id NOT IN (SELECT id FROM players WHERE ban_reason IS NOT NULL)) AS r"                         \
    " WHERE r.before IS NULL OR r.time_ms < r.before ORDER BY r.accepted_ms, r.id"

// An entry holds the SQLite text, the PostgreSQL text (null when the first serves both), whether
// it writes, and whether its result is binary. The write flag makes SQLite callers take turns, so
// a changing statement must set it.
static const ModuleStatement StatsStatementList[RunStatsStatementCount] = {
    {"INSERT INTO run_stats (run_id, bytes, splits, rank_then) VALUES (?, ?, ?, ?) ON CONFLICT (run_id) DO UPDATE"
     " SET bytes = excluded.bytes, splits = excluded.splits, rank_then = excluded.rank_then",
     nullptr, true, false},
    {"SELECT bytes FROM run_stats WHERE run_id = ?", nullptr, false, true},
    {"UPDATE run_stats_due SET due_ms = ? WHERE run_id = (SELECT run_id FROM run_stats_due WHERE due_ms < ?"
     " ORDER BY run_id LIMIT 1) RETURNING run_id",
     "UPDATE run_stats_due SET due_ms = ? WHERE run_id = (SELECT run_id FROM run_stats_due WHERE due_ms < ?"
     " ORDER BY run_id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING run_id",
     true, false},
    {"DELETE FROM run_stats_due WHERE run_id = ? AND due_ms = ?", nullptr, true, false},
    {"SELECT run_id, time_ms, place, kills, accepted_ms FROM board WHERE board = ? AND period = ? AND player_id = ?",
     nullptr, false, false},
    {"SELECT runs.id, runs.state, COALESCE(runs.standing, ''), runs.outcome, runs.time_ms, runs.kills,"
     " runs.accepted_ms, COALESCE(run_stats.splits, ''), COALESCE(run_stats.rank_then, 0) FROM runs"
     " LEFT JOIN run_stats ON run_stats.run_id = runs.id"
     " WHERE runs.player_id = ? ORDER BY runs.id DESC LIMIT ?",
     nullptr, false, false},
    {"SELECT COUNT(*), COALESCE(SUM(CASE WHEN state = 'valid' AND outcome = 1 THEN 1 ELSE 0 END), 0) FROM runs"
     " WHERE player_id = ?",
     nullptr, false, false},
    {"SELECT COUNT(DISTINCT player_id) FROM runs WHERE standing = 'ranked' AND time_ms < ? AND accepted_ms <= ?"
     " AND player_id <> ? AND player_id NOT IN (SELECT id FROM players WHERE ban_reason IS NOT NULL)",
     nullptr, false, false},
    {HISTORY_OF("(? = 1 OR month = ? OR day = ? OR daily_day = ?)"), nullptr, false, false},
};

const ModuleStatements RunStatsStatements = {StatsStatementList, RunStatsStatementCount};

static long long Number(const std::string& text) { return strtoll(text.c_str(), nullptr, 10); }

static SqlStatus RunStatsSql(Storage* storage, int statement, const std::vector<SqlParam>& params, SqlRows* rows) {
    return RunModuleStatement(storage, RunStatsStatements, statement, params, rows);
}

static std::string SplitsText(const RunStats& stats) {
    std::string text;
    // The comma goes before each split but the first, so no splits give an empty text, which
    // SplitsOf reads back as none.
    for (int k = 0; k < stats.splitCount; k++) text += (k ? "," : "") + std::to_string(stats.splitMs[k]);
    return text;
}

// "27072,52352" as numbers; at most the figures' own number of splits.
static std::vector<int> SplitsOf(const std::string& text) {
    std::vector<int> splits;
    const char* at = text.c_str();
    while (*at && splits.size() < RunStatsMaxSplits) {
        char* end = nullptr;
        long value = strtol(at, &end, 10);
        // Stops at the first thing that is no number or does not fit an int, and keeps the splits
        // read so far.
        if (end == at || value < 0 || value > 0x7fffffff) break;
        splits.push_back((int)value);
        // In "27072,52352" the first pass ends at the comma and the second starts at 52352. At the
        // end of the text `at` rests on the terminator and the loop stops.
        at = *end == ',' ? end + 1 : end;
    }
    return splits;
}

bool StoreRunStats(Storage* storage, long long runId, const std::string& bytes) {
    static thread_local RunStats stats;  // a hundred kilobytes: not for the stack
    char why[128];
    // Decoded to check the bytes and to get the splits; the bytes themselves are stored as they
    // came.
    if (!DecodeRunStats((const uint8_t*)bytes.data(), bytes.size(), &stats, why, sizeof why)) return false;
    RunRecord run;
    // A run that is not there and a database failure are both refused here.
    if (FindRun(storage, runId, &run) != 1) return false;
    // 0 means no rank and cannot be mistaken for one, since RankAtMoment counts from 1. It is
    // stored as NULL below, and the player's page reads NULL back as 0.
    long long rank = run.state == "valid" && run.outcome == ReplayWon ? RankAtMoment(storage, run.playerId, run.timeMs, run.acceptedMs) : 0;
    if (rank < 0) return false;
    SqlRows rows;
    return RunStatsSql(storage, SsStore,
                       {SqlInt(runId), SqlBlob(bytes), SqlStr(SplitsText(stats)), rank ? SqlInt(rank) : SqlNothing()},
                       &rows) == SqlDone;
}

int ReadRunStats(Storage* storage, long long runId, RunStats* stats) {
    SqlRows rows;
    if (RunStatsSql(storage, SsRead, {SqlInt(runId)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    char why[128];
    return DecodeRunStats((const uint8_t*)rows[0][0].data(), rows[0][0].size(), stats, why, sizeof why) ? 1 : -1;
}

int ClaimStatsDue(Storage* storage, long long nowMs, long long leaseMs, long long* runId, long long* lease) {
    SqlRows rows;
    // The claim moves due_ms to the end of the lease. With nowMs 1000 and leaseMs 500 the row
    // becomes due at 1500 and can be claimed again once the time is past 1500, so a worker that
    // dies loses nothing.
    if (RunStatsSql(storage, SsClaimDue, {SqlInt(nowMs + leaseMs), SqlInt(nowMs)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    *runId = Number(rows[0][0]);
    *lease = nowMs + leaseMs;
    return 1;
}

void DropStatsDue(Storage* storage, long long runId, long long lease) {
    SqlRows rows;
    // The row goes only while due_ms still equals this lease: if another worker has claimed the
    // run since with a different lease, its claim stays. The result is not looked at, because a
    // row left behind falls due again.
    RunStatsSql(storage, SsDropDue, {SqlInt(runId), SqlInt(lease)}, &rows);
}

int PlayerBoardRow(Storage* storage, const std::string& board, const std::string& period, long long playerId,
                   BoardRow* row) {
    SqlRows rows;
    if (RunStatsSql(storage, SsBoardRow, {SqlStr(board), SqlStr(period), SqlInt(playerId)}, &rows) != SqlDone) return -1;
    if (rows.empty()) return 0;
    // The statement's columns come in another order than BoardRow's fields: place is column 2 and
    // the run's id column 0. The name stays empty, as the caller asked by player.
    const SqlRow& r = rows[0];
    *row = BoardRow{Number(r[2]), std::string(), (int)Number(r[1]), (int)Number(r[3]), Number(r[4]), Number(r[0])};
    return 1;
}

bool ReadPlayerRuns(Storage* storage, long long playerId, int limit, std::vector<PlayerRunRow>* runs) {
    SqlRows rows;
    if (RunStatsSql(storage, SsPlayerRuns, {SqlInt(playerId), SqlInt(limit)}, &rows) != SqlDone) return false;
    runs->clear();
    for (const SqlRow& r : rows)
        runs->push_back(PlayerRunRow{Number(r[0]), r[1], r[2], (int)Number(r[3]), (int)Number(r[4]), (int)Number(r[5]),
                                     Number(r[6]), SplitsOf(r[7]), Number(r[8])});
    return true;
}

bool CountPlayerRuns(Storage* storage, long long playerId, long long* attempts, long long* wins) {
    SqlRows rows;
    // A count gives one row even for a player without runs, so an empty result counts as a
    // failure.
    if (RunStatsSql(storage, SsCountRuns, {SqlInt(playerId)}, &rows) != SqlDone || rows.empty()) return false;
    *attempts = Number(rows[0][0]), *wins = Number(rows[0][1]);
    return true;
}

long long RankAtMoment(Storage* storage, long long playerId, int timeMs, long long atMs) {
    SqlRows rows;
    // Counts the other players, each once, with a ranked run strictly faster and accepted no later
    // than atMs. An equal time does not count as ahead, and names banned at the time of the call
    // are left out.
    if (RunStatsSql(storage, SsRankAt, {SqlInt(timeMs), SqlInt(atMs), SqlInt(playerId)}, &rows) != SqlDone || rows.empty())
        return -1;
    // With two such players the place is 3; with none it is 1.
    return Number(rows[0][0]) + 1;
}

bool ReadRecordHistory(Storage* storage, int board, const std::string& period, std::vector<RecordStep>* steps) {
    // For these two boards the first parameter of the period test is 1, which lets in runs of any
    // date. For the others the period goes into the one parameter whose column fits the board.
    bool whole = board == BoardAll || board == BoardBots;
    SqlRows rows;
    SqlStatus s = RunStatsSql(storage, SsHistory,
                            {SqlStr(board == BoardBots ? "bot" : "ranked"), SqlInt(whole ? 1 : 0),
                             SqlStr(board == BoardMonth ? period : ""), SqlStr(board == BoardDay ? period : ""),
                             SqlStr(board == BoardDaily ? period : "")},
                            &rows);
    if (s != SqlDone) return false;
    steps->clear();
    for (const SqlRow& r : rows) steps->push_back(RecordStep{Number(r[0]), r[1], (int)Number(r[2]), Number(r[3])});
    return true;
}
