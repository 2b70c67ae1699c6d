// The records server's figures. Board reads with 100,000 runs stored (25,000 players), the top
// 100 and "around me", and the figures' pages (a run's page with its four charts, a player's
// page with 1,000 runs), on SQLite and on PostgreSQL (QUORB_RECORDS_POSTGRES); the maps list and a
// map's board top 100 with 10,000 published maps and 100,000 runs on them; submissions
// accepted a second without verification; verifications a minute on one core for the seed-1
// bot game (QUORB_RECORDS_FIXTURES). p99_ms is the slowest 1 % of single reads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "pages.h"
#include "players.h"
#include "replay/run_stats.h"
#include "run_stats_pages.h"
#include "run_stats_routes.h"
#include "run_stats_wire.h"
#include "rate_limit.h"
#include "replay/format.h"
#include "map_store.h"
#include "measures.h"
#include "storage.h"
#include "submissions.h"
#include "verifier.h"

static const int StoredRuns = 100000, Players = 25000;

// Fills a fresh database with runs, players and the all-time board they make, in a few statements.
static const char FillSql[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000)"
    " INSERT INTO players (name, name_key, key_hash, created_ms) SELECT 'p' || i, 'p' || i, 'h', 0 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
    " INSERT INTO replays (sha256, bytes) SELECT 'sha' || i, {BYTES} FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
    " INSERT INTO runs (player_id, sha256, state, outcome, time_ms, kills, frames, accepted_ms, day, month,"
    " verifications) SELECT i % 25000 + 1, 'sha' || i, 'valid', 1, 200000 + (i * 7919) % 100000, 1000, 18000,"
    " 1797120000000 + i, '2026-12-13', '2026-12', 1 FROM n;"
    "INSERT INTO board (board, period, player_id, run_id, time_ms, kills, accepted_ms, place)"
    " SELECT 'all', 'all', player_id, id, time_ms, kills, accepted_ms, ROW_NUMBER() OVER (ORDER BY time_ms, id)"
    " FROM (SELECT runs.*, ROW_NUMBER() OVER (PARTITION BY player_id ORDER BY time_ms, id) AS mine FROM runs)"
    " AS ranked WHERE mine = 1;";

