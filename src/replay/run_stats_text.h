// A run's figures told for people and for programs: JSON for the board's answers and
// `quorb-replay stats --json`, and the terminal's lines with a chart of kills drawn in text.
#pragma once
#include <string>

struct RunStats;

// The figures as one JSON object: the totals, the splits, the longest stretch without a kill,
// where the player was hurt most, and a list for each figure with one entry a second.
std::string RunStatsJson(const RunStats& stats);
// The figures as lines of text, each beside its difference from `best` (null: none), and the
// kills against time as a chart of `width` columns and `height` rows.
std::string RunStatsText(const RunStats& stats, const RunStats* best, int width, int height);
// A difference as the terminal and the pages show it: "+12", "-3.4" (tenths when `tenths`).
std::string SignedFigure(long long difference, bool tenths);
