#include "race/race.h"

#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "maps/map_play.h"
#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "overlay/pause_overlay.h"
#include "race/ghost_path.h"
#include "race/race_draw.h"
#include "render/ground_canvas.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/files.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/media.h"
#include "shell/preferences.h"
#include "shell/race_hooks.h"
#include "shell/replay_hooks.h"
#include "shell/sound_hooks.h"
#include "world/new_game.h"

static const char BestGhostName[] = "bestrun.qghost";
static const char BestReplayName[] = "bestrun.qreplay";

// A split or the final difference, as shown beside the run timer.
struct SplitNote {
    bool active;
    int differenceMs;
    int atMs;  // the run time it came at
};

static GhostPath RacedPath;     // the run raced
static GhostPath LivePath;      // the game being played, kept for when it becomes the best run
static bool HaveRace;           // RacedPath holds a run to race
static bool RaceAsked;          // loaded by LoadRace rather than the player's own best
static bool RaceEnabled = true; // the player's switch: G, race = on|off; --race turns it on
static bool SettingsTaken, BestLooked;
static uint64_t BestLookedCourse;  // the map whose best run was looked for
static bool Building;           // a raced replay is being played headless: the hooks keep its path only
static int BestAtSetUp;         // the record that stood when this game was set up
static int SplitsSeen;          // this game's splits already compared
static SplitNote Split, Final;
static bool GhostShown;         // the raced runner is still running at this game's run time
static GhostPoint GhostNow;     // and stands here

// The file's setting applies once StartUp has read it; what the player switched since is kept.
static void TakeSettingsOnce() {
    if (SettingsTaken) return;
    SettingsTaken = true;
    RaceEnabled = PlayerSettings.race != 0;
}

bool RaceOn() {
    TakeSettingsOnce();
    return HaveRace && RaceEnabled && (!ReplayPlayingBack || RaceAsked);
}

const GhostPath* RacedRun() { return HaveRace ? &RacedPath : nullptr; }

// Copies what a path holds; the table beyond its points stays as it was.
static void CopyPath(const GhostPath& from, GhostPath* to) {
    memcpy(to, &from, offsetof(GhostPath, points));
    memcpy(to->points, from.points, from.count * sizeof from.points[0]);
}

static void WriteBestGhost(const GhostPath& path) {
    std::vector<uint8_t> bytes;
    EncodeGhostFile(path, GameVersion, CourseHash(), &bytes);
    std::string ghost = PlayerFilePath(BestGhostName);
    if (!WriteFileAtomically(ghost.c_str(), bytes.data(), bytes.size())) {
        fprintf(stderr, "quorb: the best run's ghost could not be written (%s)\n", ghost.c_str());
    }
}

// Plays a replay headless for its path into RacedPath (further down, with what it keeps).
static bool RaceReplay(const ReplayFile& file, char* why, int whySize);

// A best run kept before its ghost was (or whose ghost was lost) is played once for it, in a
// menu frame, and its ghost kept for every start after.
static void GhostFromBestReplay() {
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char why[256];
    std::string best = PlayerFilePath(BestReplayName);
    if (!LoadReplayFile(best.c_str(), &bytes, &file, why, sizeof why)) return;
    if (file.result.outcome != ReplayWon || file.result.runTimeMs != BestTimeMs) return;
    if (!RaceReplay(file, why, sizeof why)) {
        fprintf(stderr, "quorb: %s: %s; the best run is not raced\n", best.c_str(), why);
        return;
    }
    HaveRace = RacedPath.outcome == ReplayWon && RacedPath.runTimeMs == BestTimeMs;
    if (HaveRace) WriteBestGhost(RacedPath);
}

// The player's best run, raced when its ghost stands for the best time on record. Only a menu
// frame may play a best run without a ghost: a game's set-up must not wait for it.
static void TakeBestRunOnce(bool menuFrame) {
    if ((BestLooked && BestLookedCourse == CourseHash()) || RaceAsked) return;
    // Another map's best run never stands for this one's.
    if (BestLooked) HaveRace = false;
    BestLooked = true;
    BestLookedCourse = CourseHash();
    if (BestTimeMs == 0) return;
    std::vector<uint8_t> bytes;
    char why[160];
    std::string ghost = PlayerFilePath(BestGhostName);
    if (ReadReplaySizedFile(ghost.c_str(), &bytes, why, sizeof why) &&
        !DecodeGhostFile(bytes.data(), bytes.size(), GameVersion, CourseHash(), &RacedPath, why, sizeof why)) {
        fprintf(stderr, "quorb: %s: %s; the best run is not raced\n", ghost.c_str(), why);
        return;
    }
    // A ghost left behind by a record that was not kept (a full disk) is not the best run.
    HaveRace = !bytes.empty() && RacedPath.outcome == ReplayWon && RacedPath.runTimeMs == BestTimeMs;
    if (!HaveRace && menuFrame) GhostFromBestReplay();
}

static void KeepBestRun() {
    WriteBestGhost(LivePath);
    if (RaceAsked) return;
    CopyPath(LivePath, &RacedPath);
    HaveRace = true;
}