// Then 10,000 published maps by 1,000 authors and 100,000 runs on them: half on one popular map
// (every player's best on its board), the rest ten a map, with each map's all-time board.
static const char MapsFillSql[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
    " INSERT INTO maps (identity, player_id, name, description, bytes, picture, state, author_run, author_ms, version,"
    " series_id, created_ms, published_ms, runs_count) SELECT 'm' || i, i % 1000 + 1, 'Map ' || i, '', {BYTES}, {BYTES},"
    " 'published', 0, 250000, 1, i, i, 1797120000000 + i, (i * 7919) % 1000 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
    " INSERT INTO replays (sha256, bytes) SELECT 'map-sha' || i, {BYTES} FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
    " INSERT INTO runs (player_id, sha256, state, outcome, time_ms, kills, frames, accepted_ms, day, month,"
    " verifications, standing, map_id) SELECT i % 25000 + 1, 'map-sha' || i, 'valid', 1, 200000 + (i * 6007) % 100000, 1000,"
    " 18000, 1797120000000 + i, '2026-12-13', '2026-12', 1, 'ranked', CASE WHEN i % 2 = 0 THEN 1 ELSE i % 10000 + 1 END"
    " FROM n;"
    "INSERT INTO board (board, period, player_id, run_id, time_ms, kills, accepted_ms, place)"
    " SELECT 'all:' || map_id, 'all', player_id, id, time_ms, kills, accepted_ms,"
    " ROW_NUMBER() OVER (PARTITION BY map_id ORDER BY time_ms, id) FROM (SELECT runs.*,"
    " ROW_NUMBER() OVER (PARTITION BY map_id, player_id ORDER BY time_ms, id) AS mine FROM runs WHERE map_id IS NOT NULL)"
    " AS ranked WHERE mine = 1;";

static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// A five-minute run's figures, made up as the game would give them: a kill every 19 frames, a
// shot every 4th, the player hurt for a while.
static std::string MadeUpFigures() {
    static RunStatsBuilder builder;
    StartRunStats(&builder, 1000, 100, 0, 0);
    float health = 100;
    for (int f = 1; f <= 18876; f++) {
        if (f > 9000 && f < 9100) health -= 0.5f;
        RunFrameFacts facts = {f * 16, f % 19 == 0 && f / 19 <= 1000, f % 4 == 0, f % 12 == 0, f % 20 == 0, health,
                               (float)(f % 300), (float)(f % 500)};
        AddRunFrame(&builder, facts);
    }
    FinishRunStats(&builder, ReplayWon, 18877);
    std::vector<uint8_t> bytes;
    EncodeRunStats(builder.stats, &bytes);
    return RunStatsHex(bytes);
}

// Player p100 with 1,000 runs more of their own, every run ranked, and figures for p100's runs and
// for the record: what a player's page and a run's page read.
static const char StatsFillSql[] =
    "UPDATE runs SET standing = 'ranked';"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " INSERT INTO replays (sha256, bytes) SELECT 'mine' || i, {BYTES} FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " INSERT INTO runs (player_id, sha256, state, outcome, time_ms, kills, frames, accepted_ms, day, month,"
    " verifications, standing) SELECT 100, 'mine' || i, 'valid', 1, 300000 - i * 50, 1000, 18000, 1797130000000 + i,"
    " '2026-12-13', '2026-12', 1, 'ranked' FROM n;"
    "INSERT INTO run_stats (run_id, bytes, splits, rank_then) SELECT id, {FIGURES},"
    " '27072,52352,86432,119088,144688,169728,195008,222688,262416,302000', 1 FROM runs"
    " WHERE player_id = 100 OR id = (SELECT run_id FROM board WHERE board = 'all' AND period = 'all' AND place = 1);";

static bool FillFigures(Storage* storage, bool sqlite, std::string* why) {
    std::string hex = MadeUpFigures();
    std::string sql = Replace(Replace(StatsFillSql, "{BYTES}", sqlite ? "x'00'" : "'\\x00'::bytea"), "{FIGURES}",
                              sqlite ? "x'" + hex + "'" : "'\\x" + hex + "'::bytea");
    StorageConnection* c = storage->all[0];
    return sqlite ? ExecSqlite(&c->lite, sql.c_str(), why) && ExecSqlite(&c->lite, "ANALYZE", why)
                  : ExecPostgres(&c->pg, sql.c_str(), why) && ExecPostgres(&c->pg, "VACUUM ANALYZE", why);
}

// A database holding the runs, opened once per back end.
static Storage* FilledStorage(const std::string& backend) {
    static Storage* opened[2] = {nullptr, nullptr};
    int slot = backend == "sqlite" ? 0 : 1;
    if (opened[slot]) return opened[slot];
    std::string url;
    if (slot == 0) {
        url = "sqlite:/tmp/records-bench-" + std::to_string(getpid()) + ".db";
    } else {
        const char* base = getenv("QUORB_RECORDS_POSTGRES");
        if (!base) return nullptr;
        url = std::string(base) + "/postgres";
    }
    std::string why;
    Storage* storage = nullptr;
    if (!OpenStorage(url, 4, false, &storage, &why)) return nullptr;
    StorageConnection* c = storage->all[0];
    std::string mapsLite = MapsFillSql, mapsPg = MapsFillSql;
    for (int i = 0; i < 3; i++) mapsLite = Replace(mapsLite, "{BYTES}", "x'00'"), mapsPg = Replace(mapsPg, "{BYTES}", "'\\x00'::bytea");
    bool ok = slot == 0 ? ExecSqlite(&c->lite, Replace(FillSql, "{BYTES}", "x'00'").c_str(), &why) &&
                              ExecSqlite(&c->lite, mapsLite.c_str(), &why) &&
                              ExecSqlite(&c->lite, "ANALYZE", &why)
                        : ExecPostgres(&c->pg, "TRUNCATE run_stats, run_stats_due, board, runs, replays, players, maps,"
                                               " map_reports, featured RESTART IDENTITY", &why) &&
                              ExecPostgres(&c->pg, Replace(FillSql, "{BYTES}", "'\\x00'::bytea").c_str(), &why) &&
                              ExecPostgres(&c->pg, mapsPg.c_str(), &why) &&
                              ExecPostgres(&c->pg, "VACUUM ANALYZE", &why);
    ok = ok && FillFigures(storage, slot == 0, &why);
    if (!ok) {
        fprintf(stderr, "records_bench: filling %s failed: %s\n", backend.c_str(), why.c_str());
        return nullptr;
    }
    return opened[slot] = storage;
}

static void ReportP99(benchmark::State& state, std::vector<double>* ms) {
    if (ms->empty()) return;
    std::sort(ms->begin(), ms->end());
    state.counters["p99_ms"] = (*ms)[std::min(ms->size() - 1, ms->size() * 99 / 100)];
}

static double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Times one read a turn on the filled database, keeping its p99; `read` gives the rows it got,
// which must be `expected` for the figure to count.
template <class Read>
static void TimeReads(benchmark::State& state, const std::string& backend, size_t expected, Read read) {
    Storage* storage = FilledStorage(backend);
    if (!storage) return state.SkipWithError("no database (QUORB_RECORDS_POSTGRES unset?)");
    std::vector<double> ms;
    size_t got = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        got = read(storage);
        ms.push_back(Since(start));
    }
    if (got != expected) state.SkipWithError("the database does not hold what it was filled with");
    ReportP99(state, &ms);
}

static void BoardTop100(benchmark::State& state, const std::string& backend) {
    TimeReads(state, backend, 100, [](Storage* storage) {
        std::vector<BoardRow> rows;
        ReadBoard(storage, "all", "all", 0, 100, &rows);
        return rows.size();
    });
}

// The maps list as GET /api/maps reads it: the newest page, and the most played.
static void MapsList(benchmark::State& state, const std::string& backend, const std::string& order) {
    TimeReads(state, backend, 20, [&order](Storage* storage) {
        std::vector<MapRecord> maps;
        ListMaps(storage, MapFilter{order, "", "", 0, 20}, &maps);
        return maps.size();
    });
}

// The popular map's board, its top 100, as GET /api/boards/all?map=1 reads it (the map found first).
static void MapBoardTop100(benchmark::State& state, const std::string& backend) {
    TimeReads(state, backend, 100, [](Storage* storage) {
        std::vector<BoardRow> rows;
        MapRecord map;
        if (FindMap(storage, 1, &map) == 1 && MapShown(map)) ReadBoard(storage, MapBoardKey("all", map.id), "all", 0, 100, &rows);
        return rows.size();
    });
}

// A player's rank and the rows around it, as GET /api/boards/all/around/NAME reads them.
static void BoardAroundMe(benchmark::State& state, const std::string& backend) {
    Storage* storage = FilledStorage(backend);
    if (!storage) return state.SkipWithError("no database (QUORB_RECORDS_POSTGRES unset?)");
    std::vector<double> ms;
    std::vector<BoardRow> rows;
    long long turn = 0;
    for (auto _ : state) {
        std::string name = "p" + std::to_string(1 + (turn++ * 7777) % Players);
        auto start = std::chrono::steady_clock::now();
        PlayerRecord player;
        long long rank = 0;
        if (FindPlayer(storage, name, &player) == 1 && PlayerRank(storage, "all", "all", player.id, &rank) == 1)
            ReadBoard(storage, "all", "all", std::max(0LL, rank - 6), 11, &rows);
        ms.push_back(Since(start));
    }
    ReportP99(state, &ms);
}

// A run's page as GET /runs/{id}?vs=... makes it: one of p100's runs against the record, p100's best
// and another of p100's runs.
static void RunPage(benchmark::State& state, const std::string& backend) {
    Storage* storage = FilledStorage(backend);
    if (!storage) return state.SkipWithError("no database (QUORB_RECORDS_POSTGRES unset?)");
    std::vector<double> ms;
    static RunPageRuns runs;
    size_t bytes = 0;
    long long turn = 0;
    for (auto _ : state) {
        long long runId = StoredRuns + 1 + turn++ % 1000;
        std::string vs = std::to_string(StoredRuns + 1 + (turn * 7) % 1000);
        auto start = std::chrono::steady_clock::now();
        RunPageView view;
        if (ReadRunPage(storage, runId, &vs, &runs, &view) != 1 || !view.vs || !view.record || !view.best)
            return state.SkipWithError("the run's page did not read whole");
        bytes = RunPageHtml(view).size();
        ms.push_back(Since(start));
    }
    state.counters["page_bytes"] = (double)bytes;
    ReportP99(state, &ms);
}

// Player p100's page: 1,000 runs and more, their bests on every board, progress and sums of best.
static void PlayerPage(benchmark::State& state, const std::string& backend) {
    Storage* storage = FilledStorage(backend);
    if (!storage) return state.SkipWithError("no database (QUORB_RECORDS_POSTGRES unset?)");
    std::vector<double> ms;
    size_t bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        PlayerPageView view;
        if (ReadPlayerPage(storage, "p100", 1797140000000LL, &view) != 1 || view.runs.size() != 1000)
            return state.SkipWithError("the player's page did not read whole");
        bytes = PlayerPageHtml(view).size();
        ms.push_back(Since(start));
    }
    state.counters["page_bytes"] = (double)bytes;
    ReportP99(state, &ms);
}

