#include "queue.h"

#include <cstdio>
#include <unistd.h>

#include "boards.h"
#include "players.h"
#include "rate_limit.h"

// Idle workers look again this often: other servers queue runs, and leases run out.
static const int IdlePollMs = 500;

bool VerifyNextRun(const QueueSetup& setup, const std::string& token) {
    RunClaim claim;
    if (ClaimRun(setup.storage, UtcNowMs(), setup.leaseMs, token, &claim) != 1) return false;
    VerifierResult result;
    RunVerifier(setup.verifier, claim.bytes, claim.frames, &result);
    RunVerdict verdict = {result.state, result.verdict, result.outcome, result.timeMs, result.kills,
                          (int)(result.seconds * 1000)};
    std::string why;
    int finished = FinishRun(setup.storage, claim, verdict, &why);
    if (finished < 0) fprintf(stderr, "quorb-records: the verdict of run %lld was not stored: %s\n", claim.runId, why.c_str());
    if (finished > 0) CountVerification(setup.metrics, result.seconds, result.state);
    return true;
}

static void Work(VerifyQueue* queue, int worker) {
    long long claims = 0;
    for (;;) {
        if (worker < MaxQueueWorkers) queue->beatMs[worker] = (long long)(SteadySeconds() * 1000);
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            if (queue->stopping) return;
        }
        std::string token = queue->setup.serverId + "/" + std::to_string(worker) + "/" + std::to_string(++claims);
        if (VerifyNextRun(queue->setup, token)) continue;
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
