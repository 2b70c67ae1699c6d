// quorb-replay: `verify FILE` re-plays a recorded run headless and judges it; `info FILE` shows
// what the file holds; `keys FILE` when each key went down and up; `stats FILE` its figures; `submit FILE` sends it to
// the board. Run it from the folder holding Media/.
#include <cstdio>
#include <cstring>

#include "replay_tool.h"

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "verify") == 0) return RunVerifyCommand(argv[2], stdout);
    if (argc == 3 && strcmp(argv[1], "info") == 0) return RunInfoCommand(argv[2], stdout);
    if (argc == 3 && strcmp(argv[1], "keys") == 0) return RunKeysCommand(argv[2], stdout);
    if (argc >= 2 && strcmp(argv[1], "stats") == 0) return RunStatsCommand(argc - 2, argv + 2, stdout);
#ifndef __EMSCRIPTEN__
    if (argc >= 2 && strcmp(argv[1], "submit") == 0) return RunSubmitCommand(argc - 2, argv + 2, stdout);
    if (argc >= 2 && strcmp(argv[1], "publish") == 0) return RunPublishCommand(argc - 2, argv + 2, stdout);
#endif
    fprintf(stderr, "usage: quorb-replay verify FILE | info FILE | keys FILE | stats FILE [--vs OTHER] [--json] | submit FILE [--server URL] [--name NAME] [--wait] | publish FILE [--name NAME] [--map-name TEXT] [--wait]\n"
                    "       (run from the folder holding Media/, your player's folder)\n");
    return 2;
}
