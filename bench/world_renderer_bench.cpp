// Drawing a game frame on the real map with its 1000 zombies, straight and zoomed.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "render/world_renderer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "sim/game_update.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// The game started and a new game set up, once.
static bool StartGame() {
    static int started = -1;
    if (started >= 0) return started;
    started = 0;
    if (!StartBenchGame()) return false;
    srand(1);
    SetUpNewGame();
    ScreenState = Playing;
    started = PlayerActor != nullptr;
    return started;
}

static void PointCamera(float zoom) {
    CameraX = PlayerActor->x;
    CameraY = PlayerActor->y;
    CameraZoom = zoom;
    ViewAngle = 0;
}

// Arguments: the zoom in hundredths, and 1 to crowd all zombies into view.
static void BM_DrawWorld(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    PointCamera(state.range(0) / 100.0f);
    if (state.range(1)) GatherZombiesAroundCamera(19);
    for (auto _ : state) DrawWorld();
    state.counters["zombies"] = CountBenchZombies();
}
BENCHMARK(BM_DrawWorld)->ArgNames({"zoom%", "crowd"})->Args({100, 0})->Args({70, 0})->Unit(benchmark::kMicrosecond);

// The camera crosses into another cell every frame: the canvas scrolls and draws a strip.
static void BM_DrawWorldCrossingCells(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    PointCamera(state.range(0) / 100.0f);
    float startX = CameraX;
    int frame = 0;
    for (auto _ : state) {
        CameraX = startX + 50 * (frame++ % 2);
        DrawWorld();
    }
}
BENCHMARK(BM_DrawWorldCrossingCells)->ArgName("zoom%")->Arg(100)->Arg(70)->Unit(benchmark::kMicrosecond);

// The whole game frame, update and drawing, with the mouse button up.
static void BM_UpdateAndDraw(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    FrameTimeMs = 16;
    FrameTimeScale = 1;
    for (auto _ : state) {
        UpdateGame();
        DrawWorld();
    }
}
BENCHMARK(BM_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

// Last, as it leaves every zombie around the camera.
BENCHMARK(BM_DrawWorld)->ArgNames({"zoom%", "crowd"})->Args({100, 1})->Args({70, 1})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
