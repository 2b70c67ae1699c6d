// The editor against its frame: a frame drawn at every zoom (under 8 ms holds 60 a second),
// a flood fill of the whole map with its retiling, and water over the whole map.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "bench_game.h"
#include "editor/app.h"
#include "editor/editing.h"
#include "editor/editor_main.h"
#include "editor/input.h"
#include "editor/session.h"
#include "editor/test_play.h"
#include "editor/tile_facts.h"
#include "editor/view.h"

namespace {

bool Started = false;

// Moves into a folder of its own beside the media, so that what the editor and its test games
// write (recovery files, a map's folder) lands there.
char BenchFolder[] = "/tmp/quorb-editor-bench-XXXXXX";

// Removes the folder and what is in it (the link to the media, not the media).
void RemoveBenchFolder() { std::filesystem::remove_all(BenchFolder); }

bool EnterBenchFolder() {
    if (!EnterMediaRoot()) return false;
    char root[4096], *folder = BenchFolder;
    if (!getcwd(root, sizeof root) || !mkdtemp(folder)) return false;
    atexit(RemoveBenchFolder);
    return symlink((std::string(root) + "/Media").c_str(), (std::string(folder) + "/Media").c_str()) == 0 && chdir(folder) == 0;
}

bool StartBenchEditor() {
    if (Started) return true;
    if (!EnterBenchFolder()) return false;
    App.bitsPerPixel = 32;
    if (!StartEditor("Media/Game/map.dat", 1200, 800)) return false;
    App.prompt = NoPrompt;
    Started = true;
    return true;
}

// The editor started, or the benchmark skipped.
bool ReadyOrSkip(benchmark::State& state) {
    if (StartBenchEditor()) return true;
    state.SkipWithError("no generated media");
    return false;
}

// The editor started on the shipped map, afresh.
bool ReadyOnShippedMap(benchmark::State& state) {
    if (!ReadyOrSkip(state)) return false;
    OpenMap("Media/Game/map.dat");
    return true;
}

// A frame of the editor at one zoom step, the view in the map's middle: the shipped map
// (second argument 0), with a fill's region under the pointer (1), and an empty field whose
// fill shows the whole map (2, the largest preview there is).
void BM_EditorFrame(benchmark::State& state) {
    if (!ReadyOrSkip(state)) return;
    static bool field = false;
    if (state.range(1) == 2 && !field) FillGrid(Editing.grid, TileGrass), field = true;
    View.cellPx = ZoomSteps[state.range(0)];
    CentreViewOn(2500, 2500);
    Editing.tool = state.range(1) ? ToolFill : ToolBrush, Editing.paint = PaintLandKind;
    EditorMove(2500, 2500);
    for (auto _ : state) DrawEditorFrame();
    state.counters["cell_px"] = View.cellPx;
    state.counters["preview_cells"] = Editing.preview.count;
}
BENCHMARK(BM_EditorFrame)->ArgsProduct({benchmark::CreateDenseRange(0, ZoomStepCount - 1, 1), {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The whole map filled with one ground and back with another: the region found, laid and the
// water and walls round it tiled again.
void BM_FloodFillWholeMap(benchmark::State& state) {
    if (!ReadyOrSkip(state)) return;
    FillGrid(Editing.grid, TileGrass);
    Editing.tool = ToolFill, Editing.paint = PaintLandKind;
    int tiles[2] = {TileDirt, TileGrass}, k = 0;
    for (auto _ : state) {
        Editing.landTile = tiles[k++ % 2];
        EditorMove(100, 100);
        EditorPress(100, 100, false);
        EditorRelease(100, 100);
    }
}
BENCHMARK(BM_FloodFillWholeMap)->Unit(benchmark::kMillisecond);

// Water poured over the whole map and taken off again: every cell tiled from its corners.
void BM_WaterFillWholeMap(benchmark::State& state) {
    if (!ReadyOrSkip(state)) return;
    FillGrid(Editing.grid, TileGrass);
    Editing.tool = ToolFill, Editing.paint = PaintWaterKind;
    bool erase = false;
    for (auto _ : state) {
        EditorMove(100, 100);
        EditorPress(100, 100, erase);
        EditorRelease(100, 100);
        erase = !erase;
    }
}
BENCHMARK(BM_WaterFillWholeMap)->Unit(benchmark::kMillisecond);

// A brush stroke across the shipped map and the checker's verdict on it, as the status line
// gets it in the frame the stroke ends.
void BM_CheckAfterStroke(benchmark::State& state) {
    if (!ReadyOnShippedMap(state)) return;
    Editing.tool = ToolBrush, Editing.paint = PaintWaterKind, Editing.brush = 3;
    bool erase = false;
    for (auto _ : state) {
        EditorPress(1000, 1000, erase);
        for (int k = 1; k <= 10; k++) EditorMove(1000 + 50 * k, 1000 + 20 * k);
        EditorRelease(1500, 1200);
        CheckMapIfChanged();
        erase = !erase;
    }
    state.counters["defects"] = (double)App.defects.size();
}
BENCHMARK(BM_CheckAfterStroke)->Unit(benchmark::kMillisecond);

// Test play from the key press to the first frame of the game on the map (its check, the new
// game on it: terrain and zombies), then left at once.
void BM_TestPlayStart(benchmark::State& state) {
    if (!ReadyOnShippedMap(state)) return;
    Editing.grid.tile[10][10] = TileDirt;  // another map than the shipped one
    for (auto _ : state) {
        StartTestPlay();
        while (App.testPlaying && ScreenState != Playing) TestPlayFrame();
        state.PauseTiming();
        QuitRequested = 1;
        while (App.testPlaying) TestPlayFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TestPlayStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
