// The PostgreSQL back end: one connection, its prepared statements, and running them.
#pragma once
#include <string>
#include <vector>

#include "sql_values.h"

typedef struct pg_conn PGconn;

// A connection to the server, and the statements to prepare again should it be reset.
struct PostgresConnection {
    PGconn* db;
    std::vector<std::string> statements;  // the statements' text with $n placeholders
    std::vector<bool> binaryResults;      // statements whose one column is read as raw bytes
};

// Connects with a postgresql:// address; false with a one-line reason.
bool OpenPostgres(const std::string& url, PostgresConnection* connection, std::string* why);
// Runs fixed text that takes no values (the schema's migrations); false with a reason.
bool ExecPostgres(PostgresConnection* connection, const char* sql, std::string* why);
// Prepares the statements (written with ? placeholders), numbered in the order given, in place
// of any prepared before.
bool PreparePostgres(PostgresConnection* connection, const char* const* sqls, const bool* binaryResults, int count,
                     std::string* why);
// Runs a prepared statement with its values and collects its rows.
SqlStatus RunPostgres(PostgresConnection* connection, int statement, const std::vector<SqlParam>& params,
                      SqlRows* rows, std::string* why);
// Closes the connection.
void ClosePostgres(PostgresConnection* connection);
