#include "shell/frame_loop.h"
#include "shell/options.h"

int main(int argc, char** argv) {
    OptionsOutcome outcome = ParseLaunchOptions(argc, argv);
    if (outcome == OptionsHelpShown) return 0;
    if (outcome == OptionsRefused) return 2;
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    while (!QuitRequested) RunFrame();
    ShutDown();
    return 0;
}
