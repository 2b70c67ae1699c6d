#include "devices/joystick.h"
#include "display/display.h"
#include "records_client/sender.h"
#include "replay/recorder.h"
#include "replay/watch.h"
#include "shell/frame_loop.h"
#include "shell/options.h"
#include "sound/sound.h"

int main(int argc, char** argv) {
    OptionsOutcome outcome = ParseLaunchOptions(argc, argv);
    if (outcome == OptionsHelpShown) return 0;
    if (outcome == OptionsRefused) return 2;
    // The game links every edge of the shell: the scaled window, the pads, the recorder, the
    // sounds and, once the game's folder is known, the board's sender.
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    InstallSound();
    if (Launch.replayPath) return WatchReplay(Launch.replayPath);
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    StartBoardSender(Launch.recordsServer, Launch.recordsName);
    while (!QuitRequested) RunFrame();
    ReplayProgramEnds();
    StopRecordsSender();
    ShutDown();
    return 0;
}
