// Whole game frames on the real map: the worst one (every zombie crowded round the player,
// zoomed, firing), a typical one at the start of a game, the new-game set-up, and the zoomed
// view's presentation against a plain copy of the same frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "frame_state.h"
#include "render/rotated_blit.h"
#include "render/world_renderer.h"
#include "shell/media.h"
#include "shell/sound_hooks.h"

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

// The sound edge's play, timed call by call: what the sounds cost the frame's path itself.
static void (*TimedPlay)(int, bool, float, float) = nullptr;
static double PlayUs = 0;
static void TimePlay(int event, bool placed, float x, float y) {
    auto start = std::chrono::steady_clock::now();
    TimedPlay(event, placed, x, y);
    PlayUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The worst frame with the sounds playing and without, in turn in one run, each timed alone (the
// state restored untimed before it), the order of each pair swapped from the last. "extra_us" is the median of the pairs' differences, what
// the sounds add to the frame's path (a busy machine's noise is of its order); "play_us" the
// time spent in the sound edge's calls themselves, per frame. The mixing itself runs on SDL's
// audio thread, beside the frame.
static void BM_WorstFrameSoundsOnAgainstOff(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    FrameState saved;
    SetUpWorstFrame(saved);
    RestoreFrameState(saved);
    PlayMeasuredFrame();
    auto play = SoundHooks.play;
    TimedPlay = play;
    PlayUs = 0;
    double on = 0, off = 0;
    std::vector<double> differences;
    bool onFirst = true;
    for (auto _ : state) {
        double us[2];
        // Each pair in the other order from the last, so neither side always runs first.
        onFirst = !onFirst;
        for (int turn = 0; turn < 2; turn++) {
            int sounds = onFirst ? 1 - turn : turn;
            RestoreFrameState(saved);
            SoundHooks.play = sounds ? TimePlay : nullptr;
            auto start = std::chrono::steady_clock::now();
            PlayMeasuredFrame();
            us[sounds] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        on += us[1], off += us[0];
        differences.push_back(us[1] - us[0]);
    }
    SoundHooks.play = play;
    RestoreFrameState(saved);
    std::sort(differences.begin(), differences.end());
    state.counters["on_us"] = on / state.iterations();
    state.counters["off_us"] = off / state.iterations();
    state.counters["extra_us"] = differences.empty() ? 0 : differences[differences.size() / 2];
    state.counters["play_us"] = PlayUs / state.iterations();
}
BENCHMARK(BM_WorstFrameSoundsOnAgainstOff)->Unit(benchmark::kMicrosecond);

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
