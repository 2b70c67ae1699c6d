#include "replay/watch.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "overlay/kit_draw.h"
#include "overlay/pause_overlay.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "sim/player.h"

struct Watch {
    ReplayFile file;
    ReplayDecoder decoder;
    uint32_t frame;       // frames played so far
    int speed;            // frames played per shown frame
    bool paused, ended;
    uint32_t differsAt;   // the first frame whose world is not the recorded one, 0 for none
    int zombiesAtStart;
};

static void ShowCaption(const Watch& w) {
    char caption[128];
    snprintf(caption, sizeof caption, "Quorb replay: frame %u of %u, x%d%s", w.frame, w.file.header.frameCount, w.speed,
             w.ended ? ", ended" : w.paused ? ", paused" : "");
    SDL_WM_SetCaption(caption, nullptr);
}

static void PlayOneFrame(Watch& w) {
    DecodeReplayFrame(&w.decoder);
    ApplyReplayInput(w.decoder.input);
    RunGameFrame(w.decoder.input.frameTimeMs, true);
    w.frame++;
    if (w.frame == 1) w.zombiesAtStart = CountZombies();
    int slot = ReplayHashSlot(w.frame);
    if (slot >= 0 && !w.differsAt && QuickWorldHash() != ReplayHashAt(w.file, (uint32_t)slot)) w.differsAt = w.frame;
    bool last = w.frame == w.file.header.frameCount;
    if (last && !w.differsAt && WorldHash() != ReplayHashAt(w.file, w.file.header.hashCount - 1)) w.differsAt = w.frame;
    w.ended = w.frame == w.file.header.frameCount || CurrentOutcome() != ReplayUnfinished;
}

// The result over the last picture, on a dark band, until the viewer presses Escape.
static void ShowResult(const Watch& w) {
    char result[160], line[200];
    // A run left by closing the window leaves no trace in the input: at its last frame it is
    // still going, and the recorded ending tells how it ended.
    int outcome = CurrentOutcome();
    if (outcome == ReplayUnfinished && w.frame == w.file.header.frameCount) outcome = w.file.result.outcome;
    DescribeReplayResult(outcome, RunTimeMs, w.zombiesAtStart - CountZombies(), w.frame, result, sizeof result);
    SDL_Rect band = {0, 200, 640, 80};
    SDL_FillRect(ScreenSurface, &band, SDL_MapRGB(ScreenSurface->format, 0, 0, 0));
    snprintf(line, sizeof line, "Replay: %s", result);
    DrawKitText(320, 212, line, AlignCentre);
    if (w.differsAt) {
        snprintf(line, sizeof line, "The world left the recorded course at frame %u", w.differsAt);
    } else {
        snprintf(line, sizeof line, "Escape closes the replay");
    }
    DrawKitText(320, 244, line, AlignCentre);
}

// Space pauses, 1/2/4/8 set the speed, Right steps while paused, Escape or closing ends.
static bool TakeControls(Watch& w, bool* step) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
        if (event.type != SDL_KEYDOWN) continue;
        SDLKey key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE) return false;
        if (key == SDLK_SPACE) w.paused = !w.paused;
        if (key == SDLK_RIGHT) *step = true;
        if (key == SDLK_1 || key == SDLK_2 || key == SDLK_4 || key == SDLK_8) w.speed = key - SDLK_0;
    }
    return true;
}

// The game's own state that watching a run overwrites.
static Watch W;
static std::vector<uint8_t> WatchedBytes;
static ReplayHeader Kept;  // the player's own game, put back when the watching ends
static bool ShownEnd;

bool StartWatching(const char* path, char* why, size_t whySize) {
    if (!LoadReplayFile(path, &WatchedBytes, &W.file, why, whySize) || !CheckReplayFrames(W.file, why, whySize) ||
        !TakeReplayMap(W.file, why, whySize) || !CheckReplayOrigin(W.file, why, whySize)) {
        GiveBackReplayMap();
        return false;
    }
    // A game left for a replay is kept as the player left it.
    ReplayProgramEnds();
    KeepCarriedState(&Kept);
    StartPlayback(W.file);
    StartReplayDecoder(&W.decoder, W.file);
    W.frame = 0;
    W.speed = 1;
    W.paused = W.ended = false;
    W.differsAt = 0;
    ShownEnd = false;
    return true;
}

bool WatchFrame() {
    bool step = false;
    if (!TakeControls(W, &step)) return false;
    int frames = W.paused ? (step ? 1 : 0) : W.speed;
    for (int i = 0; i < frames && !W.ended; i++) PlayOneFrame(W);
    if (W.ended && !ShownEnd) {
        ShowResult(W);
        ShownEnd = true;
    }
    ShowCaption(W);
    // The key states are the recorded player's, not the viewer's: no window key may act on them.
    ShowPicture();
    return true;
}

unsigned WatchedFrames() { return W.frame; }

bool WatchedRunEnded() { return W.ended; }

void StopWatching() {
    GiveBackReplayMap();
    PutBackCarriedState(Kept);
    RunTimeMs = 0;
    memset(KeyState, 0, sizeof KeyState);
    memset(MouseButtonState, 0, sizeof MouseButtonState);
    ScreenState = MainMenu;
    OverlayOpenness = 0;
    OverlayRequested = 0;
    QuitRequested = 0;
    ReplayPlayingBack = false;
    SDL_WM_SetCaption("Quorb", nullptr);
}

int WatchReplay(const char* path, void (*started)()) {
    char why[256];
    std::vector<uint8_t> bytes;
    ReplayFile file;
    // The file is checked before any window opens; its map is played from then on, so that a
    // run raced beside it is judged on that map.
    if (!LoadReplayFile(path, &bytes, &file, why, sizeof why) || !CheckReplayFrames(file, why, sizeof why) ||
        !TakeReplayMap(file, why, sizeof why) || !CheckReplayOrigin(file, why, sizeof why)) {
        fprintf(stderr, "quorb: %s: %s\n", path, why);
        return 1;
    }
    if (!StartUp(0)) {
        ShutDown();
        return 1;
    }
    if (started) started();
    if (!StartWatching(path, why, sizeof why)) {
        fprintf(stderr, "quorb: %s: %s\n", path, why);
        ShutDown();
        return 1;
    }
    for (;;) {
        Uint32 start = SDL_GetTicks();
        if (!WatchFrame()) break;
        Uint32 spent = SDL_GetTicks() - start;
        if (spent < ReplayMinFrameMs) SDL_Delay(ReplayMinFrameMs - spent);
    }
    ShutDown();
    return 0;
}
