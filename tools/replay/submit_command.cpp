// quorb-replay submit: a recorded run sent to the board from the command line, with the
// player's key, server and name from the player's folder (the working folder).
#include <cstdio>
#include <cstring>
#include <string>

#include "records_client/board_client.h"
#include "replay_tool.h"

enum { SubmitAccepted = 0, SubmitNotAccepted = 1, SubmitUsage = 2, SubmitNotSent = 3, SubmitHeld = 4 };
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

static bool ReadWholeBinary(const char* path, std::string* bytes) {
    FILE* in = fopen(path, "rb");
    if (!in) return false;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, got);
    bool whole = !ferror(in);
    fclose(in);
    return whole;
}

static void PrintLine(const std::string& line, void* out) {
    fprintf((FILE*)out, "%s\n", line.c_str());
    fflush((FILE*)out);
}

static void IgnoreLine(const std::string&, void*) {}

int RunSubmitCommand(int argc, char** argv, FILE* out) {
    BoardPlayer player;
    ReadBoardSettings(BoardSettingsFileName, &player.server, &player.name);
    const char* path = nullptr;
    bool wait = false;
    for (int at = 0; at < argc; at++) {
        std::string* valued = strcmp(argv[at], "--server") == 0 ? &player.server
                              : strcmp(argv[at], "--name") == 0 ? &player.name : nullptr;
        if (valued && at + 1 < argc) *valued = argv[++at];
        else if (strcmp(argv[at], "--wait") == 0) wait = true;
        else if (strcmp(argv[at], "--help") == 0 || strcmp(argv[at], "-h") == 0) return fputs(SubmitUsageText, out), 0;
        else if (!path && argv[at][0] != '-') path = argv[at];
        else return fputs(SubmitUsageText, stderr), SubmitUsage;
    }
    if (!path) return fputs(SubmitUsageText, stderr), SubmitUsage;
    if (player.server.empty() || player.name.empty()) {
        fprintf(stderr, "quorb-replay: name the board's server and your name (--server URL --name NAME, or "
                        "records_server and records_name in %s)\n", BoardSettingsFileName);
        return SubmitUsage;
    }
    std::string bytes;
    if (!ReadWholeBinary(path, &bytes)) {
        fprintf(stderr, "quorb-replay: cannot read %s\n", path);
        return SubmitUsage;
    }
    player.key = ReadPlayerKey(PlayerKeyFileName, player.name);
    SendResult sent;
    SendRun(player, bytes, &sent);
    if (!sent.key.empty()) {
        if (KeepPlayerKey(PlayerKeyFileName, player.name, sent.key))
            fprintf(stderr, "quorb-replay: the name %s is yours; its key is kept in %s\n", player.name.c_str(), PlayerKeyFileName);
        else
            fprintf(stderr, "quorb-replay: keep this key for the name %s, it is shown once: %s\n", player.name.c_str(), sent.key.c_str());
    }
    if (sent.outcome != SendAccepted || !wait) {
        PrintLine(sent.sentence, out);
        return sent.outcome == SendAccepted ? SubmitAccepted : sent.outcome == SendRefused ? SubmitNotAccepted : SubmitNotSent;
    }
    RunStanding standing;
    bool judged = WaitForVerdict(player.server, player.name, sent.runId, VerdictWaitSeconds, IgnoreLine, nullptr, nullptr,
                                 &standing);
    PrintLine(standing.sentence, out);
    if (!judged) return SubmitNotSent;
    switch (ClassifyStanding(standing)) {
    case StandingAccepted: return SubmitAccepted;
    case StandingHeld: return SubmitHeld;
    case StandingNotAccepted: return SubmitNotAccepted;
    default: return SubmitNotSent;
    }
}
