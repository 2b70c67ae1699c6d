// Rate limits: a bucket of tokens per address or name, refilled at a steady rate.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

// One key's bucket.
struct RateBucket {
    double tokens;
    double updatedSeconds;
};

// The buckets of one limit (say, submissions per address).
struct RateLimiter {
    double perSecond;  // refill rate
    double burst;      // a full bucket
    std::mutex lock;
    std::unordered_map<std::string, RateBucket> buckets;
};

// Sets a limit of `perMinute` requests a minute with bursts of `burst`.
void SetRateLimit(RateLimiter* limiter, double perMinute, double burst);
// Takes a token for the key: 0 when granted, else the whole seconds to wait (for Retry-After).
int TakeRateToken(RateLimiter* limiter, const std::string& key, double nowSeconds);
// Seconds on a steady clock, for the limiters.
double SteadySeconds();
