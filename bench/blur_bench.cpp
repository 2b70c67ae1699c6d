// The blur runs inside the one frame in which the pause overlay opens.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "overlay/kit.h"
#include "overlay/kit_draw.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"

static void OpenScreen(int bits) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    ScreenSurface = SDL_SetVideoMode(640, 480, bits, 0);
    InitOverlayKit();
    srand(1);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            PutPixel(ScreenSurface, x, y, SDL_MapRGB(ScreenSurface->format, rand() & 255, rand() & 255, rand() & 255));
        }
    }
}

// The X display's 32-bit screen, read and written directly.
static void BM_BlurredBackdrop32(benchmark::State& state) {
    OpenScreen(32);
    for (auto _ : state) {
        MakeBlurredBackdrop();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlurredBackdrop32)->Unit(benchmark::kMillisecond);

// A 16-bit screen, through SDL's colour conversions.
static void BM_BlurredBackdrop16(benchmark::State& state) {
    OpenScreen(16);
    for (auto _ : state) {
        MakeBlurredBackdrop();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlurredBackdrop16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
