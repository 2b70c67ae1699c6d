// The server's figures in Prometheus' text format: requests by route and status, verification
// times, and from the database the queue's length and the runs by state.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "storage.h"

enum { VerifyBucketCount = 9 };

// Counters kept since the server started.
struct Metrics {
    std::mutex lock;
    std::map<std::pair<std::string, int>, long long> requests;  // (route, status) -> count
    long long verifyBuckets[VerifyBucketCount];                 // verifications at most each bound long
    double verifySecondsSum;
    long long verifyCount;
    std::map<std::string, long long> verdicts;  // state -> verifications that ended in it
};

// Counts one answered request under its route's pattern.
void CountRequest(Metrics* metrics, const std::string& route, int status);
// Counts one verification and how long it took.
void CountVerification(Metrics* metrics, double seconds, const std::string& state);
// The whole exposition text.
std::string MetricsText(Metrics* metrics, Storage* storage);