// ---- The hooks

static void RaceGameSetUp() {
    if (Building) return StartGhostPath(&RacedPath);
    TakeSettingsOnce();
    TakeBestRunOnce(false);  // where no menu frame came first (the bot, the tests)
    StartGhostPath(&LivePath);
    BestAtSetUp = BestTimeMs;
    SplitsSeen = 0;
    Split = Final = SplitNote();
    GhostShown = false;
}

static void FollowGhost() {
    GhostShown = HaveRace && RacedPath.count > 0 && RunTimeMs <= RacedPath.runTimeMs;
    if (GhostShown) GhostNow = RacedPath.points[GhostPointAt(RacedPath, RunTimeMs)];
}

static void CompareSplits() {
    for (; SplitsSeen < LivePath.splitCount; SplitsSeen++) {
        int k = SplitsSeen;
        if (HaveRace && k < RacedPath.splitCount) Split = {true, LivePath.splitMs[k] - RacedPath.splitMs[k], LivePath.splitMs[k]};
    }
}

static void GameEnded() {
    if (LivePath.outcome != ReplayWon) return;
    if (HaveRace && RacedPath.outcome == ReplayWon) Final = {true, RunTimeMs - RacedPath.runTimeMs, RunTimeMs};
    // A new record that a replay played back sets is not the player's.
    bool newBest = !ReplayPlayingBack && BestTimeMs != BestAtSetUp && !LivePath.unusable;
    if (newBest) KeepBestRun();
}

static void RaceGameUpdated() {
    if (Building) return ExtendGhostPath(&RacedPath);
    ExtendGhostPath(&LivePath);
    FollowGhost();
    CompareSplits();
    if (ScreenState != Playing) GameEnded();
}

static void RaceDrawOnView(SDL_Surface* view, int originX, int originY) {
    if (Building || !GhostShown || !RaceOn()) return;
    DrawGhost(view, GhostNow.x - originX, GhostNow.y - originY, GhostNow.facing);
}

static void RaceRunTimerDrawn() {
    if (Building || !RaceOn()) return;
    if (ScreenState != Playing) {
        if (Final.active) DrawSplit(Final.differenceMs);
        return;
    }
    if (GhostShown) {
        float x, y;
        GhostScreenPoint(GhostNow.x, GhostNow.y, &x, &y);
        if (!GhostOnScreen(x, y)) DrawGhostMarker(x, y);
    }
    if (Split.active && RunTimeMs < Split.atMs + SplitShownMs) DrawSplit(Split.differenceMs);
}

// The best run is read in a menu frame, so that starting a game costs what it did without one.
static void RaceFrameInput() {
    if (ScreenState == MainMenu) TakeBestRunOnce(true);
    if (KeyState[SDLK_g] == Pressed) ToggleRace();
}

void InstallRace() {
    RaceHooks.gameSetUp = RaceGameSetUp;
    RaceHooks.gameUpdated = RaceGameUpdated;
    RaceHooks.drawOnView = RaceDrawOnView;
    RaceHooks.runTimerDrawn = RaceRunTimerDrawn;
    RaceHooks.frameInput = RaceFrameInput;
}

void ToggleRace() {
    TakeSettingsOnce();
    RaceEnabled = !RaceEnabled;
    PlayerSettings.race = RaceEnabled ? 1 : 0;
    SaveSettingsFile(SettingsFileName, PlayerSettings);
}

void StopRace() {
    HaveRace = RaceAsked = false;
    BestLooked = false;
    SettingsTaken = false;
    GhostShown = false;
    Split = Final = SplitNote();
}

// ---- Racing a replay: played headless once, from the game's own code, for its runner's path

// What playing a run headless overwrites of the game the player is in.
struct KeptGame {
    ReplayHeader carried;
    int frameTimeMs;
    float frameTimeScale;
    Uint32 previousFrameTicks;
    int keys[500], buttons[10], mouseX, mouseY;
    int screenState, runTimeMs;
    float overlayOpenness;
    Uint8 overlayRequested, quitRequested, pointerPrimed;
    bool playingBack;
    int canvasX, canvasY;
    SDL_Surface* canvas;  // the ground canvas's marks
};

static void KeepGame(KeptGame* k) {
    KeepCarriedState(&k->carried);
    k->frameTimeMs = FrameTimeMs;
    k->frameTimeScale = FrameTimeScale;
    k->previousFrameTicks = PreviousFrameTicks;
    memcpy(k->keys, KeyState, sizeof k->keys);
    memcpy(k->buttons, MouseButtonState, sizeof k->buttons);
    k->mouseX = MouseX, k->mouseY = MouseY;
    k->screenState = ScreenState, k->runTimeMs = RunTimeMs;
    k->overlayOpenness = OverlayOpenness;
    k->overlayRequested = OverlayRequested, k->quitRequested = QuitRequested, k->pointerPrimed = PointerPrimed;
    k->playingBack = ReplayPlayingBack;
    k->canvasX = CanvasOriginX, k->canvasY = CanvasOriginY;
    k->canvas = GroundCanvas ? SDL_ConvertSurface(GroundCanvas, GroundCanvas->format, 0) : nullptr;
}

