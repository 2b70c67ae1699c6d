// quorb-replay submit and publish: a recorded run sent to the board from the command line, or a
// won run carrying its map sent to publish the map, with the player's key, server and name from
// the player's folder (the working folder).
#include <cstdio>
#include <cstring>
#include <string>

#include "records_client/board_client.h"
#include "replay_tool.h"

// Both commands return these numbers and both usage texts spell them out, so a changed value must
// change in all three places. A bad command line and an unreadable file share 2.
enum { SubmitAccepted = 0, SubmitNotAccepted = 1, SubmitUsage = 2, SubmitNotSent = 3, SubmitHeld = 4 };
// Ten minutes, handed to WaitForVerdict by both commands; when it returns false they end with
// SubmitNotSent.
static const int VerdictWaitSeconds = 600;

static const char SubmitUsageText[] =
    "usage: quorb-replay submit FILE [--server URL] [--name NAME] [--wait]\n"
    "  sends the run to the board; the server and name default to records_server and\n"
    "  records_name in settings.ini, the name's key is kept in records.key (this folder);\n"
    "  --wait waits for the verdict and prints it. Exit status:\n"
    "    0  accepted; with --wait, valid and, for a won run, ranked or on the bots' board\n"
    "    1  refused (a banned name too), or with --wait invalid, unreadable, rejected or hidden\n"
    "    2  wrong arguments, or the file cannot be read\n"
    "    3  not sent now (or no verdict in time): try again later\n"
    "    4  with --wait, held for review: on no board until a moderator decides\n";

// Appends to *bytes without clearing it, so the caller passes an empty string. An empty file
// succeeds with no bytes; after a read error false comes back and *bytes may hold the part read so
// far.
static bool ReadWholeBinary(const char* path, std::string* bytes) {
    FILE* in = fopen(path, "rb");
    if (!in) return false;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, got);
    // fread gives a short or zero count at the end of the file and on an error alike, so ferror
    // tells them apart, and must be asked before fclose.
    bool whole = !ferror(in);
    fclose(in);
    return whole;
}

// Flushed at once, so a script reading through a pipe gets the line without waiting for the exit.
static void PrintLine(const std::string& line, void* out) {
    fprintf((FILE*)out, "%s\n", line.c_str());
    fflush((FILE*)out);
}

// Given to WaitForVerdict as its line callback, so that waiting adds nothing to the one outcome
// line on out.
static void IgnoreLine(const std::string&, void*) {}

static const char PublishUsageText[] =
    "usage: quorb-replay publish FILE [--server URL] [--name NAME] [--map-name TEXT] [--wait]\n"
    "  publishes the map a won run carries (a game played with quorb --map FILE): the server\n"
    "  checks the map, verifies the run on it and publishes it once the run ranks, its time the\n"
    "  map's author time. The server and name as for submit; --map-name names the map (else the\n"
    "  map file's own name). Exit status:\n"
    "    0  accepted; with --wait, published\n"
    "    1  refused, or with --wait the map was refused\n"
    "    2  wrong arguments, or the file cannot be read\n"
    "    3  not sent now (or no verdict in time): try again later\n"
    "    4  with --wait, held with its run for review\n";

// What the command line gave: the file and its bytes, the player, the map's name and whether to wait.
struct SendWords {
    BoardPlayer player;
    std::string mapName, bytes;
    // Points into argv, not a copy; null until a file has been named.
    const char* path;
    bool wait;
};

// Reads the words after the command and the file they name; false with the usage or the
// failure printed (the exit status in *status).
static bool ReadSendWords(int argc, char** argv, bool publish, FILE* out, SendWords* w, int* status) {
    const char* usage = publish ? PublishUsageText : SubmitUsageText;
    w->path = nullptr;
    w->wait = false;
    // Read before the words, so that --server and --name replace what the settings gave.
    ReadBoardSettings(BoardSettingsFileName, &w->player.server, &w->player.name);
    for (int at = 0; at < argc; at++) {
        // Null for a word that takes no value. For submit, --map-name is such a word too, and so
        // ends as a usage error.
        std::string* valued = strcmp(argv[at], "--server") == 0                 ? &w->player.server
                              : strcmp(argv[at], "--name") == 0                 ? &w->player.name
                              : publish && strcmp(argv[at], "--map-name") == 0 ? &w->mapName : nullptr;
        // The next word is taken whatever it looks like: "--name --wait" sets the name to "--wait"
        // and does not wait. An option with no word after it falls through to the last branch and
        // gives status 2, as does a second file name.
        if (valued && at + 1 < argc) *valued = argv[++at];
        else if (strcmp(argv[at], "--wait") == 0) w->wait = true;
        else if (strcmp(argv[at], "--help") == 0 || strcmp(argv[at], "-h") == 0) return fputs(usage, out), *status = 0, false;
        else if (!w->path && argv[at][0] != '-') w->path = argv[at];
        else return fputs(usage, stderr), *status = SubmitUsage, false;
    }
    if (!w->path) return fputs(usage, stderr), *status = SubmitUsage, false;
    // Checked only after the loop, since either may come from the settings or the words; an empty
    // value given on the command line also ends here.
    if (w->player.server.empty() || w->player.name.empty()) {
        fprintf(stderr, "quorb-replay: name the board's server and your name (--server URL --name NAME, or "
                        "records_server and records_name in %s)\n", BoardSettingsFileName);
        return *status = SubmitUsage, false;
    }
    // The key is looked up by name, so this must follow the final choice of name.
    w->player.key = ReadPlayerKey(PlayerKeyFileName, w->player.name);
    if (ReadWholeBinary(w->path, &w->bytes)) return true;
    fprintf(stderr, "quorb-replay: cannot read %s\n", w->path);
    return *status = SubmitUsage, false;
}

