#include "shell/frame_loop.h"
#include "shell/options.h"
#include "shell/replay.h"
#include "shell/replay_watch.h"

int main(int argc, char** argv) {
    OptionsOutcome outcome = ParseLaunchOptions(argc, argv);
    if (outcome == OptionsHelpShown) return 0;
    if (outcome == OptionsRefused) return 2;
    if (Launch.replayPath) return WatchReplay(Launch.replayPath);
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    while (!QuitRequested) RunFrame();
    ReplayProgramEnds();
    ShutDown();
    return 0;
}
