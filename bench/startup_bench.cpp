// Start-up loading: every picture, font, sheet and work surface, the music (dummy audio) and
// the overlay toolkit, as the game loads them once before its first frame.
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include "overlay/kit.h"
#include "shell/frame_loop.h"
#include "shell/media.h"

static bool OpenScreenInMediaRoot() {
    if (!EnterMediaRoot() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) return false;
    ScreenSurface = SDL_SetVideoMode(640, 480, 32, 0);
    return ScreenSurface != nullptr;
}

// The game never frees what it loads, so every round keeps a few megabytes: a fixed, small
// number of rounds.
static void BM_LoadMediaAndOverlayKit(benchmark::State& state) {
    if (!OpenScreenInMediaRoot()) return state.SkipWithError("no generated media: build the media first");
    for (auto _ : state) {
        LoadMedia();
        InitOverlayKit();
    }
}
BENCHMARK(BM_LoadMediaAndOverlayKit)->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
