// The SQLite back end: one connection, its prepared statements, and running them.
#pragma once
#include <string>
#include <vector>

#include "sql_values.h"

struct sqlite3;
struct sqlite3_stmt;

// A connection to the database file and the statements prepared on it, by number.
struct SqliteConnection {
    sqlite3* db;
    std::vector<sqlite3_stmt*> statements;
};

// Opens (creating) the file in WAL mode; false with a one-line reason.
bool OpenSqlite(const std::string& path, SqliteConnection* connection, std::string* why);
// Runs fixed text that takes no values (the schema's migrations); false with a reason.
bool ExecSqlite(SqliteConnection* connection, const char* sql, std::string* why);
// Prepares the statements, numbered in the order given, in place of any prepared before.
bool PrepareSqlite(SqliteConnection* connection, const char* const* sqls, int count, std::string* why);
// Runs a prepared statement with its values and collects its rows.
SqlStatus RunSqlite(SqliteConnection* connection, int statement, const std::vector<SqlParam>& params, SqlRows* rows,
                    std::string* why);
// Closes the statements and the connection.
void CloseSqlite(SqliteConnection* connection);
