// Accepting a run: the name and key, the file's header against this server's game, the queue's
// room, and storing it. Nothing is played here; the verifiers do that later.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/format.h"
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

// Reads a replay and checks it was recorded by this server's game version (format 2 or later);
// false with the refusal made.
bool CheckReplayVersion(const GameFacts& facts, const std::string& bytes, ReplayFile* file, SubmissionAnswer* answer);
// Whether the sender holds the claimed name's key; false with the refusal made.
bool CheckKey(const PlayerRecord& player, const std::string& authorization, SubmissionAnswer* answer);
// The runs waiting for a verifier, counted afresh near the limit; -1 when the database failed.
long long QueueLength(Storage* storage, long long queueMax);
// Counts a run just queued into the queue's length.
void CountAccepted();
// Checks and stores a submission; refusals say why in body["error"].
void Submit(Storage* storage, const GameFacts& facts, long long queueMax, const Submission& submission,
            SubmissionAnswer* answer);
// The seed of a replay that may be a daily run: the first game after seeding (no random numbers
// drawn before it); false for any other game, or a file that does not record its seeding.
bool DailyCandidateSeed(const uint8_t* bytes, size_t size, unsigned* seed);
