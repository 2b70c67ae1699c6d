// Drawing a game frame on the real map with its 1000 zombies, straight and zoomed.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "render/world_renderer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "sim/game_update.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

// Starts the game headless in the folder of the generated media and sets up a new game.
static bool StartGame() {
    static int started = -1;
    if (started >= 0) return started;
    started = 0;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    if (stat((media + "/Game/map.dat").c_str(), &info) != 0) return false;
    std::string root = media.substr(0, media.rfind('/'));
    if (chdir(root.c_str()) != 0 || !StartUp(32)) return false;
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

static int ZombieCount() {
    int zombies = 0;
    for (int r = 0; r < MapHeight; r++)
        for (int c = 0; c < MapWidth; c++)
            for (int k = 0; k < ActorBins.count[c][r]; k++) zombies += ActorBins.actors[c][r][k]->type == Zombie;
    return zombies;
}

// Moves every zombie into the 19 by 19 cells around the camera, three to a cell.
static void GatherZombiesAroundCamera() {
    static bool gathered = false;
    if (gathered) return;
    gathered = true;
    Actor* zombies[2000];
    int n = 0;
    for (int r = 0; r < MapHeight; r++) {
        for (int c = 0; c < MapWidth; c++) {
            int kept = 0;
            for (int k = 0; k < ActorBins.count[c][r]; k++) {
                Actor* a = ActorBins.actors[c][r][k];
                if (a->type == Zombie) zombies[n++] = a;
                else ActorBins.actors[c][r][kept++] = a;
            }
            ActorBins.count[c][r] = kept;
        }
    }
    int tx = (int)(CameraX / 50), ty = (int)(CameraY / 50);
    for (int i = 0; i < n; i++) {
        int c = tx - 9 + i % 19, r = ty - 9 + (i / 19) % 19;
        zombies[i]->x = 50.0f * c + 10 + 15 * (i / 361);
        zombies[i]->y = 50.0f * r + 25;
        zombies[i]->angle = 0.1f * i;
        ActorBins.actors[c][r][ActorBins.count[c][r]++] = zombies[i];
    }
}

// Arguments: the zoom in hundredths, and 1 to crowd all zombies into view.
static void BM_DrawWorld(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("no generated media: build the media first");
        return;
    }
    PointCamera(state.range(0) / 100.0f);
    if (state.range(1)) GatherZombiesAroundCamera();
    for (auto _ : state) DrawWorld();
    state.counters["zombies"] = ZombieCount();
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
