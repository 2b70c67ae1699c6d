#include "frontend/run_timer.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "frontend/game_fonts.h"
#include "shell/frame_timing.h"

int RunTimeMs = 0;
int BestTimeMs = 0;

static const char* BestTimePath = "besttime.dat";

void LoadBestTime() {
    RunTimeMs = 0;
    BestTimeMs = 0;
    std::ifstream in(BestTimePath);
    long long stored = 0;
    // The game never writes a negative time; anything that is not a positive time means none.
    if (in >> stored && stored > 0 && stored <= INT_MAX) BestTimeMs = (int)stored;
}

static bool WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written <= 0) return false;
        text += written;
        length -= (size_t)written;
    }
    return true;
}

// The new record goes to a file beside the old one and replaces it only once it is safely on
// disk, so a crash or a full disk can never leave the player without the record they had.
static bool ReplaceBestTimeFile(int bestTimeMs) {
    char text[32], tempPath[64];
    int length = snprintf(text, sizeof text, "%d\n", bestTimeMs);
    snprintf(tempPath, sizeof tempPath, "%s.%ld.tmp", BestTimePath, (long)getpid());
    int fd = open(tempPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool written = WriteAll(fd, text, (size_t)length) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && rename(tempPath, BestTimePath) == 0) return true;
    unlink(tempPath);
    return false;
}

void SaveBestTime() {
    if (BestTimeMs != 0 && BestTimeMs <= RunTimeMs) return;
    BestTimeMs = RunTimeMs;
    // When the file cannot be written the record still stands until the program ends.
    ReplaceBestTimeFile(BestTimeMs);
}

void DrawRunTimer() {
    UpdateFrameTimeScale();
    DrawNormalText(10, 20, "Best Time");
    DrawNormalText(205, 20, FormatRunTime(BestTimeMs).c_str());
    DrawNormalText(10, 50, "Current Time");
    DrawNormalText(205, 50, FormatRunTime(RunTimeMs).c_str());
}

std::string FormatRunTime(int ms) {
    if (ms < 0) ms = 0;
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}
