// Replays: what recording adds to a game frame (the ordinary frame, and the frame that also
// keeps a world hash), how much faster than real time a whole bot game verifies and what its
// figures add to that, and what the check of the start against its seeding costs for a run's
// draws.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "autoplay.h"
#include "bench_game.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/run_stats.h"
#include "replay/world_facts.h"
#include "shell/input.h"

// A game just set up, recording from its first frame.
static void StartRecordedGame() {
    ScreenState = NewGame;
    SetUpNewGame();
    ScreenState = Playing;
    BeginRecording();
}

// A hand on the controls: the pointer always moving, a movement key changing now and then.
static void MoveHand(long frame) {
    MouseX = 320 + (int)(frame * 7 % 200) - 100;
    MouseY = 240 + (int)(frame * 3 % 120) - 60;
    KeyState[SDLK_w] = frame / 30 % 2 ? Held : Up;
    MouseButtonState[SDL_BUTTON_LEFT] = frame / 45 % 2 ? Held : Up;
}

// Every frame's recording, the world hash of every 60th included (averaged in).
static void BM_RecordFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    StartRecordedGame();
    long frame = 0;
    for (auto _ : state) {
        if (++frame % 100000 == 0) {
            state.PauseTiming();
            BeginRecording();
            state.ResumeTiming();
        }
        MoveHand(frame);
        RecordInput();
        RecordFrameTime(16);
    }
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

// The dearest recorded frame of a game: every 60th keeps the quick hash (here of a whole new
// game's world); and the full hash kept once, at the game's end.
static void BM_RecordHashFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    StartRecordedGame();
    for (auto _ : state) benchmark::DoNotOptimize(QuickWorldHash());
}
BENCHMARK(BM_RecordHashFrame)->Unit(benchmark::kMicrosecond);

static void BM_RecordEndHash(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    StartRecordedGame();
    for (auto _ : state) benchmark::DoNotOptimize(WorldHash());
}
BENCHMARK(BM_RecordEndHash)->Unit(benchmark::kMicrosecond);

// A whole bot game of the seed given, recorded once, then verified headless; "played_per_s" is
// the seconds of play verified per second, i.e. how many times faster than real time.
static std::string BotGamePaths[6];
static GameSummary BotGames[6];

// Records the bot game of a seed (1 to 5) once, for the benchmarks that verify it.
static void RecordBotGame(unsigned seed) {
    if (!BotGamePaths[seed].empty()) return;
    BotGamePaths[seed] = "/tmp/quorb-replay-bench-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".qreplay";
    AutoplayOptions options;
    options.seed = seed;
    options.draw = false;
    options.recordPath = BotGamePaths[seed];
    BotGames[seed] = PlayGame(options);
}

static void BM_VerifyBotGame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    unsigned seed = (unsigned)state.range(0);
    RecordBotGame(seed);
    const std::string& path = BotGamePaths[seed];
    const GameSummary& game = BotGames[seed];
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    if (!LoadReplayFile(path.c_str(), &bytes, &file, line, sizeof line)) return state.SkipWithError(line);
    for (auto _ : state) {
        if (!VerifyReplay(file, line, sizeof line)) return state.SkipWithError(line);
    }
    state.counters["played_per_s"] = benchmark::Counter(game.runTimeMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames"] = file.header.frameCount;
    state.SetLabel(line);
}
BENCHMARK(BM_VerifyBotGame)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

static double ThreadCpuSeconds() {
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// What gathering a run's figures adds to its verification: each iteration verifies the bot game
// without them and with them, by the thread's processor time (which another program on the
// machine does not stretch); "added_percent" is the share the figures add, at most 3 by design.
static void BM_VerifyWithFigures(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    RecordBotGame(1);
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    if (!LoadReplayFile(BotGamePaths[1].c_str(), &bytes, &file, line, sizeof line)) return state.SkipWithError(line);
    static RunStatsBuilder figures;
    double plain = 0, figured = 0;
    for (auto _ : state) {
        double t0 = ThreadCpuSeconds();
        if (!VerifyReplay(file, line, sizeof line)) return state.SkipWithError(line);
        double t1 = ThreadCpuSeconds();
        if (!VerifyReplay(file, line, sizeof line, &figures)) return state.SkipWithError(line);
        plain += t1 - t0, figured += ThreadCpuSeconds() - t1;
    }
    state.counters["added_percent"] = (figured - plain) / plain * 100;
    std::vector<uint8_t> kept;
    EncodeRunStats(figures.stats, &kept);
    state.counters["figures_bytes"] = (double)kept.size();
    for (const std::string& path : BotGamePaths)
        if (!path.empty()) remove(path.c_str());
}
BENCHMARK(BM_VerifyWithFigures)->Unit(benchmark::kMillisecond)->Iterations(5);

// The seeding check of a start that many draws after seeding: 9502 is what the seed-1 bot game
// draws in all (the start of the game after it), 2^26 a session far longer than anyone plays.
// "draws_per_s" tells what the largest count followed (2^32) would cost.
static void BM_CheckSeeding(benchmark::State& state) {
    ReplayFile file = {};
    ReplayHeader& h = file.header;
    h.formatVersion = ReplayFormatVersion;
    h.seed = 1;
    h.randomDraws = (uint64_t)state.range(0);
    SeedRandomState(&h.random, h.seed);
    AdvanceRandomState(&h.random, h.randomDraws);
    char why[256];
    for (auto _ : state) {
        if (!CheckReplaySeeding(file, why, sizeof why)) return state.SkipWithError(why);
    }
    state.counters["draws_per_s"] = benchmark::Counter((double)h.randomDraws, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CheckSeeding)->Arg(9502)->Arg(1 << 20)->Arg(1 << 26)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
