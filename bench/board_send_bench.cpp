// The game's frames while its sender sends runs to the board: the worst frame alone and with the
// sender's thread sending a 100 KB run again and again to a loopback server, and the hand-off
// itself, the only work the sender puts on the frame path.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "canned_server.h"
#include "frame_state.h"
#include "records_client/sender.h"
#include "shell/files.h"

static const char BenchRunPath[] = "board-bench.qreplay";
static const int RunBytes = 100 * 1024;

static CannedAnswer AcceptAndJudge(const SeenRequest& request) {
    if (request.method == "POST") return {202, R"({"id": 1, "state": "queued", "url": "/api/runs/1"})", ""};
    return {200, R"({"id": 1, "state": "invalid", "verdict": "invalid: a bench run"})", ""};
}

// The sender keeps its outbox in the working folder: a folder of the benchmark's own, once the
// game has loaded its media.
static bool EnterScratchFolder() {
    static char folder[] = "/tmp/quorb-board-bench.XXXXXX";
    static bool made = mkdtemp(folder) != nullptr;
    return made && chdir(folder) == 0;
}

// A run of its own bytes each time, so the sender keeps it and sends it as a new one.
static void WriteRun(int serial) {
    std::string bytes(RunBytes, 'q');
    snprintf(&bytes[0], 32, "run %d", serial);
    WriteFileAtomically(BenchRunPath, bytes.data(), bytes.size());
}

// state.range(0): how many frames a run is sent every: 0, never; 1, back to back whenever the
// sender is idle (the worst case); 600, as play at its busiest would, a run every ten seconds
// (a game sends once, at its end).
static void BM_WorstFrameWhileSending(benchmark::State& state) {
    if (!StartBenchGame() || !EnterScratchFolder()) return state.SkipWithError("no generated media: build the media first");
    int every = (int)state.range(0);
    CannedServer server(AcceptAndJudge);
    if (every > 0) InstallRecordsSender(server.Url().c_str(), "bench");
    FrameState saved;
    SetUpWorstFrame(saved);
    RestoreFrameState(saved);
    PlayMeasuredFrame();
    int serial = 0;
    long long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RestoreFrameState(saved);
        if (every > 0 && frame++ % every == 0 && RecordsSenderIdle(0)) {
            WriteRun(serial++);
            SenderRunWritten(BenchRunPath);
        }
        state.ResumeTiming();
        PlayMeasuredFrame();
    }
    state.counters["runs sent"] = serial;
    StopRecordsSender();
    remove(BenchRunPath);

    RestoreFrameState(saved);
}
BENCHMARK(BM_WorstFrameWhileSending)->Arg(0)->Arg(1)->Arg(600)->Unit(benchmark::kMicrosecond);

// What the frame that wrote a run does for the sender: hands over the path.
static void BM_HandOff(benchmark::State& state) {
    if (!StartBenchGame() || !EnterScratchFolder()) return state.SkipWithError("no generated media: build the media first");
    CannedServer server(AcceptAndJudge);
    InstallRecordsSender(server.Url().c_str(), "bench");
    WriteRun(0);
    for (auto _ : state) SenderRunWritten(BenchRunPath);
    StopRecordsSender();
    remove(BenchRunPath);

}
BENCHMARK(BM_HandOff)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
