// Start-up loading: every picture, font, sheet and work surface, the music (dummy audio) and
// the overlay toolkit, as the game loads them once before its first frame.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "overlay/kit.h"
#include "shell/frame_loop.h"
#include "shell/media.h"

static bool OpenScreenInMediaRoot() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    if (stat((media + "/Game/map.dat").c_str(), &info) != 0) return false;
    std::string root = media.substr(0, media.rfind('/'));
    if (chdir(root.c_str()) != 0 || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) return false;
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
