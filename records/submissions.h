// Accepting a run: the name and key, the file's header against this server's game, the queue's
// room, and storing it. Nothing is played here; the verifiers do that later.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "storage.h"

// What the server's own game is: runs from another version or map are refused.
struct GameFacts {
    std::string gameVersion;
    uint64_t courseHash;
};

// One POST /api/runs as received.
struct Submission {
    std::string name;
    std::string authorization;  // the Authorization header's value
    std::string bytes;
    long long nowMs;
};

// The answer: an HTTP status, its JSON body, and Retry-After seconds when it says to wait.
struct SubmissionAnswer {
    int status;
    nlohmann::json body;
    int retryAfter;
};

// Checks and stores a submission; refusals say why in body["error"].
void Submit(Storage* storage, const GameFacts& facts, long long queueMax, const Submission& submission,
            SubmissionAnswer* answer);
// The seed of a replay that may be a daily run: the first game after seeding (no random numbers
// drawn before it); false for any other game, or a file that does not record its seeding.
bool DailyCandidateSeed(const uint8_t* bytes, size_t size, unsigned* seed);
