// The enlargement of the finished 640x480 picture onto a larger video surface, as the present
// step does it every frame: whole scales, and the fitted picture of a 1280x800 screen.
#include <benchmark/benchmark.h>

#include "display/display.h"

// A picture of noise and a target in the same 32-bit format, as the game and its window have.
static void Enlarge(benchmark::State& state, const PictureLayout& layout) {
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* window =
        SDL_CreateRGBSurface(SDL_SWSURFACE, layout.windowW, layout.windowH, 32, 0xff0000, 0xff00, 0xff, 0);
    Uint32 seed = 1;
    Uint32* pixels = (Uint32*)picture->pixels;
    for (int i = 0; i < 640 * 480; i++) pixels[i] = seed = seed * 1664525u + 1013904223u;
    PrepareEnlargement(layout);
    for (auto _ : state) {
        EnlargePicture(picture, window);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * layout.w * layout.h);
    SDL_FreeSurface(window);
    SDL_FreeSurface(picture);
}

static void BM_EnlargeWholeScale(benchmark::State& state) { Enlarge(state, ScaledWindowLayout((int)state.range(0))); }
static void BM_EnlargeFullscreen1920x1080(benchmark::State& state) { Enlarge(state, CentredLayout(1920, 1080, 2)); }
static void BM_EnlargeFit1280x800(benchmark::State& state) { Enlarge(state, FitLayout(1280, 800)); }
static void BM_EnlargeFit3840x2160(benchmark::State& state) { Enlarge(state, FitLayout(3840, 2160)); }

BENCHMARK(BM_EnlargeWholeScale)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnlargeFullscreen1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnlargeFit1280x800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnlargeFit3840x2160)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
