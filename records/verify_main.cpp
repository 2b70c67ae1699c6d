// quorb-records-verify: the server's verifier process. Reads one replay file from standard
// input, plays it headless with the game's own verification from the folder holding Media/,
// and prints the verdict line, then the result as one JSON line. The server starts it under
// limits and trusts nothing else it does.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "headless_game.h"
#include "measures.h"
#include "replay/format.h"
#include "replay/playback.h"
#include "replay/run_stats.h"
#include "run_stats_wire.h"
#include "verifier.h"

static void OutOfMemory() {
    static const char line[] = "invalid: the verifier ran out of memory\n";
    ssize_t ignored = write(1, line, sizeof line - 1);
    (void)ignored;
    _exit(VerifierOutOfMemoryStatus);
}

static bool ReadAll(FILE* in, std::vector<uint8_t>* bytes) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + n);
        if (bytes->size() > ReplayMaxFileBytes) return false;
    }
    return !ferror(in);
}

static const char* StateOf(const char* line) {
    if (strncmp(line, "valid:", 6) == 0) return "valid";
    if (strncmp(line, "unreadable:", 11) == 0) return "unreadable";
    return "invalid";
}

// The bot's mark and the measures of the input against a person's hands, with the one that
// holds the run for review (null for none).
static void AddMeasures(const ReplayFile& file, nlohmann::json* result) {
    InputMeasures measures;
    std::string reason;
    bool measured = MeasureReplayInput(file, &measures);
    int held = measured ? HeldByMeasure(measures, &reason) : -1;
    nlohmann::json values = nlohmann::json::object();
    for (int i = 0; measured && i < FairMeasureCount; i++) values[FairLimits[i].name] = std::round(measures.value[i] * 10) / 10;
    (*result)["bot_mark"] = (file.header.flags & ReplayFlagBot) != 0;
    (*result)["measures"] = values;
    (*result)["held_by"] = held >= 0 ? nlohmann::json(FairLimits[held].name) : nlohmann::json(nullptr);
    (*result)["hold_reason"] = held >= 0 ? nlohmann::json(reason) : nlohmann::json(nullptr);
}

static RunStatsBuilder Figures;  // gathered as the run is verified; a hundred kilobytes

static int Report(const char* line, const ReplayFile* file, bool valid) {
    nlohmann::json result = {{"state", StateOf(line)}, {"verdict", line}};
    if (valid) {
        std::vector<uint8_t> figures;
        EncodeRunStats(Figures.stats, &figures);
        result["stats"] = RunStatsHex(figures);
        result["outcome"] = file->result.outcome;
        result["time_ms"] = file->result.runTimeMs;
        result["kills"] = file->result.zombiesKilled;
        result["frames"] = file->header.frameCount;
        AddMeasures(*file, &result);
    }
    printf("%s\n%s\n", line, result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return valid ? 0 : 1;
}

int main(int argc, char** argv) {
    bool carried = argc == 2 && strcmp(argv[1], "--carried") == 0;
    if (argc > 1 && !carried) {
        fprintf(stderr, "usage: %s [--carried] < FILE.qreplay   (run from the folder holding Media/)\n", argv[0]);
        return 2;
    }
    std::set_new_handler(OutOfMemory);
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    if (!ReadAll(stdin, &bytes)) return Report("unreadable: the file could not be read whole", nullptr, false);
    if (!ParseReplay(bytes.data(), bytes.size(), &file, line, sizeof line)) return Report(line, nullptr, false);
    if (!StartHeadlessGame()) {
        printf("unverified: cannot start the game headless (is Media/ in this folder?)\n");
        return 3;
    }
    // A run carried over from an older version of its map: the world hashes it recorded belong to
    // the old map, so it is judged by what its input does on the new one.
    bool valid = carried ? PlayCarriedReplay(file, &file.result, line, sizeof line, &Figures)
                         : VerifyReplay(file, line, sizeof line, &Figures);
    return Report(line, &file, valid);
}
