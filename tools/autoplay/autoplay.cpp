#include "autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bot.h"
#include "headless_game.h"
#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "overlay/kit.h"
#include "overlay/pause_overlay.h"
#include "png_file.h"
#include "render/world_renderer.h"
#include "replay/playback.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim/weapon.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// The bot's games are recorded as the game's own are, through the same hooks.
bool StartAutoplay() {
    InstallRecorder();
    return StartHeadlessGame();
}

Uint64 TerrainHash() {
    Uint64 hash = 1469598103934665603ull;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < TerrainBins.count[x][y]; k++) HashBytes(hash, TerrainBins.rects[x][y][k], sizeof(TerrainRect));
        }
    }
    return hash;
}

long ResidentKb() {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[128];
    long kb = 0;
    while (fgets(line, sizeof line, status)) {
        if (!strncmp(line, "VmRSS:", 6)) kb = atol(line + 6);
    }
    fclose(status);
    return kb;
}

// How far a coordinate lies outside the span that the re-binning files under cell index c of
// a row of cells: trunc((p + 25) / 50) = c, the first and last cells taking everything beyond.
static float OutsideCellSpan(float p, int c, int cells) {
    float low = 50.0f * c - 25, high = low + 50;
    if (c > 0 && p < low) return low - p;
    if (c < cells - 1 && p >= high) return p - high;
    return 0;
}

// The weapon knocks its target back after the re-binning, so that one actor may stand this far
// outside its cell until the next frame's re-binning.
static const float KnockBack = 9.5f;

bool WorldIsConsistent(std::string* why) {
    char text[160];
    int knocked = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            int actors = ActorBins.count[x][y], rects = TerrainBins.count[x][y];
            if (actors < 0 || actors > 25 || rects < 0 || rects > 50) {
                snprintf(text, sizeof(text), "cell (%d, %d) holds %d actors and %d rectangles", x, y, actors, rects);
                *why = text;
                return false;
            }
            for (int k = 0; k < actors; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                int tx = LimitCell((a->x + 25) / 50, MapWidth), ty = LimitCell((a->y + 25) / 50, MapHeight);
                // A move into a full cell waits for a later frame, so then an actor may lag.
                if ((tx == x && ty == y) || ActorBins.count[tx][ty] >= 25) continue;
                if (knocked++ == 0 && OutsideCellSpan(a->x, x, MapWidth) <= KnockBack &&
                    OutsideCellSpan(a->y, y, MapHeight) <= KnockBack) {
                    continue;
                }
                snprintf(text, sizeof(text), "actor at (%.1f, %.1f) is in cell (%d, %d), not (%d, %d)", a->x, a->y,
                         x, y, tx, ty);
                *why = text;
                return false;
            }
        }
    }
    return true;
}

// Every actor in the bins, the player included.
static int CountActors() {
    int actors = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) actors += ActorBins.count[x][y];
    }
    return actors;
}

// Health of all zombies together; a hit takes 40, a removed dead zombie (at -20) gives 20 back.
static double ZombieHealth() {
    double total = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < ActorBins.count[x][y]; k++) {
                const Actor* a = ActorBins.actors[x][y][k];
                if (a->type == Zombie) total += a->health;
            }
        }
    }
    return total;
}

static double WallArea() {
    double area = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            for (int k = 0; k < TerrainBins.count[x][y]; k++) {
                const TerrainRect* r = TerrainBins.rects[x][y][k];
                if (r->layer == Wall) area += (double)r->w * r->h;
            }
        }
    }
    return area;
}

static void Percentiles(std::vector<double>& samples, double& median, double& p99, double& max) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    median = samples[samples.size() / 2];
    p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    max = samples.back();
}

static double MicrosecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

static void SaveScreenshotPng(const AutoplayOptions& options, const char* name, long frame) {
    char path[1024];
    snprintf(path, sizeof(path), "%s/%s-%06ld.png", options.screenshotDir.c_str(), name, frame);
    WritePngSurface(path, ScreenSurface);
}

// What the game draws over the world in every frame: the run timer (which also turns the frame
// length into the next time scale, so it runs without drawing too), the border and the pointer.
static void DrawFrameTop(bool draw) {
    DrawRunTimer();
    if (!draw) return;
    if (ScreenOverlayEnabled && ScreenBorderSurface) SDL_UpperBlit(ScreenBorderSurface, nullptr, ScreenSurface, nullptr);
    DrawKitCursor();
}

// Folds the screen's pixels into a running hash, eight bytes at a time.
static Uint64 HashScreen(Uint64 hash) {
    LockPixels(ScreenSurface);
    for (int y = 0; y < ScreenSurface->h; y++) {
        const Uint8* row = (const Uint8*)ScreenSurface->pixels + y * ScreenSurface->pitch;
        int bytes = ScreenSurface->w * ScreenSurface->format->BytesPerPixel;
        for (int i = 0; i + 8 <= bytes; i += 8) {
            Uint64 word;
            memcpy(&word, row + i, 8);
            hash = (hash ^ word) * 0x100000001b3ull;
            hash ^= hash >> 29;
        }
    }
    UnlockPixels(ScreenSurface);
    return hash;
}

