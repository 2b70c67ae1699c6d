// The runs a database from before the standings held were ranked without their input being
// measured: one background thread plays each of them once more in a verifier, while the server
// serves, and gives it the standing its measures say. The same thread, given another step, does
// other such one-off work on old runs (their figures). Several servers on one database share the
// work by leases, as the queue does.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "storage.h"
#include "verifier.h"

// The running thread.
struct Remeasurer {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping;
};

// One piece of the background's work: true when it did one, false when none was left.
typedef bool (*BackgroundStep)(Storage* storage, const VerifierSetup& verifier, long long leaseMs);

// Starts the thread taking `step` after step (measuring old runs unless told); it sleeps once
// nothing is left to do.
void StartRemeasurer(Remeasurer* remeasurer, Storage* storage, const VerifierSetup& verifier, long long leaseMs,
                     BackgroundStep step = nullptr);
// Stops it once its current measuring ends.
void StopRemeasurer(Remeasurer* remeasurer);
// Measures one run still due; false when none was (or the database failed).
bool MeasureNextRun(Storage* storage, const VerifierSetup& verifier, long long leaseMs);
