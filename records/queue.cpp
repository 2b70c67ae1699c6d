#include "queue.h"

#include <cstdio>
#include <unistd.h>

#include "boards.h"
#include "map_facts.h"
#include "players.h"
#include "rate_limit.h"
#include "run_stats_store.h"

// Idle workers look again this often: other servers queue runs, and leases run out.
static const int IdlePollMs = 500;
// A claim is renewed this many times a lease, so that several renewals in a row can be late
// (a loaded machine, a busy database) before the lease runs out under a living verifier.
static const int RenewalsPerLease = 4;

// What the thread renewing a claim waits on: the end of its verification.
struct ClaimKeeper {
    std::mutex lock;
    std::condition_variable ended;
    bool verified;
    std::atomic<long long>* beatMs;  // the worker's sign of life, kept fresh by each renewal; may be null
};

// Renews the claim's lease until the verification ends or the claim turns out to be lost.
static void KeepClaim(const QueueSetup* setup, const RunClaim* claim, ClaimKeeper* keeper) {
    std::chrono::milliseconds every(setup->leaseMs / RenewalsPerLease);
    bool failing = false;
    std::unique_lock<std::mutex> hold(keeper->lock);
    while (!keeper->ended.wait_for(hold, every, [keeper] { return keeper->verified; })) {
        hold.unlock();
        int held = RenewClaim(setup->storage, *claim, UtcNowMs(), setup->leaseMs);
        hold.lock();
        if (held == 0) {
            fprintf(stderr, "quorb-records: lost the claim on run %lld: its lease ran out and another verifier took it\n",
                    claim->runId);
            return;
        }
        if (held > 0 && keeper->beatMs) *keeper->beatMs = (long long)(SteadySeconds() * 1000);
        if (held < 0 && !failing) fprintf(stderr, "quorb-records: cannot renew the claim on run %lld yet: the database does not answer\n", claim->runId);
        failing = held < 0;
    }
}

// Plays the claimed run in a verifier while a second thread keeps the claim alive.
static void VerifyClaimed(const QueueSetup& setup, const RunClaim& claim, std::atomic<long long>* beatMs,
                          VerifierResult* result) {
    ClaimKeeper keeper;
    keeper.verified = false;
    keeper.beatMs = beatMs;
    std::thread renewing(KeepClaim, &setup, &claim, &keeper);
    RunVerifier(setup.verifier, VerifierInput(claim), claim.frames, result, claim.carried);
    {
        std::lock_guard<std::mutex> hold(keeper.lock);
        keeper.verified = true;
    }
    keeper.ended.notify_one();
    renewing.join();
}

bool VerifyNextRun(const QueueSetup& setup, const std::string& token, std::atomic<long long>* beatMs) {
    RunClaim claim;
    if (ClaimRun(setup.storage, UtcNowMs(), setup.leaseMs, token, &claim) != 1) return false;
    VerifierResult result;
    VerifyClaimed(setup, claim, beatMs, &result);
    RunVerdict verdict = {result.state, result.verdict, result.outcome, result.timeMs, result.kills,
                          (int)(result.seconds * 1000), result.botMark, result.holdReason};
    std::string why;
    int finished = FinishRun(setup.storage, claim, verdict, &why);
    if (finished < 0) fprintf(stderr, "quorb-records: the verdict of run %lld was not stored: %s\n", claim.runId, why.c_str());
    if (finished == 0)
        fprintf(stderr, "quorb-records: the verdict of run %lld was not recorded: another verifier holds its claim\n",
                claim.runId);
    if (finished > 0) CountVerification(setup.metrics, result.seconds, result.state);
    if (finished > 0 && !result.stats.empty() && !StoreRunStats(setup.storage, claim.runId, result.stats))
        fprintf(stderr, "quorb-records: the figures of run %lld were not stored\n", claim.runId);
    return true;
}

static void Work(VerifyQueue* queue, int worker) {
    long long claims = 0;
    for (;;) {
        queue->beatMs[worker] = (long long)(SteadySeconds() * 1000);
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            if (queue->stopping) return;
        }
        std::string token = queue->setup.serverId + "/" + std::to_string(worker) + "/" + std::to_string(++claims);
        if (VerifyNextRun(queue->setup, token, &queue->beatMs[worker])) continue;
        std::unique_lock<std::mutex> hold(queue->lock);
        queue->wake.wait_for(hold, std::chrono::milliseconds(IdlePollMs));
    }
}

void StartQueue(VerifyQueue* queue, const QueueSetup& setup) {
    queue->setup = setup;
    queue->stopping = false;
    for (std::atomic<long long>& beat : queue->beatMs) beat = 0;
    for (int i = 0; i < setup.workers; i++) queue->threads.emplace_back(Work, queue, i);
}

void WakeQueue(VerifyQueue* queue) { queue->wake.notify_one(); }

void StopQueue(VerifyQueue* queue) {
    {
        std::lock_guard<std::mutex> hold(queue->lock);
        queue->stopping = true;
    }
    queue->wake.notify_all();
    for (std::thread& thread : queue->threads) thread.join();
    queue->threads.clear();
}

int LiveWorkers(VerifyQueue* queue) {
    long long now = (long long)(SteadySeconds() * 1000), live = 0;
    for (int i = 0; i < queue->setup.workers && i < MaxQueueWorkers; i++)
        if (queue->beatMs[i] > 0 && now - queue->beatMs[i] <= queue->setup.leaseMs) live++;
    return (int)live;
}

std::string NewServerId() {
    char host[64] = "";
    gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(getpid()) + ":" + NewPlayerKey().substr(0, 8);
}
