// A run's figures on their way from the verifier process to the server: lower-case hex in the
// verifier's JSON line, read back and checked before anything keeps them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The figures' bytes as hex text.
std::string RunStatsHex(const std::vector<uint8_t>& bytes);
// The bytes the hex holds when they read as a run's figures; empty for anything else.
std::string RunStatsFromHex(const std::string& hex);
