// Whole game frames on the real map: the worst one (every zombie crowded round the player,
// zoomed, firing), a typical one at the start of a game, the new-game set-up, and the zoomed
// view's presentation against a plain copy of the same frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "frame_state.h"
#include "render/rotated_blit.h"
#include "render/world_renderer.h"
#include "shell/media.h"

// One frame first, untimed: it scrolls the ground canvas to the camera, once for all.
static void PlayFrames(benchmark::State& state, const FrameState& saved) {
    RestoreFrameState(saved);
    PlayMeasuredFrame();
    for (auto _ : state) {
        state.PauseTiming();
        RestoreFrameState(saved);
        state.ResumeTiming();
        PlayMeasuredFrame();
    }
}

// The worst frame, set up once and played again and again.
static void BM_WorstFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    FrameState saved;
    SetUpWorstFrame(saved);
    PlayFrames(state, saved);
    RestoreFrameState(saved);
}
BENCHMARK(BM_WorstFrame)->Unit(benchmark::kMicrosecond);

// A typical frame at the start of a game: a second in, zoom 1, nobody near the player yet.
static void BM_StartFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    StartNewGame();
    MouseButtonState[SDL_BUTTON_LEFT] = Up;
    for (int frame = 0; frame < 60; frame++) {
        UpdateGame();
        DrawWorld();
    }
    FrameState saved;
    SaveFrameState(saved);
    PlayFrames(state, saved);
}
BENCHMARK(BM_StartFrame)->Unit(benchmark::kMicrosecond);

static void BM_SetUpNewGame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    for (auto _ : state) StartNewGame();
}
BENCHMARK(BM_SetUpNewGame)->Unit(benchmark::kMillisecond);

// The zoomed view's presentation and a plain blit of the same 640x480 frame onto the screen,
// timed in turn in one run; "ratio" is how many plain copies one presentation costs.
static void BM_PresentViewAgainstCopy(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    StartNewGame();
    CameraZoom = 0.7f;
    ViewAngle = 0;
    DrawWorld();
    double present = 0, copy = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        PresentView();
        auto middle = std::chrono::steady_clock::now();
        SDL_UpperBlit(ViewCanvas, nullptr, ScreenSurface, nullptr);
        auto end = std::chrono::steady_clock::now();
        present += std::chrono::duration<double, std::micro>(middle - start).count();
        copy += std::chrono::duration<double, std::micro>(end - middle).count();
    }
    state.counters["present_us"] = present / state.iterations();
    state.counters["copy_us"] = copy / state.iterations();
    state.counters["ratio"] = present / copy;
}
BENCHMARK(BM_PresentViewAgainstCopy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
