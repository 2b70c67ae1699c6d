// The storage's own means, for the modules that keep their tables beside it (the maps): running
// prepared statements on a pooled connection or inside one transaction, storing a run, and
// placing a run on a board. Only storage modules include this.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "storage.h"

// A statement's text on each back end.
struct StatementText {
    const char* sqlite;
    const char* postgres;  // null: the same as SQLite's
    bool binaryResult;     // its one column is a file's bytes
};

// How many statements the storage prepares of its own; other modules' follow from this number.
extern const int CoreStatementCount;

// A valid won run as a board row would hold it.
struct BoardEntry {
    long long playerId, runId;
    int timeMs, kills;
    long long acceptedMs;
};

// A column's text as a number (0 for NULL).
long long SqlNumber(const std::string& text);
// Runs a prepared statement on a connection already taken (inside a transaction).
SqlStatus StorageRun(Storage* storage, StorageConnection* c, int statement, const std::vector<SqlParam>& params,
                     SqlRows* rows, std::string* why);
// Runs one prepared statement on a pooled connection, outside any transaction.
SqlStatus StorageRunAlone(Storage* storage, int statement, const std::vector<SqlParam>& params, SqlRows* rows);
// Runs `body` inside one writing transaction; commits when it returns SqlDone.
SqlStatus StorageTransaction(Storage* storage, std::string* why, const std::function<SqlStatus(StorageConnection*)>& body);
// Stores a run (claiming its name when new) inside the caller's transaction; the refusal is set
// for a name taken or a file stored before.
SqlStatus AddRunIn(Storage* storage, StorageConnection* c, const NewRun& run, long long* playerId, long long* runId,
                   AddResult* refusal, std::string* why);
// Puts a run on a board's period when it is its player's best there, keeping the places whole.
SqlStatus PlaceOnBoard(Storage* storage, StorageConnection* c, const std::string& board, const std::string& period,
                       const BoardEntry& entry, std::string* why);
// Takes a player's row off a board's period, closing the gap below it.
SqlStatus TakeOffBoard(Storage* storage, StorageConnection* c, const std::string& board, const std::string& period,
                       long long playerId, std::string* why);
// Writes one row of the audit trail for an action on a target.
SqlStatus Audit(Storage* storage, StorageConnection* c, const ModerationAction& a, const std::string& target,
                const std::string& before, const std::string& after, std::string* why);
