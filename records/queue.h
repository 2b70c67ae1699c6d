// The verification queue: worker threads that claim runs from the database with a lease, play
// each in a verifier process and record the verdict once. The lease is renewed for as long as
// the verifier runs, however long that is; a claim whose server died stops being renewed and is
// taken again once its lease runs out, by this server or another one sharing the database.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "metrics.h"
#include "storage.h"
#include "verifier.h"

// What the workers need.
struct QueueSetup {
    Storage* storage;
    Metrics* metrics;
    VerifierSetup verifier;
    int workers;
    long long leaseMs;     // how long a claim holds unrenewed before another verifier may take the run
    std::string serverId;  // names this server's claims
};

// As many workers as the command line allows.
enum { MaxQueueWorkers = 256 };

// The running workers.
struct VerifyQueue {
    QueueSetup setup;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping;
    std::atomic<long long> beatMs[MaxQueueWorkers];  // each worker's last sign of life (steady clock)
};

// Starts the workers.
void StartQueue(VerifyQueue* queue, const QueueSetup& setup);
// Tells an idle worker that a run was queued.
void WakeQueue(VerifyQueue* queue);
// Stops the workers once their current verifications end.
void StopQueue(VerifyQueue* queue);
// Claims, verifies and records one run, renewing the claim (and the worker's sign of life in
// `beatMs`, when given) while it verifies; false when there was none to take (or the database failed).
bool VerifyNextRun(const QueueSetup& setup, const std::string& token, std::atomic<long long>* beatMs = nullptr);
// Workers that showed a sign of life within their lease: idle ones look every half second, and
// one playing a run beyond its lease has lost its claim anyway.
int LiveWorkers(VerifyQueue* queue);
// A name for this server's claims: host, process and a random part.
std::string NewServerId();
