// Backing a SQLite database up while the server keeps writing to it, and starting a database
// again from such a copy: `quorb-records backup` and `quorb-records restore`. PostgreSQL has
// its own tools for both (pg_dump -Fc, pg_restore).
#pragma once
#include <string>
#include <vector>

// Copies the SQLite file `from` into the new file `to`, one snapshot, page steps at a time,
// and checks the copy; refuses a `to` that exists and leaves nothing behind when it fails.
bool CopySqliteDatabase(const std::string& from, const std::string& to, long long* pages, std::string* why);
// Runs `quorb-records backup [options] FILE` or `quorb-records restore [options] FILE` (the
// options as the server's, `--config` and `--db` being the ones read); the exit status.
int RunDatabaseCommand(const std::vector<std::string>& args);
