// The checker on a whole map, as the editor runs it while the map maker paints, and what it
// needs first (the masks worked out, once a program), the map read, its identity and its
// picture, on the generated media.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "maps/map_check.h"
#include "maps/map_designer.h"
#include "maps/map_identity.h"
#include "maps/map_picture.h"

namespace {

bool EnterMedia() {
    std::string media = QUORB_MEDIA_DIR;
    return chdir(media.substr(0, media.rfind('/')).c_str()) == 0;
}

MapMasks Masks;
MapFile Designed;

bool Prepare() {
    static bool ready = false;
    char why[200];
    if (!ready) ready = EnterMedia() && LoadMapMasks(&Masks, why, sizeof why) && DesignMap(3, &Designed, why, sizeof why);
    return ready;
}

void BM_CheckWholeMap(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no generated media");
    static MapReport report;
    for (auto _ : state) {
        // A tile painted somewhere new each time, as in the editor.
        SetMapTile(&Designed, state.iterations() % 100, 40, TileWater);
        benchmark::DoNotOptimize(CheckMap(Designed, Masks, &report));
    }
}
BENCHMARK(BM_CheckWholeMap)->Unit(benchmark::kMillisecond);

void BM_LoadMasks(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no generated media");
    static MapMasks masks;
    char why[200];
    for (auto _ : state) benchmark::DoNotOptimize(LoadMapMasks(&masks, why, sizeof why));
}
BENCHMARK(BM_LoadMasks)->Unit(benchmark::kMillisecond);

void BM_ReadMapFileAndIdentity(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no generated media");
    static MapFile map;
    char why[200];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadMapFile("Media/Game/map.dat", &map, why, sizeof why));
        benchmark::DoNotOptimize(MapIdentity(map));
    }
}
BENCHMARK(BM_ReadMapFileAndIdentity)->Unit(benchmark::kMicrosecond);

void BM_DesignMap(benchmark::State& state) {
    static MapFile map;
    char why[200];
    uint32_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(DesignMap(seed++, &map, why, sizeof why));
}
BENCHMARK(BM_DesignMap)->Unit(benchmark::kMillisecond);

void BM_MapPicture(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no generated media");
    static TilePixels tiles;
    char why[200];
    if (!LoadTilePixels(&tiles, why, sizeof why)) return state.SkipWithError(why);
    MapPicture picture;
    for (auto _ : state) DrawMapPicture(Designed, tiles, (int)state.range(0), (int)state.range(0), &picture);
}
BENCHMARK(BM_MapPicture)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
