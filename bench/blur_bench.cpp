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

// 32 bits, as an X display gives it, is read and written directly; 16 bits goes through SDL's
// colour conversions.
static void BM_BlurredBackdrop(benchmark::State& state) {
    OpenScreen((int)state.range(0));
    for (auto _ : state) {
        MakeBlurredBackdrop();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlurredBackdrop)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
