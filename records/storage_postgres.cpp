/*
 * Sends numbered statements over one libpq connection and hands back their rows as strings.
 * Preparing keeps each statement's text on the connection as well as on the server, because a
 * statement lives only as long as its session. Each run first looks at the connection and, after a
 * drop, resets it and prepares the kept texts again. A connection must therefore be opened, then
 * prepared, before a statement is run by its index.
 */
#include "storage_postgres.h"

#include <cstring>

#include <libpq-fe.h>

static std::string LastError(PGconn* db) {
    std::string text = db ? PQerrorMessage(db) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Only the first line is kept: "ERROR: x\nDETAIL: y" gives "ERROR: x".
    std::string::size_type newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

// The server's notices ("relation already exists, skipping") are no news to anyone.
static void IgnoreNotice(void*, const char*) {}

bool OpenPostgres(const std::string& url, PostgresConnection* connection, std::string* why) {
    connection->db = PQconnectdb(url.c_str());
    if (PQstatus(connection->db) != CONNECTION_OK) {
        *why = "cannot connect to the database: " + LastError(connection->db);
        // libpq hands back a connection object even when connecting failed, and it must still be
        // freed.
        ClosePostgres(connection);
        return false;
    }
    PQsetNoticeProcessor(connection->db, IgnoreNotice, nullptr);
    return true;
}

bool ExecPostgres(PostgresConnection* connection, const char* sql, std::string* why) {
    PGresult* result = PQexec(connection->db, sql);
    ExecStatusType status = PQresultStatus(result);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) *why = LastError(connection->db);
    PQclear(result);
    return ok;
}

// libpq numbers its placeholders: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
static std::string NumberPlaceholders(const char* sql) {
    std::string out;
    int next = 1;
    for (const char* c = sql; *c; c++) {
        // Every ? is counted, even inside a quoted literal, so a statement's text may use it only
        // as a placeholder.
        if (*c == '?') out += "$" + std::to_string(next++);
        else out += *c;
    }
    return out;
}

static bool PrepareAll(PostgresConnection* connection, std::string* why) {
    for (size_t i = 0; i < connection->statements.size(); i++) {
        std::string name = "s" + std::to_string(i);
        // No parameter types are given, so the server infers each from where its placeholder
        // stands.
        PGresult* result = PQprepare(connection->db, name.c_str(), connection->statements[i].c_str(), 0, nullptr);
        bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok) {
            *why = "cannot prepare statement " + std::to_string(i) + ": " + LastError(connection->db);
            return false;
        }
    }
    return true;
}

bool PreparePostgres(PostgresConnection* connection, const char* const* sqls, const bool* binaryResults, int count,
                     std::string* why) {
    // The names s0, s1 and on are used again, and the server refuses to prepare a name that still
    // exists.
    if (!ExecPostgres(connection, "DEALLOCATE ALL", why)) return false;
    connection->statements.clear();
    connection->binaryResults.assign(binaryResults, binaryResults + count);
    for (int i = 0; i < count; i++) connection->statements.push_back(NumberPlaceholders(sqls[i]));
    return PrepareAll(connection, why);
}

// A connection the server dropped (a restart, a network fault) is made again with its statements.
static bool KeepConnected(PostgresConnection* connection, std::string* why) {
    // This reads libpq's own state without asking the server, so a drop shows only after a call
    // has failed on it; the next call reconnects.
    if (PQstatus(connection->db) == CONNECTION_OK) return true;
    PQreset(connection->db);
    if (PQstatus(connection->db) != CONNECTION_OK) {
        *why = "lost the database: " + LastError(connection->db);
        return false;
    }
    return PrepareAll(connection, why);
}

static SqlStatus StatusOf(PGresult* result) {
    ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return SqlDone;
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    // 23505 is a unique violation, which callers can tell apart as a conflict; other errors,
    // broken foreign keys included, are plain failures.
    return state && strcmp(state, "23505") == 0 ? SqlConflict : SqlFailed;
}

SqlStatus RunPostgres(PostgresConnection* connection, int index, const std::vector<SqlParam>& params, SqlRows* rows,
                      std::string* why) {
    rows->clear();
    if (!KeepConnected(connection, why)) return SqlFailed;
    // Sized once and never grown, so the pointers taken into these strings hold until the
    // statement has run.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); i++) {
        const SqlParam& param = params[i];
        texts[i] = param.kind == SqlInteger ? std::to_string(param.integer) : param.text;
        // A null pointer is how libpq is told NULL; an empty text still has a pointer and stays an
        // empty string.
        values[i] = param.kind == SqlNull ? nullptr : texts[i].data();
        lengths[i] = (int)texts[i].size();
        formats[i] = param.kind == SqlBytes ? 1 : 0;
    }
    std::string name = "s" + std::to_string(index);
    PGresult* result = PQexecPrepared(connection->db, name.c_str(), (int)params.size(), values.data(), lengths.data(),
                                      formats.data(), connection->binaryResults[index] ? 1 : 0);
    SqlStatus status = StatusOf(result);
    if (status != SqlDone) *why = LastError(connection->db);
    int rowCount = status == SqlDone ? PQntuples(result) : 0, columns = PQnfields(result);
    for (int r = 0; r < rowCount; r++) {
        SqlRow row(columns);
        // The length is passed because raw bytes may contain zeros. NULL has length 0 and so reads
        // as an empty string.
        for (int c = 0; c < columns; c++) row[c].assign(PQgetvalue(result, r, c), PQgetlength(result, r, c));
        rows->push_back(row);
    }
    PQclear(result);
    return status;
}

void ClosePostgres(PostgresConnection* connection) {
    PQfinish(connection->db);
    connection->db = nullptr;
}
