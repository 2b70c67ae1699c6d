/*
 * Copies a SQLite database into a new file; backup and restore are the same copy with the two ends
 * swapped. RunDatabaseCommand separates the file from the options and finds the database's path,
 * then CopySqliteDatabase creates the target, copies into it, checks the result and removes it on
 * failure. The order matters: the target must be newly created before anything is written, and the
 * source's snapshot must be held before the first page is copied.
 */
#include "backup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "config.h"

// Pages copied a step: small enough that a step is short, and from one snapshot anyway.
static const int StepPages = 1024;
// A step that finds the file busy waits a little and tries again, this many times.
static const int BusyRetries = 1000;
// With 1000 retries this allows about ten seconds of waiting over the whole copy, not for each
// step.
static const int BusyWaitMs = 10;

// lstat does not follow links, so a symbolic link that points nowhere still counts as existing.
static bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Makes the new, empty target, refusing one that exists (or the log SQLite would replay into it).
static bool CreateTarget(const std::string& path, std::string* why) {
    if (Exists(path + "-wal") || Exists(path + "-journal")) {
        *why = path + "-wal or " + path + "-journal exists: move it away first";
        return false;
    }
    // O_EXCL makes the test and the creation one act, so a file that appears in between is not
    // overwritten. SQLite takes the empty file as an empty database.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) {
        *why = errno == EEXIST ? path + " exists: a copy never replaces a file"
                               : "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    // Closed before SQLite opens the file: closing a descriptor drops all POSIX locks the process
    // holds on that file, SQLite's own included.
    close(fd);
    return true;
}

static bool Exec(sqlite3* db, const char* sql, std::string* why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Copies page steps until the end; the source's open read transaction keeps every step on the
// same snapshot (WAL lets the server write meanwhile), so the copy never starts over.
static bool StepThrough(sqlite3* source, sqlite3* target, long long* pages, std::string* why) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        *why = sqlite3_errmsg(target);
        return false;
    }
    int rc = SQLITE_OK, busy = 0;
    // The busy count grows only on a busy or locked step; steps that copy pages do not use up
    // retries. SQLITE_DONE or another error ends the loop.
    while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && busy++ < BusyRetries)) {
        if (rc != SQLITE_OK) sqlite3_sleep(BusyWaitMs);
        rc = sqlite3_backup_step(backup, StepPages);
    }
    *pages = sqlite3_backup_pagecount(backup);
    // Frees the backup object, so the page count has to be read before it. The result is judged by
    // rc from the last step.
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) return true;
    *why = sqlite3_errstr(rc);
    return false;
}

// The copy is whole and stands alone: one file, no log beside it.
static bool CheckCopy(sqlite3* target, std::string* why) {
    sqlite3_stmt* check = nullptr;
    std::string answer;
    // A sound database answers with the single row "ok"; otherwise the first row names a problem.
    // No row at all leaves the answer empty, and SQLite's error is told instead.
    if (sqlite3_prepare_v2(target, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0))
        answer = (const char*)sqlite3_column_text(check, 0);
    sqlite3_finalize(check);
    if (answer != "ok") {
        *why = "the copy fails SQLite's check: " + (answer.empty() ? std::string(sqlite3_errmsg(target)) : answer);
        return false;
    }
    // The journal mode is stored in the database file, so a copy of a WAL source would itself be
    // in WAL mode.
    return Exec(target, "PRAGMA journal_mode=DELETE", why);
}

// Leaves both connections to the caller on every path, since SQLite usually hands out a handle
// even when opening fails, and that handle must be closed too.
static bool Copy(const std::string& from, const std::string& to, sqlite3** source, sqlite3** target, long long* pages,
                 std::string* why) {
    if (!Exists(from)) {
        *why = "there is no database at " + from;
        return false;
    }
    if (sqlite3_open_v2(from.c_str(), source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *why = "cannot open " + from + ": " + sqlite3_errmsg(*source);
        return false;
    }
    sqlite3_busy_timeout(*source, 10000);
    // BEGIN alone takes no snapshot; the first read does, hence the SELECT whose result nobody
    // uses.
    if (!Exec(*source, "BEGIN; SELECT count(*) FROM sqlite_master;", why)) {
        *why = "cannot read " + from + ": " + *why;
        return false;
    }
    if (sqlite3_open_v2(to.c_str(), target, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *why = "cannot open " + to + ": " + sqlite3_errmsg(*target);
        return false;
    }
    if (!StepThrough(*source, *target, pages, why)) {
        *why = "copying " + from + " failed: " + *why;
        return false;
    }
    return CheckCopy(*target, why);
}

bool CopySqliteDatabase(const std::string& from, const std::string& to, long long* pages, std::string* why) {
    // Returning here skips the removal below, so a file that was already there is never deleted.
    if (!CreateTarget(to, why)) return false;
    sqlite3 *source = nullptr, *target = nullptr;
    bool copied = Copy(from, to, &source, &target, pages, why);
    // Both connections are closed before the files are unlinked; closing a null handle does
    // nothing.
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (!copied) {
        unlink(to.c_str());
        unlink((to + "-journal").c_str());
    }
    return copied;
}

static int Fail(const std::string& why) {
    fprintf(stderr, "quorb-records: %s\n", why.c_str());
    return 1;
}

// Splits the words after the verb into the options (with their values) and the one file named.
static bool SplitFile(const std::vector<std::string>& args, std::vector<std::string>* options, std::string* file,
                      std::string* why) {
    // Keeps the program's name and drops the verb: "quorb-records backup --db sqlite:a.db b.db"
    // leaves the options "quorb-records --db sqlite:a.db" and the file "b.db". At least two words
    // must be given.
    options->assign(1, args[0]);
    for (size_t i = 2; i < args.size(); i++) {
        bool option = args[i].compare(0, 2, "--") == 0;
        if (option) {
            options->push_back(args[i]);
            // The value is taken along so that it is not mistaken for the file; an option that
            // comes last is passed on without one.
            if (i + 1 < args.size()) options->push_back(args[++i]);
        } else if (file->empty()) {
            *file = args[i];
        } else {
            *why = "one file only, not " + args[i];
            return false;
        }
    }
    if (!file->empty()) return true;
    *why = args[1] + " needs a file: quorb-records " + args[1] + " [--config FILE] [--db sqlite:FILE] FILE";
    return false;
}

int RunDatabaseCommand(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::string file, why;
    RecordsOptions options;
    if (!SplitFile(args, &words, &file, &why) || !ReadOptionsAndConfig(words, &options, &why)) return Fail(why);
    if (options.db.compare(0, 7, "sqlite:") != 0)
        return Fail(args[1] + " copies SQLite databases; PostgreSQL's are copied with pg_dump -Fc and pg_restore");
    std::string database = options.db.substr(7);
    bool backup = args[1] == "backup";
    long long pages = 0;
    // For restore the configured database is the target, so it must not exist yet.
    if (!CopySqliteDatabase(backup ? database : file, backup ? file : database, &pages, &why)) return Fail(why);
    printf("quorb-records: %s %s into %s (%lld pages)\n", backup ? "backed up" : "restored",
           backup ? database.c_str() : file.c_str(), backup ? file.c_str() : database.c_str(), pages);
    return 0;
}