static std::string Fixture(const std::string& name) {
    const char* dir = getenv("QUORB_RECORDS_FIXTURES");
    std::ifstream in(std::string(dir ? dir : ".") + "/" + name + ".qreplay", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the submission benchmark sends to: a database of its own and a short game's file.
struct SubmitSetup {
    Storage* storage;
    std::string replay;
    ReplayHeader header;
    GameFacts facts;
};

// Made once per back end, whichever thread comes first.
static const SubmitSetup& SubmitSetupFor(const std::string& backend) {
    static std::mutex lock;
    static SubmitSetup setups[2];
    static bool made[2];
    std::lock_guard<std::mutex> hold(lock);
    int slot = backend == "sqlite" ? 0 : 1;
    SubmitSetup& setup = setups[slot];
    if (made[slot]) return setup;
    made[slot] = true;
    setup.replay = Fixture("left-1");
    ReplayFile file;
    char line[160];
    const char* postgres = getenv("QUORB_RECORDS_POSTGRES");
    std::string why, url = slot == 0 ? "sqlite:/tmp/records-bench-submit-" + std::to_string(getpid()) + ".db"
                                     : std::string(postgres ? postgres : "") + "/postgres";
    if (ParseReplay((const uint8_t*)setup.replay.data(), setup.replay.size(), &file, line, sizeof line) &&
        (slot == 0 || postgres))
        OpenStorage(url, 8, true, &setup.storage, &why);
    setup.header = file.header;
    setup.facts = GameFacts{std::string(file.header.gameVersion), file.header.courseHash};
    return setup;
}

// Runs accepted and stored, as POST /api/runs does once the request is read: each thread sends
// under a name of its own.
static void SubmissionsAccepted(benchmark::State& state, const std::string& backend) {
    const SubmitSetup& setup = SubmitSetupFor(backend);
    if (!setup.storage) return state.SkipWithError("no fixture or database (run through tests/records/run)");
    static std::atomic<uint32_t> variants{(uint32_t)getpid() * 1000003u};
    // The benchmark calls this again and again: each thread's name keeps the key its claim got.
    static std::string keys[2][64];
    std::string name = "bench" + std::to_string(getpid() % 100000) + "_" + std::to_string(state.thread_index());
    std::string& key = keys[backend == "sqlite" ? 0 : 1][state.thread_index() % 64];
    for (auto _ : state) {
        // The best time shown while watching: another file, the same game.
        ReplayHeader header = setup.header;
        header.bestTimeMs = (int32_t)(variants++ & 0x7fffffff);
        std::string bytes = setup.replay;
        WriteReplayHeader(header, (uint8_t*)&bytes[0]);
        Submission submission = {name, "Bearer " + key, bytes, 1797120000000LL};
        SubmissionAnswer answer;
        Submit(setup.storage, setup.facts, 1LL << 40, submission, &answer);
        if (answer.body.contains("key")) key = answer.body["key"];
        if (answer.status != 202) {
            state.SkipWithError(answer.body.dump().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// A verification's wall-clock seconds, as the benchmark below last measured them.
static double VerificationSeconds = 0;

// The seed-1 bot game played again by quorb-records-verify, one at a time: runs a minute per core.
static void VerifySeed1Game(benchmark::State& state) {
    std::string replay = Fixture("won-1");
    const char* media = getenv("QUORB_RECORDS_MEDIA");
    if (replay.empty() || !media) return state.SkipWithError("no fixture or media (run through tests/records/run)");
    std::string why;
    VerifierSetup setup = {std::string(QUORB_RECORDS_BUILD_DIR) + "/quorb-records-verify", media, 5, 1000, 256LL << 20,
                           CanIsolateNetwork(&why)};
    double seconds = 0;
    for (auto _ : state) {
        VerifierResult result;
        RunVerifier(setup, replay, 18876, &result);
        if (result.state != "valid") state.SkipWithError(result.verdict.c_str());
        seconds += result.seconds;
    }
    state.counters["runs_per_minute_per_core"] = 60.0 * state.iterations() / seconds;
    VerificationSeconds = seconds / (double)state.iterations();
}

// The input measures the verifier adds to the same game's verification: "percent_of_verify" is
// their share of the verification above (at most 5 wanted).
static void MeasureSeed1Game(benchmark::State& state) {
    std::string replay = Fixture("won-1");
    ReplayFile file;
    char why[160];
    if (replay.empty() || !ParseReplay((const uint8_t*)replay.data(), replay.size(), &file, why, sizeof why))
        return state.SkipWithError("no fixture (run through tests/records/run)");
    double started = SteadySeconds();
    for (auto _ : state) {
        InputMeasures measures;
        if (!MeasureReplayInput(file, &measures)) state.SkipWithError("the frames did not decode");
        benchmark::DoNotOptimize(measures);
    }
    double each = (SteadySeconds() - started) / (double)state.iterations();
    if (VerificationSeconds > 0) state.counters["percent_of_verify"] = 100 * each / VerificationSeconds;
}

BENCHMARK_CAPTURE(BoardTop100, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BoardAroundMe, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BoardTop100, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BoardAroundMe, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(RunPage, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(PlayerPage, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(RunPage, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(PlayerPage, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapsList, newest_sqlite, std::string("sqlite"), std::string("newest"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapsList, played_sqlite, std::string("sqlite"), std::string("played"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapBoardTop100, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapsList, newest_postgres, std::string("postgres"), std::string("newest"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapsList, played_postgres, std::string("postgres"), std::string("played"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(MapBoardTop100, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(SubmissionsAccepted, sqlite, std::string("sqlite"))->Threads(8)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(SubmissionsAccepted, postgres, std::string("postgres"))->Threads(8)->UseRealTime()->MinTime(2);
BENCHMARK(VerifySeed1Game)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(MeasureSeed1Game)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