// Opens the pause overlay over the frame just drawn as a player would, with Escape, saves the
// screen once it is fully open, and closes it again. The game stands still meanwhile; the
// frame lengths the overlay measures are replaced by the fixed one before the next update.
static void SavePauseShot(const AutoplayOptions& options, long frame) {
    int fire = MouseButtonState[SDL_BUTTON_LEFT];
    MouseButtonState[SDL_BUTTON_LEFT] = Up;
    int openFrames = 0;
    for (int step = 0; step < 500; step++) {
        // The first fully open frame still fades the frozen picture out; the next is settled.
        openFrames += OverlayOpenness == 100 && OverlayRequested;
        bool close = openFrames == 2 && OverlayRequested;
        if (close) SaveScreenshotPng(options, "pause", frame);
        KeyState[SDLK_ESCAPE] = step == 0 || close ? Pressed : Up;
        RunOverlay();
        if (step > 0 && OverlayOpenness == 0) break;
    }
    KeyState[SDLK_ESCAPE] = Up;
    MouseButtonState[SDL_BUTTON_LEFT] = fire;
}

// A recorded game runs its overlay frames as the game's frame loop does: the frame in which
// Escape opens the overlay still updates the game first. Once the overlay is settled open it
// is closed again with Escape, or left with a click on Exit.
static void RecordedPause(const AutoplayOptions& options, long frame, bool leave) {
    int fire = MouseButtonState[SDL_BUTTON_LEFT];
    MouseButtonState[SDL_BUTTON_LEFT] = Up;
    int openFrames = 0;
    for (int step = 0; step < 500 && ScreenState == Playing && !QuitRequested; step++) {
        openFrames += OverlayOpenness == 100 && OverlayRequested;
        bool settled = openFrames == 2 && OverlayRequested;
        if (settled && options.draw && frame == options.pauseShotFrame) SaveScreenshotPng(options, "pause", frame);
        KeyState[SDLK_ESCAPE] = step == 0 || (settled && !leave) ? Pressed : Up;
        MouseButtonState[SDL_BUTTON_LEFT] = settled && leave ? Pressed : Up;
        if (settled && leave) {
            MouseX = 320;
            MouseY = 115 + 50;
        }
        RecordInput();
        RunGameFrame(options.frameMs, options.draw);
        RecordFrameTime(options.frameMs);
        if (step > 0 && OverlayOpenness == 0) break;
    }
    KeyState[SDLK_ESCAPE] = Up;
    MouseButtonState[SDL_BUTTON_LEFT] = fire;
}

// One frame of play as the frame loop runs it, with the bot's input and a fixed frame length.
static void PlayFrame(const AutoplayOptions& options, GameSummary& summary, std::vector<double>& updateUs,
                      std::vector<double>& drawUs) {
    BotStep();
    RecordInput();
    FrameTimeMs = options.frameMs;
    int zombiesBefore = CountZombies();
    double healthBefore = ZombieHealth();
    double wallsBefore = WallArea();

    auto start = std::chrono::steady_clock::now();
    UpdateGame();
    updateUs.push_back(MicrosecondsSince(start));
    if (options.draw) {
        start = std::chrono::steady_clock::now();
        DrawWorld();
        drawUs.push_back(MicrosecondsSince(start));
    }
    DrawFrameTop(options.draw);
    if (options.draw) summary.pictureHash = HashScreen(summary.pictureHash);

    int removed = zombiesBefore - CountZombies();
    summary.hits += std::lround((healthBefore - ZombieHealth() + 20.0 * removed) / 40.0);
    summary.shots += ShotTraces.count;
    if (ShotTraces.count > 0 && WallArea() < wallsBefore) summary.carves++;
    RecordFrameTime(options.frameMs);
}

// Every game starts as the first game of a fresh program would, after a menu frame of the
// fixed length, so that the same seed plays the same game whatever was played before; in a
// session only the first game does, and the later ones carry on from where the last one ended.
static void StartGame(const AutoplayOptions& options, bool fresh) {
    if (fresh) {
        srand(options.seed);
        AimX = 0;
        AimY = 0;
    }
    QuitRequested = 0;
    // Every replay the bot records says so, unless asked not to (to test what a server makes of
    // the bot's play under a person's name).
    RecordingFlags = options.unmarked ? 0 : ReplayFlagBot;
    FrameTimeMs = options.frameMs;
    UpdateFrameTimeScale();
    ScreenState = NewGame;
    if (options.recordPath.empty()) {
        SetUpNewGame();
        ScreenState = Playing;
    } else {
        // The set-up frame as the frame loop runs it, recorded.
        BeginRecording();
        RecordInput();
        RunGameFrame(options.frameMs, options.draw);
        RecordFrameTime(options.frameMs);
    }
    ResetBot();
}