static void PutBackGame(KeptGame* k) {
    PutBackCarriedState(k->carried);
    FrameTimeMs = k->frameTimeMs;
    FrameTimeScale = k->frameTimeScale;
    PreviousFrameTicks = k->previousFrameTicks;
    memcpy(KeyState, k->keys, sizeof k->keys);
    memcpy(MouseButtonState, k->buttons, sizeof k->buttons);
    MouseX = k->mouseX, MouseY = k->mouseY;
    ScreenState = k->screenState, RunTimeMs = k->runTimeMs;
    OverlayOpenness = k->overlayOpenness;
    OverlayRequested = k->overlayRequested, QuitRequested = k->quitRequested, PointerPrimed = k->pointerPrimed;
    ReplayPlayingBack = k->playingBack;
    CanvasOriginX = k->canvasX, CanvasOriginY = k->canvasY;
    if (k->canvas) {
        SDL_UpperBlit(k->canvas, nullptr, GroundCanvas, nullptr);
        SDL_FreeSurface(k->canvas);
    }
}

// Plays the run to its end with the hooks keeping its path; false when its world leaves the
// recorded course, so that the path would not be the recorded runner's.
static bool PlayForPath(const ReplayFile& file, char* why, int whySize) {
    StartPlayback(file);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    for (uint32_t frame = 1; frame <= file.header.frameCount; frame++) {
        DecodeReplayFrame(&decoder);
        ApplyReplayInput(decoder.input);
        RunGameFrame(decoder.input.frameTimeMs, false);
        int slot = ReplayHashSlot(frame);
        if (slot >= 0 && QuickWorldHash() != ReplayHashAt(file, (uint32_t)slot)) {
            snprintf(why, whySize, "its path does not match: the world leaves the recorded course at frame %u", frame);
            return false;
        }
        if (CurrentOutcome() != ReplayUnfinished) break;
    }
    if (RacedPath.count == 0 || RacedPath.unusable) {
        snprintf(why, whySize, "%s", RacedPath.count ? "a run too long to race (more than an hour)" : "no game in it to race");
        return false;
    }
    return true;
}

// Playing a long run takes seconds: the window says so meanwhile rather than stand still.
static void ShowPreparing() {
    if (!ScreenSurface) return;
    SDL_Rect band = {0, 200, 640, 80};
    SDL_FillRect(ScreenSurface, &band, SDL_MapRGB(ScreenSurface->format, 0, 0, 0));
    DrawKitText(320, 212, "Preparing the race:", AlignCentre);
    DrawKitText(320, 244, "its run is played once for its ghost", AlignCentre);
    ShowPicture();
}

static bool RaceReplay(const ReplayFile& file, char* why, int whySize) {
    if (!CheckReplayFrames(file, why, whySize) || !CheckReplayOrigin(file, why, whySize)) return false;
    ShowPreparing();
    // A game being played is left, and kept, as watching a replay leaves it.
    bool inGame = ScreenState == Playing || ScreenState == NewGame;
    if (inGame) ReplayProgramEnds();
    KeptGame kept;
    KeepGame(&kept);
    RacedPath.count = 0;
    Building = true;
    // The run played for its path is not heard: its shots and deaths would come all at once.
    void (*play)(int, bool, float, float) = SoundHooks.play;
    SoundHooks.play = nullptr;
    bool played = PlayForPath(file, why, whySize);
    SoundHooks.play = play;
    Building = false;
    PutBackGame(&kept);
    if (inGame) ScreenState = MainMenu;
    return played;
}

// A run on another map, raced with no map given, brings its map: the games are played on it.
static bool PlayRacedMap(const ReplayFile& file, char* why, int whySize) {
    if (!file.map || PlayedMap() || ReplayPlayingBack) return true;
    char reason[400];
    if (PlayMapBytes(file.map, file.mapBytes, reason, sizeof reason)) return true;
    snprintf(why, whySize, "its map is %s", reason);
    return false;
}

bool LoadRace(const char* path, char* why, int whySize) {
    StopRace();
    TakeSettingsOnce();
    std::vector<uint8_t> bytes;
    ReplayFile file;
    bool taken;
    if (LoadReplayFile(path, &bytes, &file, why, (size_t)whySize)) {
        taken = PlayRacedMap(file, why, whySize) && RaceReplay(file, why, whySize);
    } else if (IsGhostFile(bytes.data(), bytes.size())) {
        taken = DecodeGhostFile(bytes.data(), bytes.size(), GameVersion, CourseHash(), &RacedPath, why, (size_t)whySize);
    } else {
        if (strstr(why, "wrong magic")) snprintf(why, whySize, "not a replay or a ghost file");
        taken = false;
    }
    HaveRace = RaceAsked = taken;
    BestLooked = true;
    if (taken) RaceEnabled = true;
    return taken;
}

void TakeRaceFile(const char* path, const char* program) {
    if (!path) return;
    char why[256];
    if (!LoadRace(path, why, sizeof why)) fprintf(stderr, "%s: %s: %s; no ghost is raced\n", program, path, why);
}
