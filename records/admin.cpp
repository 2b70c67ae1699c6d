/*
 * Checks what moderators write and carries out their commands from the command line. AdminMain
 * parses the words into an AdminWords, opens the storage, hands both to the one command that fits
 * the verb and closes the storage again. Listing commands print tab-separated rows and a closing
 * count; the others check target and reason, fill a ModerationAction and pass on the message of
 * its outcome. The exit status is 0 on success, 1 when the database fails or the action is not
 * done, and 2 when the words are wrong. The checks of reasons, standings and tokens also serve
 * callers outside the command line.
 */
#include "admin.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "boards.h"
#include "map_store.h"
#include "pages.h"
#include "players.h"
#include "verifier.h"

// A well-formed UTF-8 sequence's length at `at`, 0 when it is not one.
static size_t Utf8Length(const std::string& text, size_t at) {
    unsigned char c = (unsigned char)text[at];
    // The first byte tells the length: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte such
    // as 0x80, the overlong leads 0xC0 and 0xC1, and anything above 0xF4 give 0.
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
    // Tested before the loop, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (!length || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; i++)
        if (((unsigned char)text[at + i] & 0xC0) != 0x80) return 0;
    return length;
}

// Walks the text one sequence at a time, so the limit counts characters and not bytes: 500
// two-byte letters pass with their 1000 bytes. ReadAdminWords puts the actor's name through the
// same check.
bool CheckReason(const std::string& reason, bool required, std::string* why) {
    if (required && reason.empty()) return *why = "A reason is needed (--reason TEXT).", false;
    size_t characters = 0;
    for (size_t at = 0; at < reason.size(); characters++) {
        unsigned char c = (unsigned char)reason[at];
        size_t length = Utf8Length(reason, at);
        if (!length) return *why = "The reason is not UTF-8 text.", false;
        // Besides the ASCII controls, tab and newline among them, this refuses U+0080 to U+009F,
        // which UTF-8 writes as 0xC2 followed by 0x80 to 0x9F. A reason therefore cannot break the
        // rows that the lists print.
        if (c < 0x20 || c == 0x7F || (length == 2 && c == 0xC2 && (unsigned char)reason[at + 1] < 0xA0))
            return *why = "The reason holds control characters.", false;
        at += length;
    }
    if (characters > MaxReasonCharacters) return *why = "The reason is longer than 500 characters.", false;
    return true;
}

bool VerbNeedsReason(const std::string& verb) { return verb == "reject" || verb == "hide" || verb == "ban"; }

bool ValidStanding(const std::string& standing) {
    for (const char* name : {"ranked", "held", "bot", "rejected", "hidden"})
        if (standing == name) return true;
    return false;
}

// A refused action and one whose subject changed meanwhile both count as conflicts; a status not
// named here is answered as the service being unavailable.
int ModerationHttpStatus(ModerationStatus status) {
    switch (status) {
    case ModerationDone: return 200;
    case ModerationUnknown: return 404;
    case ModerationRefused: return 409;
    case ModerationChanged: return 409;
    default: return 503;
    }
}

bool ReadAdminToken(const std::string& path, std::string* tokenHash, std::string* why) {
    std::ifstream in(path);
    std::string token;
    if (!in || !std::getline(in, token)) return *why = "cannot read the admin token from " + path, false;
    // A file with Windows line ends would otherwise give a different hash for the same token.
    if (!token.empty() && token.back() == '\r') token.pop_back();
    // Counted in bytes, after the line end is gone.
    if (token.size() < 16) return *why = "the admin token in " + path + " is shorter than 16 characters", false;
    *tokenHash = Sha256Hex(token.data(), token.size());
    return true;
}

// ---- The command line

static int Say(int status, const std::string& line) {
    // Errors go to stderr, so stdout carries only results; handing the status back lets a command
    // tell its outcome and return in one statement.
    fprintf(status ? stderr : stdout, "%s\n", line.c_str());
    return status;
}

static const char AdminUsage[] =
    "usage: quorb-records admin --db URL [--actor NAME] VERB ...\n"
    "  runs [--standing S] [--name N] [--limit K]   valid won runs, newest first\n"
    "  approve ID | reject ID --reason TEXT | hide ID --reason TEXT | restore ID\n"
    "  ban NAME --reason TEXT | unban NAME\n"
    "  log [--limit K]                              the audit trail, newest first\n"
    "  maps                                         reported maps, most reported first\n"
    "  hide-map ID --reason TEXT | restore-map ID | feature-day ID | feature-week ID";

