// A new game on a map given with --map against one on the shipped map: the map file looked at
// again and the given rows taken, against the shipped file read as ever; both then build the
// terrain and place the zombies alike. Run in a folder of its own, the media linked in, since
// a given map's folder of player files is made beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_game.h"
#include "maps/map_designer.h"
#include "maps/map_play.h"

namespace {

char Folder[] = "/tmp/quorb-map-bench-XXXXXX";

void RemoveScratchFolder() { std::filesystem::remove_all(Folder); }

bool EnterScratchFolder() {
    static int entered = -1;
    if (entered >= 0) return entered;
    entered = 0;
    if (!StartBenchGame()) return false;
    std::string media = std::string(QUORB_MEDIA_DIR);
    if (!mkdtemp(Folder) || chdir(Folder) != 0) return false;
    atexit(RemoveScratchFolder);
    if (symlink(media.c_str(), "Media") != 0) return false;
    entered = 1;
    return true;
}

// The designer's map of a seed written as a file; seed 0 is the shipped map, the same rows.
bool WriteDesigned(uint32_t seed, const char* path) {
    static MapFile map;
    char why[200];
    return DesignMap(seed, &map, why, sizeof why) && WriteMapFile(path, map);
}

void BM_NewGameOnTheShippedMap(benchmark::State& state) {
    if (!EnterScratchFolder()) return state.SkipWithError("no generated media: build the media first");
    PlayShippedMap();
    srand(1);
    for (auto _ : state) SetUpNewGame();
}
BENCHMARK(BM_NewGameOnTheShippedMap)->Unit(benchmark::kMillisecond);

void BM_NewGameOnAGivenMap(benchmark::State& state) {
    if (!EnterScratchFolder()) return state.SkipWithError("no generated media: build the media first");
    char why[512];
    uint32_t seed = (uint32_t)state.range(0);
    std::string path = "designed-" + std::to_string(seed) + ".map";
    if (!WriteDesigned(seed, path.c_str()) || !PlayMapFile(path.c_str(), why, sizeof why))
        return state.SkipWithError("the designed map cannot be played");
    srand(1);
    for (auto _ : state) SetUpNewGame();
    PlayShippedMap();
}
BENCHMARK(BM_NewGameOnAGivenMap)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// What --map costs once, before the first game: the file read and checked.
void BM_PlayMapFile(benchmark::State& state) {
    if (!EnterScratchFolder()) return state.SkipWithError("no generated media: build the media first");
    char why[512];
    if (!WriteDesigned(3, "designed-3.map")) return state.SkipWithError("cannot write the map");
    for (auto _ : state) benchmark::DoNotOptimize(PlayMapFile("designed-3.map", why, sizeof why));
    PlayShippedMap();
}
BENCHMARK(BM_PlayMapFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
