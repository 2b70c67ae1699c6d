// The boards and their periods: all time, the UTC month, the UTC day, and the daily run's day;
// and the bot's runs, all time, on a board of their own.
#pragma once
#include <string>

enum BoardKind { BoardAll, BoardMonth, BoardDay, BoardDaily, BoardBots, BoardKindCount };

// "all", "month", "day", "daily", "bots".
const char* BoardName(int board);
// The board a name in a URL means; -1 for none.
int FindBoard(const std::string& name);
// The period of a board holding a moment (milliseconds since 1970, UTC): "all", "2026-12",
// "2026-12-16".
std::string BoardPeriod(int board, long long utcMs);
// Whether a period text is one the board can have (so that a URL's text is never stored or shown raw).
bool ValidBoardPeriod(int board, const std::string& period);
// The day whose daily board a run seeded with `seed` and accepted at `acceptedMs` goes on:
// its own day, or the day before within the hour's grace after it ended; empty for none.
std::string DailyDayFor(unsigned seed, long long acceptedMs);
// The current time in milliseconds since 1970.
long long UtcNowMs();
