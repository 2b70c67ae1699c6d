/*
 * Runs one background thread that repeats a step until it reports no work, then sleeps until the
 * next look or a stop. The default step claims a run, plays it in a verifier and stores the
 * measures under the lease it was given.
 */
#include "remeasure.h"

#include <cstdio>

#include "boards.h"

// Nothing due: looking again this seldom costs nothing and finds runs whose lease ran out.
static const int IdlePollMs = 30000;

bool MeasureNextRun(Storage* storage, const VerifierSetup& verifier, long long leaseMs) {
    long long runId = 0, lease = 0;
    int frames = 0;
    std::string bytes, why;
    if (ClaimMeasure(storage, UtcNowMs(), leaseMs, &runId, &lease, &frames, &bytes) != 1) return false;
    VerifierResult result;
    RunVerifier(verifier, bytes, frames, &result);
    RunVerdict verdict = {result.state, result.verdict, result.outcome, result.timeMs, result.kills,
                          (int)(result.seconds * 1000), result.botMark, result.holdReason};
    if (FinishMeasure(storage, runId, lease, verdict, &why) < 0)
        fprintf(stderr, "quorb-records: the measures of run %lld were not stored: %s\n", runId, why.c_str());
    // True even when storing failed, so the thread goes on to the next run at once.
    return true;
}

// The verifier setup is taken by value because the thread may outlive the caller's copy.
static void Measure(Remeasurer* remeasurer, Storage* storage, VerifierSetup verifier, long long leaseMs,
                    BackgroundStep step) {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(remeasurer->lock);
            if (remeasurer->stopping) return;
        }
        if (step(storage, verifier, leaseMs)) continue;
        std::unique_lock<std::mutex> hold(remeasurer->lock);
        // The predicate is checked before sleeping, so a stop signalled just before the wait is
        // not missed.
        remeasurer->wake.wait_for(hold, std::chrono::milliseconds(IdlePollMs), [remeasurer] { return remeasurer->stopping; });
    }
}

void StartRemeasurer(Remeasurer* remeasurer, Storage* storage, const VerifierSetup& verifier, long long leaseMs,
                     BackgroundStep step) {
    remeasurer->stopping = false;
    remeasurer->thread = std::thread(Measure, remeasurer, storage, verifier, leaseMs, step ? step : MeasureNextRun);
}

void StopRemeasurer(Remeasurer* remeasurer) {
    {
        std::lock_guard<std::mutex> hold(remeasurer->lock);
        remeasurer->stopping = true;
    }
    remeasurer->wake.notify_all();
    // joinable makes stopping harmless when the thread was already joined.
    if (remeasurer->thread.joinable()) remeasurer->thread.join();
}
