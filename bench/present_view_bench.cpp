// The zoomed view presentation beside a plain copy of the same 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "render/rotated_blit.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "world/new_game.h"

// Each benchmark goes through this set-up before its timed loop, and the test on ScreenSurface
// makes it run once per process, so all of them work on the same two surfaces.
static void OpenScreenAndCanvas() {
    if (ScreenSurface) return;
    // Must come before SDL_Init, which picks the video driver; the dummy one needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    ScreenSurface = SDL_SetVideoMode(640, 480, 32, 0);
    // Taking the screen's masks spares the plain copy a pixel format conversion.
    ViewCanvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, ScreenSurface->format->Rmask,
                                      ScreenSurface->format->Gmask, ScreenSurface->format->Bmask, 0);
    Uint32* pixels = (Uint32*)ViewCanvas->pixels;
    Uint32 seed = 1;
    // Counts by pitch, so any padding at the row ends is filled too; the unsigned product wraps.
    for (int i = 0; i < ViewCanvas->pitch / 4 * ViewCanvas->h; i++) pixels[i] = seed = seed * 1664525u + 1013904223u;
}

static void PresentAt(benchmark::State& state, float angle) {
    OpenScreenAndCanvas();
    // The argument is a percentage: 80 gives a zoom of 0.8.
    CameraZoom = state.range(0) / 100.0f;
    ViewAngle = angle;
    for (auto _ : state) {
        PresentView();
        benchmark::ClobberMemory();
    }
    // Items are pixels, 307200 a turn, so both kinds of benchmark report comparable rates.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

static void BM_PresentViewUnturned(benchmark::State& state) { PresentAt(state, 0.0f); }
static void BM_PresentViewTurned(benchmark::State& state) { PresentAt(state, 0.3f); }

static void BM_PlainCopy(benchmark::State& state) {
    OpenScreenAndCanvas();
    for (auto _ : state) {
        SDL_UpperBlit(ViewCanvas, nullptr, ScreenSurface, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

BENCHMARK(BM_PresentViewUnturned)->Arg(100)->Arg(80)->Arg(50);
BENCHMARK(BM_PresentViewTurned)->Arg(100)->Arg(80)->Arg(50);
BENCHMARK(BM_PlainCopy);
BENCHMARK_MAIN();
