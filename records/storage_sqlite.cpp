#include "storage_sqlite.h"

#include <sqlite3.h>

static std::string LastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool ExecSqlite(SqliteConnection* connection, const char* sql, std::string* why) {
    char* message = nullptr;
    if (sqlite3_exec(connection->db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *why = message ? message : LastError(connection->db);
    sqlite3_free(message);
    return false;
}

bool OpenSqlite(const std::string& path, SqliteConnection* connection, std::string* why) {
    connection->db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr) != SQLITE_OK) {
        *why = "cannot open " + path + ": " + LastError(connection->db);
        CloseSqlite(connection);
        return false;
    }
    // Several connections write one file: a writer waits for another instead of failing.
    sqlite3_busy_timeout(connection->db, 10000);
    // A 202 promises the run is kept: in WAL mode with NORMAL syncs every commit is in the log
    // file before it returns, which a killed server cannot lose; only a crash of the machine
    // itself can take the last commits back (PostgreSQL syncs each one). FULL would sync every
    // commit and cap the server at the disk's syncs per second.
    if (!ExecSqlite(connection, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", why)) {
        *why = "cannot use " + path + ": " + *why;
        CloseSqlite(connection);
        return false;
    }
    return true;
}

bool PrepareSqlite(SqliteConnection* connection, const char* const* sqls, int count, std::string* why) {
    for (sqlite3_stmt* statement : connection->statements) sqlite3_finalize(statement);
    connection->statements.assign(count, nullptr);
    for (int i = 0; i < count; i++) {
        if (sqlite3_prepare_v3(connection->db, sqls[i], -1, SQLITE_PREPARE_PERSISTENT, &connection->statements[i],
                               nullptr) != SQLITE_OK) {
            *why = "cannot prepare statement " + std::to_string(i) + ": " + LastError(connection->db);
            return false;
        }
    }
    return true;
}

static int Bind(sqlite3_stmt* statement, int at, const SqlParam& param) {
    switch (param.kind) {
    case SqlInteger: return sqlite3_bind_int64(statement, at, param.integer);
    case SqlText: return sqlite3_bind_text(statement, at, param.text.data(), (int)param.text.size(), SQLITE_STATIC);
    case SqlBytes: return sqlite3_bind_blob(statement, at, param.text.data(), (int)param.text.size(), SQLITE_STATIC);
    default: return sqlite3_bind_null(statement, at);
    }
}

static SqlRow ReadRow(sqlite3_stmt* statement) {
    SqlRow row(sqlite3_column_count(statement));
    for (size_t c = 0; c < row.size(); c++) {
        const void* bytes = sqlite3_column_blob(statement, (int)c);
        int size = sqlite3_column_bytes(statement, (int)c);
        if (bytes) row[c].assign((const char*)bytes, size);
    }
    return row;
}

SqlStatus RunSqlite(SqliteConnection* connection, int index, const std::vector<SqlParam>& params, SqlRows* rows,
                    std::string* why) {
    sqlite3_stmt* statement = connection->statements[index];
    rows->clear();
    int rc = SQLITE_OK;
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; i++) rc = Bind(statement, (int)i + 1, params[i]);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) rows->push_back(ReadRow(statement));
    }
    SqlStatus status = rc == SQLITE_DONE ? SqlDone : (rc & 0xff) == SQLITE_CONSTRAINT ? SqlConflict : SqlFailed;
    if (status != SqlDone) *why = LastError(connection->db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return status;
}

void CloseSqlite(SqliteConnection* connection) {
    for (sqlite3_stmt* statement : connection->statements) sqlite3_finalize(statement);
    connection->statements.clear();
    sqlite3_close_v2(connection->db);
    connection->db = nullptr;
}
