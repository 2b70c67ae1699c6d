#include "frontend/run_timer.h"

#include <climits>
#include <cstdio>
#include <fstream>

#include "frontend/game_fonts.h"
#include "shell/files.h"
#include "shell/frame_timing.h"
#include "shell/race_hooks.h"
#include "shell/replay_hooks.h"

int RunTimeMs = 0;
int BestTimeMs = 0;

static const char* BestTimePath = "besttime.dat";

void LoadBestTime() {
    RunTimeMs = 0;
    BestTimeMs = 0;
    std::ifstream in(PlayerFilePath(BestTimePath));
    long long stored = 0;
    // The game never writes a negative time; anything that is not a positive time means none.
    if (in >> stored && stored > 0 && stored <= INT_MAX) BestTimeMs = (int)stored;
}

// The new record replaces the old one only once it is safely on disk, so a crash or a full disk
// can never leave the player without the record they had.
static bool ReplaceBestTimeFile(int bestTimeMs) {
    char text[32];
    int length = snprintf(text, sizeof text, "%d\n", bestTimeMs);
    return WriteFileAtomically(PlayerFilePath(BestTimePath).c_str(), text, (size_t)length);
}

void SaveBestTime() {
    if (BestTimeMs != 0 && BestTimeMs <= RunTimeMs) return;
    BestTimeMs = RunTimeMs;
    // When the file cannot be written the record still stands until the program ends. A run
    // played back from a replay is shown as it went but never becomes this player's record.
    if (ReplayPlayingBack) return;
    if (ReplaceBestTimeFile(BestTimeMs) && ReplayHooks.bestTimeSaved) ReplayHooks.bestTimeSaved();
}

void DrawRunTimer() {
    UpdateFrameTimeScale();
    DrawNormalText(10, 20, "Best Time");
    DrawNormalText(205, 20, FormatRunTime(BestTimeMs).c_str());
    DrawNormalText(10, 50, "Current Time");
    DrawNormalText(205, 50, FormatRunTime(RunTimeMs).c_str());
    if (RaceHooks.runTimerDrawn) RaceHooks.runTimerDrawn();
}

std::string FormatRunTime(int ms) {
    if (ms < 0) ms = 0;
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}
