// Every test program's entry. Tests start SDL and the music as the game does, so they shut them
// down as the game does before the process ends: an audio thread still running at exit crashes
// on sdl12-compat.
#include <gtest/gtest.h>

#include "devices/joystick.h"
#include "display/display.h"
#include "replay/recorder.h"
#include "shell/frame_loop.h"
#include "sound/sound.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The tests drive the game as the game itself runs: every edge installed.
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    InstallSound();
    int failed = RUN_ALL_TESTS();
    ShutDown();
    return failed;
}