// Ends the recording as the game ended and writes it; says why when it cannot.
static void WriteRecording(const AutoplayOptions& options, GameSummary& summary) {
    if (options.recordPath.empty()) return;
    FinishRecording(QuitRequested ? ReplayLeft : ReplayUnfinished);
    if (!WriteFinishedReplay(options.recordPath.c_str())) summary.replayFault = "cannot write " + options.recordPath;
}

GameSummary PlayGame(const AutoplayOptions& options) {
    GameSummary summary;
    std::vector<double> updateUs, drawUs;
    auto start = std::chrono::steady_clock::now();
    static bool started = false;
    StartGame(options, !options.session || !started);
    started = true;
    summary.startActors = CountActors();
    summary.startZombies = CountZombies();
    summary.startTerrainHash = TerrainHash();
    while (ScreenState == Playing && !QuitRequested && summary.frames < options.frameLimit) {
        PlayFrame(options, summary, updateUs, drawUs);
        summary.frames++;
        std::string why;
        if (options.checkEveryFrame && summary.inconsistency.empty() && !WorldIsConsistent(&why)) {
            summary.inconsistency = "frame " + std::to_string(summary.frames) + ": " + why;
        }
        long sinceFirstShot = summary.frames - options.screenshotFrom;
        if (options.screenshotEvery > 0 && sinceFirstShot >= 0 && sinceFirstShot % options.screenshotEvery == 0) {
            SaveScreenshotPng(options, "autoplay", summary.frames);
        }
        bool recording = !options.recordPath.empty();
        if (options.draw && summary.frames == options.pauseShotFrame && !recording) SavePauseShot(options, summary.frames);
        if (recording && (summary.frames == options.pauseShotFrame || summary.frames == options.leaveFrame)) {
            RecordedPause(options, summary.frames, summary.frames == options.leaveFrame);
        }
        if (options.progressEvery > 0 && summary.frames % options.progressEvery == 0) {
            printf("frame %7ld  time %s  zombies %4d  health %5.1f\n", summary.frames,
                   FormatRunTime(RunTimeMs).c_str(), CountZombies(), PlayerActor ? PlayerActor->health : 0.0f);
            fflush(stdout);
        }
    }
    summary.zombiesLeft = CountZombies();
    summary.health = PlayerActor ? PlayerActor->health : 0;
    summary.won = ScreenState == MainMenu && summary.zombiesLeft == 0;
    summary.lost = ScreenState == MainMenu && !summary.won;
    summary.left = QuitRequested != 0;
    summary.runTimeMs = RunTimeMs;
    WriteRecording(options, summary);
    summary.worldHash = WorldHash();
    summary.wallSeconds = MicrosecondsSince(start) / 1e6;
    summary.residentKb = ResidentKb();
    Percentiles(updateUs, summary.updateMedianUs, summary.updateP99Us, summary.updateMaxUs);
    Percentiles(drawUs, summary.drawMedianUs, summary.drawP99Us, summary.drawMaxUs);
    return summary;
}

void PrintSummary(const GameSummary& s) {
    printf("outcome      %s\n", s.won ? "won" : s.lost ? "lost" : s.left ? "left" : "unfinished");
    printf("start        %d actors, %d zombies, terrain %016llx\n", s.startActors, s.startZombies,
           (unsigned long long)s.startTerrainHash);
    printf("frames       %ld\n", s.frames);
    printf("run time     %s\n", FormatRunTime(s.runTimeMs).c_str());
    printf("wall time    %.1f s\n", s.wallSeconds);
    printf("zombies left %d\n", s.zombiesLeft);
    printf("shots        %ld\n", s.shots);
    printf("hits         %ld\n", s.hits);
    printf("walls carved %ld\n", s.carves);
    printf("health       %.2f\n", s.health);
    printf("update us    median %.1f  p99 %.1f  max %.1f\n", s.updateMedianUs, s.updateP99Us, s.updateMaxUs);
    printf("draw us      median %.1f  p99 %.1f  max %.1f\n", s.drawMedianUs, s.drawP99Us, s.drawMaxUs);
    printf("world hash   %016llx\n", (unsigned long long)s.worldHash);
    printf("resident     %ld kB\n", s.residentKb);
    if (s.pictureHash) printf("picture hash %016llx\n", (unsigned long long)s.pictureHash);
    if (!s.inconsistency.empty()) printf("inconsistent %s\n", s.inconsistency.c_str());
    if (!s.replayFault.empty()) printf("replay       %s\n", s.replayFault.c_str());
}
