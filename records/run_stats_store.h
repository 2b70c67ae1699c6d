// Where a run's figures are kept: beside the run, as the verifier gave them, with its split
// times apart for the player's page; the runs verified before the figures existed, due to be
// played once more in the background; and the reads the figures' pages are made of.
#pragma once
#include <string>
#include <vector>

#include "replay/run_stats.h"
#include "storage.h"

// The schema's step for the figures: their table, the runs still without them (every valid run
// of a database from before), and the runs by standing and time, which a rank at a date counts.
#define RUN_STATS_MIGRATION                                                                                        \
    "CREATE TABLE run_stats (run_id BIGINT PRIMARY KEY REFERENCES runs(id), bytes {BYTES} NOT NULL,"           \
    " splits TEXT NOT NULL, rank_then BIGINT);"                                                                  \
    "CREATE TABLE run_stats_due (run_id BIGINT PRIMARY KEY REFERENCES runs(id), due_ms BIGINT NOT NULL);"         \
    "INSERT INTO run_stats_due (run_id, due_ms) SELECT id, 0 FROM runs WHERE state = 'valid';"                     \
    "CREATE INDEX runs_by_standing_time ON runs (standing, time_ms);"

// The statements the storage prepares for this module.
extern const ModuleStatements RunStatsStatements;

// A run of a player's as the player's page lists it.
struct PlayerRunRow {
    long long id;
    std::string state, standing;
    int outcome, timeMs, kills;
    long long acceptedMs;
    std::vector<int> splits;  // the run time at each 100 kills; empty without figures
    long long rankThen;       // the all-time place its time had when it came; 0 unknown
};

// A run that took a board's record.
struct RecordStep {
    long long runId;
    std::string name;
    int timeMs;
    long long acceptedMs;
};

// Keeps a run's figures in place of any before, with the all-time place a won run's time had
// when it came (counted once here, so that no page counts it); bytes that do not read as
// figures are refused.
bool StoreRunStats(Storage* storage, long long runId, const std::string& bytes);
// A run's figures: 1 read, 0 none kept, -1 the database failed or the bytes do not read.
int ReadRunStats(Storage* storage, long long runId, RunStats* stats);
// Takes a run still without figures for `leaseMs`: 1 taken, 0 none due, -1 failed.
int ClaimStatsDue(Storage* storage, long long nowMs, long long leaseMs, long long* runId, long long* lease);
// Ends a claim, whether or not its figures could be made.
void DropStatsDue(Storage* storage, long long runId, long long lease);

// A player's row on a board's period: 1 with it, 0 not on it, -1 failed.
int PlayerBoardRow(Storage* storage, const std::string& board, const std::string& period, long long playerId,
                   BoardRow* row);
// A player's runs, newest first, at most `limit`; false when the database failed.
bool ReadPlayerRuns(Storage* storage, long long playerId, int limit, std::vector<PlayerRunRow>* runs);
// How many runs a player sent, and how many of them were won; false when the database failed.
bool CountPlayerRuns(Storage* storage, long long playerId, long long* attempts, long long* wins);
// The place a time would have had on the all-time board at a moment (the other players faster
// then, plus one); -1 when the database failed.
long long RankAtMoment(Storage* storage, long long playerId, int timeMs, long long atMs);
// Each run that took a board period's record, oldest first; false when the database failed.
bool ReadRecordHistory(Storage* storage, int board, const std::string& period, std::vector<RecordStep>* steps);
