/*
 * Keeps token buckets that refill without a timer: each request credits its key's bucket for the
 * time since its last use, then tries to take one token. The map and its buckets change under the
 * limiter's lock.
 */
#include "rate_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ctime>

// Beyond this many keys the full buckets are dropped: a full bucket is what a new key gets anyway.
static const size_t MaxKeptBuckets = 100000;

void SetRateLimit(RateLimiter* limiter, double perMinute, double burst) {
    limiter->perSecond = perMinute / 60.0;
    // A bucket that could not hold one whole token would refuse every request.
    limiter->burst = burst < 1 ? 1 : burst;
}

static void DropFullBuckets(RateLimiter* limiter, double nowSeconds) {
    for (auto at = limiter->buckets.begin(); at != limiter->buckets.end();) {
        double refilled = at->second.tokens + (nowSeconds - at->second.updatedSeconds) * limiter->perSecond;
        // erase returns the next entry, which keeps the loop valid while entries go.
        at = refilled >= limiter->burst ? limiter->buckets.erase(at) : std::next(at);
    }
}

int TakeRateToken(RateLimiter* limiter, const std::string& key, double nowSeconds) {
    std::lock_guard<std::mutex> hold(limiter->lock);
    if (limiter->buckets.size() >= MaxKeptBuckets) DropFullBuckets(limiter, nowSeconds);
    auto found = limiter->buckets.find(key);
    if (found == limiter->buckets.end())
        found = limiter->buckets.emplace(key, RateBucket{limiter->burst, nowSeconds}).first;
    RateBucket& bucket = found->second;
    bucket.tokens = std::min(limiter->burst, bucket.tokens + (nowSeconds - bucket.updatedSeconds) * limiter->perSecond);
    bucket.updatedSeconds = nowSeconds;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // At 6 a minute (0.1 a second) with 0.25 tokens left, 0.75 / 0.1 = 7.5 is rounded up to 8
    // seconds.
    return (int)std::ceil((1 - bucket.tokens) / limiter->perSecond);
}

double SteadySeconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}
