// Racing a run: the worst frame with the ghost and a split shown against the same frame with the
// race switched off, timed in turn in one run; and a new game's set-up with a 5-minute best run
// on disk against one without. Played in a folder of its own, where the ghost and settings go.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame_state.h"
#include "frontend/game_fonts.h"
#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "race/ghost_path.h"
#include "race/race.h"
#include "race/race_draw.h"
#include "replay/format.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/files.h"
#include "shell/race_hooks.h"

static GhostPath Path;  // too large for the stack

// The generated media seen from a fresh folder, the game started there with the race installed.
static bool StartRaceBench() {
    static int started = -1;
    if (started >= 0) return started;
    started = 0;
    if (!EnterMediaRoot()) return false;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    char folder[] = "/tmp/quorb-race-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return false;
    if (symlink((std::string(cwd) + "/Media").c_str(), "Media") != 0) return false;
    InstallDisplay();
    InstallDevices();
    InstallRecorder();
    InstallRace();
    started = StartUp(32);
    return started;
}

// Five minutes of frames of 16 ms, standing at (x, y) and stepping on the spot; won at its end.
static void StandingPath(int x, int y) {
    memset(&Path, 0, offsetof(GhostPath, points));
    Path.count = 18750;
    for (uint32_t i = 0; i < Path.count; i++) {
        Path.points[i] = {(int32_t)(16 * (i + 1)), (int16_t)(x + (int)(i % 3) - 1), (int16_t)(y + (int)(i % 5) - 2),
                          (uint8_t)(i % 40)};
    }
    Path.runTimeMs = Path.points[Path.count - 1].timeMs;
    Path.outcome = ReplayWon;
    Path.splitCount = GhostMaxSplits;
    for (int k = 0; k < GhostMaxSplits; k++) Path.splitMs[k] = Path.points[Path.count * (k + 1) / 10 - 1].timeMs;
}

static bool WriteGhost(const char* file) {
    std::vector<uint8_t> bytes;
    EncodeGhostFile(Path, GameVersion, CourseHash(), &bytes);
    return WriteFileAtomically(file, bytes.data(), bytes.size());
}

static double Microseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// The worst frame with the ghost beside the player (0) or far off with its marker (1), and the
// first split on show: the set-up counted a hundred actors more than the first update finds, so
// the run is a hundred kills in; frames of no time keep the split on show however many run.
static void BM_WorstFrameRaceOnAgainstOff(benchmark::State& state) {
    if (!StartRaceBench()) return state.SkipWithError("no generated media: build the media first");
    FrameState saved;
    SetUpWorstFrame(saved);
    int away = state.range(0) ? 2000 : 40;
    StandingPath((int)PlayerActor->x + away, (int)PlayerActor->y);
    char why[160];
    if (!WriteGhost("raced.qghost") || !LoadRace("raced.qghost", why, sizeof why)) return state.SkipWithError(why);
    ActorBins.count[0][0] += 100;  // counted, never walked
    RaceHooks.gameSetUp();
    ActorBins.count[0][0] -= 100;
    RunTimeMs = 30000;
    FrameTimeMs = 0;
    RestoreFrameState(saved);
    PlayMeasuredFrame();
    DrawRunTimer();
    double on = 0, off = 0, worstOn = 0, worstOff = 0;
    long round = 0;
    for (auto _ : state) {
        // On, off, off, on: each kind comes after one of either kind as often.
        bool shown = round % 4 == 0 || round % 4 == 3;
        round++;
        if (RaceOn() != shown) ToggleRace();
        RestoreFrameState(saved);
        FrameTimeMs = 0;
        auto start = std::chrono::steady_clock::now();
        PlayMeasuredFrame();
        DrawRunTimer();
        double spent = Microseconds(start, std::chrono::steady_clock::now());
        (shown ? on : off) += spent;
        double& worst = shown ? worstOn : worstOff;
        if (spent > worst) worst = spent;
    }
    double half = (double)state.iterations() / 2;
    state.counters["on_us"] = on / half;
    state.counters["off_us"] = off / half;
    state.counters["extra_us"] = (on - off) / half;
    state.counters["worst_on_us"] = worstOn;
    state.counters["worst_off_us"] = worstOff;
    if (!RaceOn()) ToggleRace();
    StopRace();
}
BENCHMARK(BM_WorstFrameRaceOnAgainstOff)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The race's pieces of a frame, alone: the ghost (0), a split (1), the marker (2), the same
// split's text in the game's own font for comparison (3), and what the race reads after every
// update, shown or not: the player's point, the kills, the ghost's point (4).
static void BM_RacePieces(benchmark::State& state) {
    if (!StartRaceBench()) return state.SkipWithError("no generated media: build the media first");
    StartNewGame();
    int facing = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: DrawGhost(ScreenSurface, 320, 240, facing = (facing + 1) % 40); break;
        case 1: DrawSplit(-3250); break;
        case 2: DrawGhostMarker(900, -300); break;
        case 3: DrawNormalText(420, 50, "-3.25"); break;
        default:
            if (++facing % 200000 == 0) RaceHooks.gameSetUp();  // the path's table holds an hour
            RaceHooks.gameUpdated();
            break;
        }
    }
}
BENCHMARK(BM_RacePieces)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A new game's set-up, the first since start-up each time, with the player's 5-minute best run
// on disk and without one, in turn. The game reads the best run's ghost in a menu frame before
// (timed apart: read_ms), as the main menu's first frame does, and a player's click comes some
// menu frames later: ten of them run between, untimed.
static void BM_NewGameWithBestRunAgainstWithout(benchmark::State& state) {
    if (!StartRaceBench()) return state.SkipWithError("no generated media: build the media first");
    StandingPath(2500, 2500);
    if (!WriteGhost("kept.qghost")) return state.SkipWithError("cannot write the ghost");
    BestTimeMs = Path.runTimeMs;
    double with = 0, without = 0, read = 0;
    long round = 0;
    for (auto _ : state) {
        // With, without, without, with: each set-up comes after one of either kind as often.
        bool best = round % 4 == 0 || round % 4 == 3;
        round++;
        bool there = access("bestrun.qghost", F_OK) == 0;
        if (there != best) rename(best ? "kept.qghost" : "bestrun.qghost", best ? "bestrun.qghost" : "kept.qghost");
        StopRace();
        srand(1);
        ScreenState = MainMenu;
        auto menu = std::chrono::steady_clock::now();
        RaceHooks.frameInput();
        if (best) read += Microseconds(menu, std::chrono::steady_clock::now());
        for (int frame = 0; frame < 10; frame++) RunScreen();
        auto start = std::chrono::steady_clock::now();
        SetUpNewGame();
        (best ? with : without) += Microseconds(start, std::chrono::steady_clock::now());
        if ((RacedRun() != nullptr) != best) return state.SkipWithError("the best run was not raced as it should be");
    }
    double half = (double)state.iterations() / 2;
    state.counters["with_best_run_ms"] = with / half / 1000;
    state.counters["without_ms"] = without / half / 1000;
    state.counters["extra_ms"] = (with - without) / half / 1000;
    state.counters["read_ms"] = read / half / 1000;
}
BENCHMARK(BM_NewGameWithBestRunAgainstWithout)->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
