/*
 * Names the boards and works out which period of a board a moment in UTC milliseconds falls in. A
 * daily run's day comes from its seed and the time it was accepted.
 */
#include "boards.h"

#include <cstdio>
#include <ctime>

#include "shell/random.h"

// Indexed by board number, so the order must follow the board constants.
static const char* const BoardNames[BoardKindCount] = {"all", "month", "day", "daily", "bots"};
static const long long DailyGraceMs = 3600 * 1000LL;

const char* BoardName(int board) { return board >= 0 && board < BoardKindCount ? BoardNames[board] : ""; }

int FindBoard(const std::string& name) {
    for (int board = 0; board < BoardKindCount; board++)
        if (name == BoardNames[board]) return board;
    return -1;
}

static struct tm UtcFields(long long utcMs) {
    time_t seconds = (time_t)(utcMs / 1000);
    struct tm fields;
    gmtime_r(&seconds, &fields);
    return fields;
}

std::string BoardPeriod(int board, long long utcMs) {
    if (board == BoardAll || board == BoardBots) return "all";
    struct tm t = UtcFields(utcMs);
    char text[40];
    if (board == BoardMonth) snprintf(text, sizeof text, "%04d-%02d", t.tm_year + 1900, t.tm_mon + 1);
    else snprintf(text, sizeof text, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

bool ValidBoardPeriod(int board, const std::string& period) {
    if (board == BoardAll || board == BoardBots) return period == "all";
    // A 'd' stands for a digit and the rest must be hyphens: "2024-05" fits a month, "2024-5"
    // fails on its length.
    const char* shape = board == BoardMonth ? "dddd-dd" : "dddd-dd-dd";
    if (period.size() != std::string(shape).size()) return false;
    for (size_t i = 0; i < period.size(); i++) {
        bool digit = period[i] >= '0' && period[i] <= '9';
        if (shape[i] == 'd' ? !digit : period[i] != '-') return false;
    }
    return true;
}

std::string DailyDayFor(unsigned seed, long long acceptedMs) {
    if (seed == DailySeed(acceptedMs / 1000)) return BoardPeriod(BoardDaily, acceptedMs);
    // A run of yesterday's daily accepted at 00:30 UTC is looked up again as of 23:30 and counts
    // for yesterday; at 01:30 the hour's grace is over and the result is empty.
    long long withinGrace = acceptedMs - DailyGraceMs;
    if (seed == DailySeed(withinGrace / 1000)) return BoardPeriod(BoardDaily, withinGrace);
    return std::string();
}

long long UtcNowMs() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