// The words after the verb: its one target and its options.
struct AdminWords {
    // The name here is the filter of --name; the player's name for ban and unban arrives as the
    // target.
    std::string db, actor, verb, target, reason, standing, name;
    long long limit;
    bool reasonGiven;
};

static bool ReadLimit(const char* text, long long* limit) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older error would look like one of
    // this number.
    errno = 0;
    long long n = strtoll(text, &end, 10);
    // Refuses empty text, trailing characters as in "50x", and numbers outside 1 to MaxAdminList,
    // leaving *limit as it was.
    if (errno || end == text || *end || n < 1 || n > MaxAdminList) return false;
    *limit = n;
    return true;
}

// Falls back from the account's name to USER and then to a text such as "uid 1000", so there is a
// default actor even for a user without an account entry.
static std::string SystemUser() {
    struct passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    const char* user = getenv("USER");
    return user && *user ? user : "uid " + std::to_string(getuid());
}

static bool ReadAdminWords(int argc, char** argv, AdminWords* w, std::string* why) {
    *w = AdminWords{"", SystemUser(), "", "", "", "", "", DefaultAdminList, false};
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        bool option = word.compare(0, 2, "--") == 0;
        // Tested before any branch takes argv[++i], which would otherwise run past the last word.
        // The value is taken as it stands, even if it begins with "--" itself.
        if (option && i + 1 >= argc) return *why = word + " needs a value", false;
        if (word == "--db") w->db = argv[++i];
        else if (word == "--actor") w->actor = argv[++i];
        else if (word == "--reason") w->reason = argv[++i], w->reasonGiven = true;
        else if (word == "--standing") w->standing = argv[++i];
        else if (word == "--name") w->name = argv[++i];
        else if (word == "--limit") {
            if (!ReadLimit(argv[++i], &w->limit)) return *why = "--limit needs a whole number from 1 to 500", false;
        } else if (option) return *why = "unknown option " + word, false;
        else if (w->verb.empty()) w->verb = word;
        else if (w->target.empty()) w->target = word;
        else return *why = "one target only: " + word + " is one too many", false;
    }
    if (w->db.empty()) return *why = "--db URL is needed", false;
    static const char* const Verbs[] = {"runs",     "log",         "approve",     "reject",      "hide",        "restore",
                                        "ban",      "unban",       "maps",        "hide-map",    "restore-map", "feature-day",
                                        "feature-week"};
    bool known = false;
    // A missing verb matches none of the names either, so it too is answered with the usage.
    for (const char* verb : Verbs) known = known || w->verb == verb;
    if (!known) return *why = AdminUsage, false;
    if (!w->standing.empty() && !ValidStanding(w->standing))
        return *why = "--standing is one of ranked, held, bot, rejected, hidden", false;
    if (!CheckReason(w->actor, true, why)) return *why = "--actor: " + *why, false;
    return true;
}

static std::string RunLine(const RunRecord& run) {
    std::string line = std::to_string(run.id) + "\t" + run.name + "\t" + RunTimeText(run.timeMs) + "\t" + run.standing;
    if (run.banned) line += " (name banned)";
    // The dash keeps the last column filled when there is no reason.
    return line + "\t" + (run.reason.empty() ? "-" : run.reason);
}

static int ListRunsCommand(Storage* storage, const AdminWords& w) {
    std::vector<RunRecord> runs;
    // The narrowing to int loses nothing, since ReadLimit keeps the limit at 500 or less.
    if (!ListRuns(storage, RunFilter{w.standing, w.name, (int)w.limit}, &runs)) return Say(1, "The database failed.");
    for (const RunRecord& run : runs) printf("%s\n", RunLine(run).c_str());
    return Say(0, std::to_string(runs.size()) + " runs");
}

