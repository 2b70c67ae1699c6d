// The frame budget: the worst frame, a typical frame, a new game and the start-up.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "frontend/menus.h"
#include "overlay/kit.h"
#include "render/world_renderer.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/media.h"
#include "sim/game_update.h"
#include "sim/player.h"

// A fresh game with the player firing at full health; the crowd variant gathers all zombies
// into the 7 by 7 cells around the player at zoom 0.7.
static void PrepareFrame(bool crowd) {
    srand(1);
    SetUpNewGame();
    ScreenState = Playing;
    FrameTimeMs = 16;
    FrameTimeScale = 0.96f;
    CameraZoomEnabled = 1;
    MouseX = 400;
    MouseY = 200;
    MouseButtonState[1] = Held;
    if (!crowd) return;
    GatherZombiesAroundCamera(7);
    PlayerActor->health = 50;  // the zoom settles at 0.7
    CameraZoom = 0.7f;
}

// One game frame as the frame loop runs it: update, then draw (through PresentView when zoomed).
static void BM_GameFrame(benchmark::State& state) {
    if (!StartBenchGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    bool crowd = state.range(0);
    PrepareFrame(crowd);
    int frames = 0;
    for (auto _ : state) {
        UpdateGame();
        DrawWorld();
        // Keep the scene what it is meant to be: alive, crowded, firing.
        if (++frames % 200 == 0 || ScreenState != Playing) {
            state.PauseTiming();
            PrepareFrame(crowd);
            state.ResumeTiming();
        }
        if (crowd) PlayerActor->health = 50;
    }
    state.counters["zombies"] = CountBenchZombies();
    state.counters["zoom"] = CameraZoom;
}
BENCHMARK(BM_GameFrame)->ArgName("crowd")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_SetUpNewGame(benchmark::State& state) {
    if (!StartBenchGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    for (auto _ : state) SetUpNewGame();
    state.counters["zombies"] = CountBenchZombies();
}
BENCHMARK(BM_SetUpNewGame)->Unit(benchmark::kMillisecond);

// Everything loaded at start-up; each round leaks the last round's pictures, as the game
// loads them once for good, so only a few rounds run.
static void BM_StartUpLoading(benchmark::State& state) {
    if (!StartBenchGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    for (auto _ : state) {
        LoadMedia();
        InitOverlayKit();
    }
}
BENCHMARK(BM_StartUpLoading)->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
