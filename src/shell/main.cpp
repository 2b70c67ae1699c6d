#include "devices/joystick.h"
#include "display/display.h"
#include "replay/recorder.h"
#include "replay/watch.h"
#include "shell/frame_loop.h"
#include "shell/options.h"

int main(int argc, char** argv) {
    OptionsOutcome outcome = ParseLaunchOptions(argc, argv);
    if (outcome == OptionsHelpShown) return 0;
    if (outcome == OptionsRefused) return 2;
    // The game links every edge of the shell: the scaled window, the pads and the recorder.
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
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