static int LogCommand(Storage* storage, const AdminWords& w) {
    std::vector<AuditRow> rows;
    if (!ReadAudit(storage, (int)w.limit, &rows)) return Say(1, "The database failed.");
    for (const AuditRow& r : rows)
        printf("%s\t%s\t%s\t%s\t%s -> %s\t%s\n", UtcIsoText(r.atMs).c_str(), r.actor.c_str(), r.action.c_str(),
               r.target.c_str(), r.before.c_str(), r.after.c_str(), r.reason.empty() ? "-" : r.reason.c_str());
    return Say(0, std::to_string(rows.size()) + " actions");
}

// Reads map IDs as well as run IDs. Zero, negative numbers, overflow and trailing characters are
// refused, and *runId is then left alone.
static bool ReadRunNumber(const std::string& text, long long* runId) {
    char* end = nullptr;
    errno = 0;
    long long n = strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || n < 1) return false;
    *runId = n;
    return true;
}

static int ActionCommand(Storage* storage, const AdminWords& w) {
    // The run number 0 and the empty name are placeholders: just one of them is filled below, by
    // the kind of verb.
    ModerationAction action = {w.verb, 0, "", w.actor, w.reason, "", UtcNowMs()};
    std::string why;
    bool onName = w.verb == "ban" || w.verb == "unban";
    if (w.target.empty()) return Say(2, w.verb + " needs " + (onName ? "a NAME" : "a run's ID"));
    if (onName) action.name = w.target;
    else if (!ReadRunNumber(w.target, &action.runId)) return Say(2, "There is no run " + w.target + ".");
    // A reason given with approve, restore or unban is optional but must still be well formed.
    if (!CheckReason(w.reason, VerbNeedsReason(w.verb), &why)) return Say(2, why);
    ModerationOutcome outcome;
    Moderate(storage, action, &outcome);
    return Say(outcome.status == ModerationDone ? 0 : 1, outcome.message);
}

static int ReportedMapsCommand(Storage* storage) {
    std::vector<ReportedMap> maps;
    if (!ListReportedMaps(storage, MaxAdminList, &maps)) return Say(1, "The database failed.");
    for (const ReportedMap& r : maps)
        printf("%lld\t%s\t%s\t%lld reports%s\n", r.map.id, r.map.name.c_str(), r.map.author.c_str(), r.reports,
               r.map.hidden ? "\thidden" : "");
    return Say(0, std::to_string(maps.size()) + " reported maps");
}

// A map's verbs: hide-map, restore-map, feature-day, feature-week.
static int MapActionCommand(Storage* storage, const AdminWords& w) {
    // Storage gets the short verb: "hide-map" becomes "hide" and "restore-map" becomes "restore",
    // while the feature verbs go through unchanged. The map's ID travels in the action's runId.
    std::string verb = w.verb == "hide-map" ? "hide" : w.verb == "restore-map" ? "restore" : w.verb, why;
    ModerationAction action = {verb, 0, "", w.actor, w.reason, "", UtcNowMs()};
    if (w.target.empty() || !ReadRunNumber(w.target, &action.runId)) return Say(2, w.verb + " needs a map's ID");
    if (!CheckReason(w.reason, verb == "hide", &why)) return Say(2, why);
    ModerationOutcome outcome;
    ModerateMap(storage, action, &outcome);
    return Say(outcome.status == ModerationDone ? 0 : 1, outcome.message);
}

int AdminMain(int argc, char** argv) {
    AdminWords words;
    std::string why;
    // Answered before the words are parsed, because the parser insists on --db.
    if (argc == 2 && std::string(argv[1]) == "--help") return Say(0, AdminUsage);
    if (!ReadAdminWords(argc, argv, &words, &why)) return Say(2, why);
    Storage* storage = nullptr;
    if (!OpenStorage(words.db, 1, true, &storage, &why)) return Say(1, why);
    // Among the known verbs a hyphen marks just the four map actions; "maps" has none. A new verb
    // for runs or names spelled with a hyphen would be sent to MapActionCommand.
    bool onMap = words.verb.find('-') != std::string::npos;
    int status = words.verb == "runs"   ? ListRunsCommand(storage, words)
                 : words.verb == "log"  ? LogCommand(storage, words)
                 : words.verb == "maps" ? ReportedMapsCommand(storage)
                 : onMap                ? MapActionCommand(storage, words)
                                        : ActionCommand(storage, words);
    CloseStorage(storage);
    return status;
}
