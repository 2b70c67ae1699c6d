/*
 * Turns figures into hex text and back, letting the decoder judge the bytes before they are given
 * out.
 */
#include "run_stats_wire.h"

#include "replay/run_stats.h"

static const char Digits[] = "0123456789abcdef";

std::string RunStatsHex(const std::vector<uint8_t>& bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The high half goes first: 0xa7 becomes a7.
    for (uint8_t b : bytes) hex += Digits[b >> 4], hex += Digits[b & 15];
    return hex;
}

static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string RunStatsFromHex(const std::string& hex) {
    // Refuses an odd length, or more than two digits per allowed byte, before reserving memory.
    if (hex.size() % 2 || hex.size() > 2 * (size_t)RunStatsMaxBytes) return std::string();
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = DigitValue(hex[i]), low = DigitValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::string();
        bytes += (char)(high << 4 | low);
    }
    static thread_local RunStats stats;  // a hundred kilobytes: not for the stack
    char why[128];
    // The decoded figures are dropped; only the verdict matters.
    return DecodeRunStats((const uint8_t*)bytes.data(), bytes.size(), &stats, why, sizeof why) ? bytes : std::string();
}
