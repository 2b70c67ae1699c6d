#include "devices/joystick.h"
#include "display/display.h"
#include "maps/map_play.h"
#include "race/race.h"
#include "records_client/board_map.h"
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
    // A map given is judged before anything starts: a refused one opens no window.
    EnterGameFolder();
    if (Launch.mapPath && !PlayLaunchMap(Launch.mapPath, "quorb")) return 1;
    if (Launch.boardMap && !PlayBoardMap(BoardServerOf(Launch.recordsServer), Launch.boardMap, "quorb")) return 1;
    // The game links every edge of the shell: the scaled window, the pads, the recorder, the
    // sounds and, once the game's folder is known, the board's sender.
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    InstallSound();
    InstallRace();
    // --race: the run raced, in a watched replay too.
    void (*takeRace)() = [] { TakeRaceFile(Launch.racePath, "quorb"); };
    if (Launch.replayPath) return WatchReplay(Launch.replayPath, takeRace);
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    takeRace();
    StartBoardSender(Launch.recordsServer, Launch.recordsName);
    while (!QuitRequested) RunFrame();
    ReplayProgramEnds();
    StopRecordsSender();
    ShutDown();
    return 0;
}
