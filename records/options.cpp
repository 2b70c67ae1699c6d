/*
 * Turns the command line into a filled RecordsOptions, or into a one-line reason why it cannot.
 * ParseRecordsOptions sets the defaults first and then takes the arguments as name and value
 * pairs, so an option given twice keeps its last value. ReadOption looks a name up in the table of
 * whole-number options, where bounds are checked in one place, and then among the options that
 * take text. On failure the options may already hold the values read before the bad one, so
 * callers should not use them.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

const char* RecordsUsage() {
    return "usage: quorb-records [options]\n"
           "       quorb-records backup|restore [--config FILE] [--db sqlite:FILE] FILE\n"
           "  --config FILE             read name = value lines as these options first; the command line wins\n"
           "  --listen HOST:PORT        where to listen (default 127.0.0.1:8080; port 0 picks a free one)\n"
           "  --db sqlite:FILE|postgresql://...  the database (default sqlite:records.db)\n"
           "  --site DIR                serve the game page from DIR under /play/\n"
           "  --allow-origin ORIGIN     let the game page at ORIGIN (https://host[:port]) use the API\n"
           "  --trusted-proxy ADDRESS   requests from this reverse proxy are counted by their X-Real-IP header\n"
           "  --media DIR               the folder holding Media/, where runs are verified (default .)\n"
           "  --workers N               verifications at once (default: one per core)\n"
           "  --verifier PROGRAM        the verifier program (default quorb-records-verify beside this one)\n"
           "  --threads N               HTTP connections served at once (default 32)\n"
           "  --lease SECONDS           how long a claim outlives its server before another verifier takes\n"
           "                            the run; renewed while the verifier runs (default 30, at least 5)\n"
           "  --queue-max N             queued runs beyond which submissions wait (default 10000)\n"
           "  --submits-per-minute N    submissions per address a minute (default 30)\n"
           "  --name-per-minute N       submissions per name a minute (default 10)\n"
           "  --reads-per-minute N      page and API reads per address a minute (default 600)\n"
           "  --verify-seconds N        CPU seconds any verification gets (default 5)\n"
           "  --verify-frames-per-second N  and one more for every N recorded frames (default 1000)\n"
           "  --verify-memory MB        a verifier's address space (default 256)\n"
           "  --admin-token-file FILE   serve /admin and /api/admin/... to holders of the token on FILE's first line\n"
           "  --help                    this text\n"
           "       quorb-records admin --db URL [--actor NAME] VERB ...   moderate the board (admin --help)\n";
}

// An origin as a browser sends it: scheme, host and maybe port, no path, no trailing slash.
static bool ReadOrigin(const std::string& value) {
    size_t hostStart = value.compare(0, 7, "http://") == 0 ? 7 : value.compare(0, 8, "https://") == 0 ? 8 : 0;
    if (!hostStart || value.size() == hostStart) return false;
    for (size_t i = hostStart; i < value.size(); i++) {
        char c = value[i];
        // The cast matters: isalnum is undefined for the negative values a plain char can hold.
        if (!isalnum((unsigned char)c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
    }
    return true;
}

// These values are repeated by hand in the RecordsUsage text, so a changed default has to be
// changed there too. Fields not set below stay empty, zero or false from the value initialisation.
static void Defaults(RecordsOptions* o) {
    *o = RecordsOptions();
    o->listenHost = "127.0.0.1";
    o->listenPort = 8080;
    o->db = "sqlite:records.db";
    o->media = ".";
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is not known; one worker is used then.
    o->workers = cores ? (int)cores : 1;
    o->threads = 32;
    o->leaseSeconds = 30;
    o->queueMax = 10000;
    o->submitsPerMinute = 30;
    o->namePerMinute = 10;
    o->readsPerMinute = 600;
    o->verifyBaseSeconds = 5;
    o->verifyFramesPerSecond = 1000;
    o->verifyMemoryMb = 256;
}

// A whole number from min to max; false when the text is anything else.
static bool ReadNumber(const char* text, long long min, long long max, long long* value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    long long n = strtoll(text, &end, 10);
    // An unmoved end means no digits were found, and a character left at end means trailing text,
    // as in 30s. The value is written only after all the tests pass. Base 10 makes 010 ten, not
    // eight.
    if (errno || end == text || *end || n < min || n > max) return false;
    *value = n;
    return true;
}

static bool ReadListen(const std::string& text, RecordsOptions* o) {
    // The last colon splits host from port, so an IPv6 address keeps its own: [::1]:8080 gives the
    // host [::1], brackets included, and the port 8080. An empty host or an empty port is refused.
    std::string::size_type colon = text.rfind(':');
    long long port = 0;
    if (colon == std::string::npos || colon == 0 || !ReadNumber(text.c_str() + colon + 1, 0, 65535, &port)) return false;
    o->listenHost = text.substr(0, colon);
    o->listenPort = (int)port;
    return true;
}

// A claim is renewed every quarter of its lease: a shorter lease than this could run out between
// two renewals delayed by a busy machine or database, and hand a living verification to another.
static const int MinLeaseSeconds = 5;
// The bounds in this sentence are written out, so they have to follow MinLeaseSeconds and the
// --lease row of NumberOptions.
static const char* const LeaseTooShort =
    "--lease needs a whole number of seconds from 5 to 86400: a shorter lease can run out while a verifier still runs";

// The options that take a whole number, with their bounds.
struct NumberOption {
    const char* name;
    long long min, max;
    const char* why;  // what a value out of range is told, where the bounds alone do not say it
};
// A new whole-number option needs a row here and a branch in SetNumber; with the row alone its
// value would be accepted and then dropped. The upper bounds of those stored as int have to fit an
// int, because SetNumber casts without checking.
static const NumberOption NumberOptions[] = {
    {"--workers", 1, 256, nullptr},
    {"--threads", 1, 1024, nullptr},
    {"--lease", MinLeaseSeconds, 86400, LeaseTooShort},
    {"--queue-max", 1, 100000000, nullptr},
    {"--submits-per-minute", 1, 1000000, nullptr},
    {"--name-per-minute", 1, 1000000, nullptr},
    {"--reads-per-minute", 1, 100000000, nullptr},
    {"--verify-seconds", 1, 3600, nullptr},
    {"--verify-frames-per-second", 1, 1000000, nullptr},
    {"--verify-memory", 16, 65536, nullptr},
};

// Expects a name from NumberOptions and a number already within its bounds. The three rates become
// doubles.
static void SetNumber(const std::string& name, long long n, RecordsOptions* o) {
    if (name == "--workers") o->workers = (int)n;
    else if (name == "--threads") o->threads = (int)n;
    else if (name == "--lease") o->leaseSeconds = (int)n;
    else if (name == "--queue-max") o->queueMax = n;
    else if (name == "--submits-per-minute") o->submitsPerMinute = (double)n;
    else if (name == "--name-per-minute") o->namePerMinute = (double)n;
    else if (name == "--reads-per-minute") o->readsPerMinute = (double)n;
    else if (name == "--verify-seconds") o->verifyBaseSeconds = (int)n;
    else if (name == "--verify-frames-per-second") o->verifyFramesPerSecond = (int)n;
    else if (name == "--verify-memory") o->verifyMemoryMb = (int)n;
}

// Whenever this returns false it has set why, which ParseRecordsOptions hands on unchanged.
static bool ReadOption(const std::string& name, const char* value, RecordsOptions* o, std::string* why) {
    for (const NumberOption& option : NumberOptions) {
        if (name != option.name) continue;
        long long n = 0;
        if (!ReadNumber(value, option.min, option.max, &n)) {
            if (option.why) *why = option.why;
            else *why = name + " needs a whole number from " + std::to_string(option.min) + " to " + std::to_string(option.max);
            return false;
        }
        SetNumber(name, n, o);
        return true;
    }
    if (name == "--listen") {
        if (ReadListen(value, o)) return true;
        *why = "--listen needs HOST:PORT";
        return false;
    }
    // Apart from the origin, these texts are stored as given: whether a folder, file or database
    // exists is not looked at here.
    if (name == "--db") o->db = value;
    else if (name == "--site") o->site = value;
    else if (name == "--allow-origin") {
        if (!ReadOrigin(value)) {
            *why = "--allow-origin needs an origin such as https://example.org or http://127.0.0.1:8000";
            return false;
        }
        o->allowOrigin = value;
    }
    else if (name == "--media") o->media = value;
    else if (name == "--verifier") o->verifier = value;
    else if (name == "--admin-token-file") o->adminTokenFile = value;
    else if (name == "--trusted-proxy") o->trustedProxy = value;
    else {
        *why = "unknown option " + name + " (see --help)";
        return false;
    }
    return true;
}

bool ParseRecordsOptions(int argc, char** argv, RecordsOptions* options, std::string* why) {
    Defaults(options);
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        // Takes no value, so it is handled before the check for one. Parsing goes on, and a later
        // bad option still makes the whole call fail.
        if (name == "--help") {
            options->help = true;
            continue;
        }
        // Reached by a last argument with nothing after it: a final --db is told it needs a value,
        // a final stray word is called unknown. A stray word earlier in the line goes to
        // ReadOption as a name and is refused there.
        if (i + 1 >= argc) {
            *why = name.compare(0, 2, "--") == 0 ? name + " needs a value" : "unknown argument " + name + " (see --help)";
            return false;
        }
        // Stepping i here consumes the value, so it is never read as an option name, even when it
        // starts with dashes.
        if (!ReadOption(name, argv[++i], options, why)) return false;
    }
    return true;
}
