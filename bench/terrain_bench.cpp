// The terrain build (per tile and pixel by pixel) and wall carving, on the generated media when
// they exist, otherwise on a fixture map with masks of a few blocks per tile.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/support/terrain_reference.h"
#include "sim/carving.h"
#include "world/terrain.h"
#include "world/tile_map.h"

namespace {

char FixtureDir[] = "/tmp/quorb-bench-XXXXXX";

void RemoveFixture() {
    if (chdir(FixtureDir) != 0) return;
    for (const char* path : TerrainMaskPaths) unlink(path);
    unlink("Media/Game/map.dat");
    rmdir("Media/Game/tiles");
    rmdir("Media/Game");
    rmdir("Media");
    if (chdir("/tmp") == 0) rmdir(FixtureDir);
}

// Moves into the folder holding the media to build from; false when there is none.
bool EnterMedia() {
    std::string media = QUORB_MEDIA_DIR;
    struct stat info;
    if (stat((media + "/Game/map.dat").c_str(), &info) == 0) {
        fprintf(stderr, "terrain from the generated media in %s\n", media.c_str());
        return chdir(media.substr(0, media.rfind('/')).c_str()) == 0;
    }
    fprintf(stderr, "no generated media: terrain from a fixture map with blocky masks\n");
    if (!mkdtemp(FixtureDir) || chdir(FixtureDir) != 0) return false;
    atexit(RemoveFixture);
    return WriteTerrainFixture(1, true);
}

int TerrainRectTotal() {
    int total = 0;
    for (int cy = 0; cy < MapHeight; cy++) {
        for (int cx = 0; cx < MapWidth; cx++) total += TerrainBins.count[cx][cy];
    }
    return total;
}

template <void (*Build)()>
void BM_Build(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ClearTerrain();
        state.ResumeTiming();
        Build();
    }
    state.counters["rects"] = TerrainRectTotal();
}
BENCHMARK_TEMPLATE(BM_Build, BuildTerrain)->Name("BuildTerrain")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Build, LiteralBuildTerrain)->Name("BuildTerrainPixelByPixel")->Unit(benchmark::kMillisecond);

void CarveEveryCell(float x, float y, float width, float height) {
    for (int cy = 0; cy < MapHeight; cy++) {
        for (int cx = 0; cx < MapWidth; cx++) CarveCell(cx, cy, x, y, width, height);
    }
}

// Shot-sized carves at points spread over the map; the terrain is rebuilt now and then so
// that there is still wall to cut.
template <void (*Carve)(float, float, float, float)>
void BM_Carve(benchmark::State& state) {
    ClearTerrain();
    BuildTerrain();
    FixtureRandom random = {3};
    int carves = 0;
    for (auto _ : state) {
        if (++carves % 4096 == 0) {
            state.PauseTiming();
            ClearTerrain();
            BuildTerrain();
            state.ResumeTiming();
        }
        Carve((float)random.Next(5000) - 5, (float)random.Next(5000) - 5, 10, 10);
    }
}
BENCHMARK_TEMPLATE(BM_Carve, CarveWalls)->Name("CarveWalls")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Carve, CarveEveryCell)->Name("CarveVisitingEveryCell")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!EnterMedia()) return 1;
    FillTileAtlasRects();
    ReadMap();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ClearTerrain();
    return 0;
}
