/*
 * Keeps running counts of answered requests and finished verifications, and prints them with
 * figures read from the database as one Prometheus text. The two Count functions add to the shared
 * Metrics and CounterText reads it, all three under its mutex. MetricsText joins the build line,
 * those counters and the database's figures. The mutex is let go when CounterText returns, so a
 * slow database query does not hold up a request being counted.
 */
#include "metrics.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "replay/recorder.h"

// Upper bounds in seconds, rising, matched to verifyBuckets by index. A shorter or longer list has
// to change VerifyBucketCount too: bounds left out would read as 0.
static const double VerifyBounds[VerifyBucketCount] = {0.25, 0.5, 1, 2, 5, 10, 30, 60, 120};

void CountRequest(Metrics* metrics, const std::string& route, int status) {
    std::lock_guard<std::mutex> hold(metrics->lock);
    metrics->requests[{route, status}]++;
}

void CountVerification(Metrics* metrics, double seconds, const std::string& state) {
    std::lock_guard<std::mutex> hold(metrics->lock);
    // Buckets are cumulative, as Prometheus histograms need: 3 seconds adds to the buckets for 5,
    // 10, 30, 60 and 120. A time of 150 seconds adds to none of them and is seen in the sum and in
    // verifyCount, which CounterText prints as +Inf.
    for (int i = 0; i < VerifyBucketCount; i++)
        if (seconds <= VerifyBounds[i]) metrics->verifyBuckets[i]++;
    metrics->verifySecondsSum += seconds;
    metrics->verifyCount++;
    metrics->verdicts[state]++;
}

static std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
static std::string Line(const char* format, ...) {
    // A line has to fit in 511 characters: vsnprintf cuts the rest, the closing newline with it.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

static std::string CounterText(Metrics* metrics) {
    // Held for the whole text so that buckets, sum and count describe the same moment.
    std::lock_guard<std::mutex> hold(metrics->lock);
    std::string text = "# HELP quorb_records_requests_total HTTP requests answered, by route and status.\n"
                       "# TYPE quorb_records_requests_total counter\n";
    for (const auto& entry : metrics->requests)
        text += Line("quorb_records_requests_total{route=\"%s\",status=\"%d\"} %lld\n", entry.first.first.c_str(),
                     entry.first.second, entry.second);
    text += "# HELP quorb_records_verify_seconds Wall-clock time of each verification.\n"
            "# TYPE quorb_records_verify_seconds histogram\n";
    for (int i = 0; i < VerifyBucketCount; i++)
        text += Line("quorb_records_verify_seconds_bucket{le=\"%g\"} %lld\n", VerifyBounds[i], metrics->verifyBuckets[i]);
    text += Line("quorb_records_verify_seconds_bucket{le=\"+Inf\"} %lld\n", metrics->verifyCount);
    text += Line("quorb_records_verify_seconds_sum %.3f\n", metrics->verifySecondsSum);
    text += Line("quorb_records_verify_seconds_count %lld\n", metrics->verifyCount);
    text += "# HELP quorb_records_verifications_total Verifications finished by this server, by verdict.\n"
            "# TYPE quorb_records_verifications_total counter\n";
    for (const auto& entry : metrics->verdicts)
        text += Line("quorb_records_verifications_total{state=\"%s\"} %lld\n", entry.first.c_str(), entry.second);
    return text;
}

// The count a list of (name, count) gives a name, 0 when it is not there.
static long long CountOf(const std::vector<std::pair<std::string, long long>>& counts, const char* name) {
    for (const auto& entry : counts)
        if (entry.first == name) return entry.second;
    return 0;
}

static std::string DatabaseText(Storage* storage) {
    std::vector<std::pair<std::string, long long>> states;
    long long queued = CountQueued(storage);
    std::string text = "# HELP quorb_records_database_up Whether the database answered.\n"
                       "# TYPE quorb_records_database_up gauge\n";
    // A negative queue length means the query failed, and the second query is then skipped.
    bool up = queued >= 0 && CountStates(storage, &states);
    text += Line("quorb_records_database_up %d\n", up ? 1 : 0);
    // With the database down the text ends at database_up 0, so the counters kept in memory are
    // still served.
    if (!up) return text;
    text += "# HELP quorb_records_queued_runs Runs waiting for a verifier.\n"
            "# TYPE quorb_records_queued_runs gauge\n";
    text += Line("quorb_records_queued_runs %lld\n", queued);
    text += "# HELP quorb_records_stored_runs Runs stored, by state.\n# TYPE quorb_records_stored_runs gauge\n";
    // Walks a fixed list rather than the query's rows, so a state without runs is printed as 0
    // instead of vanishing from the graphs.
    for (const char* state : {"queued", "verifying", "valid", "invalid", "unreadable"})
        text += Line("quorb_records_stored_runs{state=\"%s\"} %lld\n", state, CountOf(states, state));
    std::vector<std::pair<std::string, long long>> standings;
    if (!CountStandings(storage, &standings)) return text;
    text += "# HELP quorb_records_runs_standing Valid won runs, by standing (held ones wait for a moderator).\n"
            "# TYPE quorb_records_runs_standing gauge\n";
    for (const char* standing : {"ranked", "held", "bot", "rejected", "hidden"})
        text += Line("quorb_records_runs_standing{standing=\"%s\"} %lld\n", standing, CountOf(standings, standing));
    return text;
}

// Which build answers, as Prometheus' _info gauges carry it.
static std::string BuildText() {
    return "# HELP quorb_records_build_info The server's version.\n# TYPE quorb_records_build_info gauge\n" +
           Line("quorb_records_build_info{version=\"%s\"} 1\n", GameVersion);
}

std::string MetricsText(Metrics* metrics, Storage* storage) {
    return BuildText() + CounterText(metrics) + DatabaseText(storage);
}
