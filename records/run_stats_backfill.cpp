/*
 * Claims one run at a time, plays its replay through the verifier and stores the figures; the
 * caller repeats it until nothing is due.
 */
#include "run_stats_backfill.h"

#include <cstdio>

#include "boards.h"
#include "run_stats_store.h"

bool FillNextRunStats(Storage* storage, const VerifierSetup& verifier, long long leaseMs) {
    long long runId = 0, lease = 0;
    if (ClaimStatsDue(storage, UtcNowMs(), leaseMs, &runId, &lease) != 1) return false;
    RunRecord run;
    std::string bytes;
    if (FindRun(storage, runId, &run) == 1 && ReadReplay(storage, runId, &bytes) == 1) {
        VerifierResult result;
        RunVerifier(verifier, bytes, run.frames, &result);
        // A run that no longer verifies here (a new game version, say) goes without figures.
        if (!result.stats.empty() && !StoreRunStats(storage, runId, result.stats))
            fprintf(stderr, "quorb-records: the figures of run %lld were not stored\n", runId);
    }
    // Reached after a failed lookup or check as well, so that one bad run does not keep coming up.
    DropStatsDue(storage, runId, lease);
    return true;
}
