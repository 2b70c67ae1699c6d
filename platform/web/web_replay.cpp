// Replays in the page: the page script writes a dropped or chosen replay file into the game's
// file system and, while it is watched, runs these in place of the game's own frame.
#include <emscripten.h>

#include <cstdio>

#include "replay/watch.h"
#include "web_replay.h"

static const char WatchedPath[] = "/tmp/watch.qreplay";
static const char WhyPath[] = "/tmp/watch.txt";

void KeepReason(const char* path, const char* why) {
    if (FILE* out = fopen(path, "w")) {
        fputs(why, out);
        fclose(out);
    }
}

extern "C" {

// Starts watching the file the page wrote; 0 when it cannot be played, with the one-line
// reason in /tmp/watch.txt for the page to show.
EMSCRIPTEN_KEEPALIVE int QuorbWatchStart() {
    char why[256];
    if (StartWatching(WatchedPath, why, sizeof why)) return 1;
    KeepReason(WhyPath, why);
    return 0;
}

// How far the watched run has come: frames played, times 2, plus 1 once it has ended.
EMSCRIPTEN_KEEPALIVE int QuorbWatchProgress() { return (int)(WatchedFrames() * 2 + (WatchedRunEnded() ? 1 : 0)); }

// One shown frame of the replay; 0 once the viewer has ended it (Escape), the game being back
// on its main menu.
EMSCRIPTEN_KEEPALIVE int QuorbWatchFrame() {
    if (WatchFrame()) return 1;
    StopWatching();
    return 0;
}
}
