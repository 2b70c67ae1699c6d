// quorb-replay: `verify FILE` re-plays a recorded run headless and judges it; `info FILE` shows
// what the file holds; `keys FILE` when each key went down and up. Run it from the folder
// holding Media/.
#include <cstdio>
#include <cstring>

#include "replay_tool.h"

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "verify") == 0) return RunVerifyCommand(argv[2], stdout);
    if (argc == 3 && strcmp(argv[1], "info") == 0) return RunInfoCommand(argv[2], stdout);
    if (argc == 3 && strcmp(argv[1], "keys") == 0) return RunKeysCommand(argv[2], stdout);
    fprintf(stderr, "usage: quorb-replay verify FILE | info FILE | keys FILE   (run from the folder holding Media/)\n");
    return 2;
}
