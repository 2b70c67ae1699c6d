// The runs a database from before the standings held were ranked without their input being
// measured: one background thread plays each of them once more in a verifier, while the server
// serves, and gives it the standing its measures say. Several servers on one database share the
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

// Starts the thread; it sleeps once nothing is left to measure.
void StartRemeasurer(Remeasurer* remeasurer, Storage* storage, const VerifierSetup& verifier, long long leaseMs);
// Stops it once its current measuring ends.
void StopRemeasurer(Remeasurer* remeasurer);
// Measures one run still due; false when none was (or the database failed).
bool MeasureNextRun(Storage* storage, const VerifierSetup& verifier, long long leaseMs);