// Both commands call this before looking at the outcome, so a key that came back is kept even if
// the send was not accepted. It speaks on stderr to leave out with its single line; if storing
// fails, the key itself is printed, or it would be lost.
static void KeepNewKey(const BoardPlayer& player, const SendResult& sent) {
    if (sent.key.empty()) return;
    if (KeepPlayerKey(PlayerKeyFileName, player.name, sent.key))
        fprintf(stderr, "quorb-replay: the name %s is yours; its key is kept in %s\n", player.name.c_str(), PlayerKeyFileName);
    else
        fprintf(stderr, "quorb-replay: keep this key for the name %s, it is shown once: %s\n", player.name.c_str(), sent.key.c_str());
}

// The ending for a send that was not accepted or not waited on. Any outcome besides accepted and
// refused gives 3, try again later.
static int NotWaited(const SendResult& sent, FILE* out) {
    PrintLine(sent.sentence, out);
    return sent.outcome == SendAccepted ? SubmitAccepted : sent.outcome == SendRefused ? SubmitNotAccepted : SubmitNotSent;
}

// Meant for a standing that WaitForVerdict has judged; a class not listed here counts as no
// verdict yet, status 3.
static int StatusOf(const RunStanding& standing) {
    switch (ClassifyStanding(standing)) {
    case StandingAccepted: return SubmitAccepted;
    case StandingHeld: return SubmitHeld;
    case StandingNotAccepted: return SubmitNotAccepted;
    default: return SubmitNotSent;
    }
}

int RunSubmitCommand(int argc, char** argv, FILE* out) {
    SendWords w;
    int status = 0;
    if (!ReadSendWords(argc, argv, false, out, &w, &status)) return status;
    SendResult sent;
    SendRun(w.player, w.bytes, &sent);
    KeepNewKey(w.player, sent);
    // Only an accepted send goes on to wait, as the wait needs its runId.
    if (sent.outcome != SendAccepted || !w.wait) return NotWaited(sent, out);
    RunStanding standing;
    bool judged = WaitForVerdict(w.player.server, w.player.name, sent.runId, VerdictWaitSeconds, IgnoreLine, nullptr,
                                 nullptr, &standing);
    // The sentence is printed with or without a verdict, but the standing is classified only when
    // judged.
    PrintLine(standing.sentence, out);
    return judged ? StatusOf(standing) : SubmitNotSent;
}

// Takes the same path as submit up to the verdict, then asks about the map as well, so its exit
// status follows the map and not the run alone.
int RunPublishCommand(int argc, char** argv, FILE* out) {
    SendWords w;
    int status = 0;
    if (!ReadSendWords(argc, argv, true, out, &w, &status)) return status;
    SendResult sent;
    SendMap(w.player, w.bytes, w.mapName, &sent);
    KeepNewKey(w.player, sent);
    if (sent.outcome != SendAccepted || !w.wait) return NotWaited(sent, out);
    // The map is settled by its author's run: its verdict first, then how the map stands.
    RunStanding standing;
    bool judged = WaitForVerdict(w.player.server, w.player.name, sent.runId, VerdictWaitSeconds, IgnoreLine, nullptr,
                                 nullptr, &standing);
    if (!judged) return PrintLine(standing.sentence, out), SubmitNotSent;
    std::string line;
    ReadMapStanding(w.player.server, sent.mapId, &line);
    PrintLine(line, out);
    // The status hangs on the text: the first 10 characters must be "published:", so that wording
    // and this test change together. A line starting so gives 0; any other gives 4 if the run is
    // held, else 1, even when the run itself was accepted.
    return line.compare(0, 10, "published:") == 0 ? SubmitAccepted : StatusOf(standing) == SubmitHeld ? SubmitHeld : SubmitNotAccepted;
}
