// The values that pass between the storage and its two back ends: parameters in, rows out.
// Everything travels as text but for integers and the replay bytes, which keep their kind.
#pragma once
#include <string>
#include <vector>

enum SqlKind { SqlNull, SqlInteger, SqlText, SqlBytes };

// One parameter of a prepared statement.
struct SqlParam {
    SqlKind kind;
    long long integer;
    std::string text;  // the text, or the bytes for SqlBytes
};

// One row of a result: each column as text (bytes as they are), empty for NULL.
typedef std::vector<std::string> SqlRow;
// A statement's whole result.
typedef std::vector<SqlRow> SqlRows;

// How a statement ended: done, refused by a uniqueness rule, or failed otherwise.
enum SqlStatus { SqlDone, SqlConflict, SqlFailed };

// Parameter makers, so that call sites read as lists of values.
inline SqlParam SqlInt(long long value) { return SqlParam{SqlInteger, value, std::string()}; }
inline SqlParam SqlStr(const std::string& value) { return SqlParam{SqlText, 0, value}; }
inline SqlParam SqlBlob(const std::string& value) { return SqlParam{SqlBytes, 0, value}; }
inline SqlParam SqlNothing() { return SqlParam{SqlNull, 0, std::string()}; }
