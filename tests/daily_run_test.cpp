// The daily run: its seed is the UTC date, `quorb --daily` starts the game from it and
// `quorb-autoplay --daily` plays it; without the option the game seeds from the calendar time.
// (The option itself is read in options_test.cpp.)
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "replay/playback.h"
#include "shell/frame_loop.h"
#include "shell/options.h"
#include "shell/random.h"
#include "test_support.h"

TEST(DailySeed, IsTheUtcDateOfTheTime) {
    struct Case {
        long long utcSeconds;
        unsigned seed;
    } cases[] = {
        {0, 19700101u},
        {86399, 19700101u},           // the last second of a day
        {86400, 19700102u},           // the first of the next
        {-1, 19691231u},              // before 1970: the day before, not the same day
        {1709164799, 20240228u},
        {1709164800, 20240229u},      // a leap day, from its first second
        {1709251199, 20240229u},      // to its last
        {1709251200, 20240301u},
        {1797424496, 20261216u},
        {1798761599, 20261231u},      // the year's last second
        {1798761600, 20270101u},      // and the next year's first
        {951825600, 20000229u},       // a century that is a leap year
        {4107542399, 21000228u},      // and one that is not
        {4107542400, 21000301u},
        {2147483648LL, 20380119u},    // past the 32-bit seconds
    };
    for (const Case& c : cases) EXPECT_EQ(DailySeed(c.utcSeconds), c.seed) << c.utcSeconds;
}

// Each day from 1970 to 2200, at its first and last second, against the C library's own calendar.
TEST(DailySeed, AgreesWithTheCLibrarysCalendarEveryDay) {
    for (long long day = 0; day < 230LL * 366; day++) {
        for (long long second : {day * 86400, day * 86400 + 86399}) {
            time_t t = (time_t)second;
            const tm* utc = gmtime(&t);
            ASSERT_NE(utc, nullptr) << second;
            unsigned expected = (unsigned)((utc->tm_year + 1900) * 10000 + (utc->tm_mon + 1) * 100 + utc->tm_mday);
            ASSERT_EQ(DailySeed(second), expected) << second;
        }
    }
}

// Started with --daily the game's one seeding is the day's seed; without it, the calendar time.
// Nothing is drawn before the first game, so that game starts from the seeding itself.
TEST(DailyStart, SeedsFromTheDateOnlyWhenAsked) {
    for (bool daily : {true, false}) {
        SCOPED_TRACE(daily ? "--daily" : "no option");
        EnterTempDir();
        Launch = LaunchOptions();
        Launch.daily = daily;
        long long before = (long long)time(nullptr);
        ASSERT_TRUE(StartTestGame());
        long long after = (long long)time(nullptr);
        RandomSeeding seeding;
        SaveRandomSeeding(&seeding);
        if (daily) {
            EXPECT_TRUE(seeding.seed == DailySeed(before) || seeding.seed == DailySeed(after)) << seeding.seed;
        } else {
            EXPECT_GE(seeding.seed, (uint32_t)before);
            EXPECT_LE(seeding.seed, (uint32_t)after);
        }
        EXPECT_EQ(seeding.draws, 0u);
        ShutDown();
    }
}

// The bot's daily game says its seed and records it; its replay verifies with the seeding check.
TEST(DailyStart, TheBotPlaysAndRecordsTheDailyRun) {
    if (!EnterTempDirWithMedia()) GTEST_SKIP() << "the media have not been generated";
    if (BuildDir().empty()) GTEST_SKIP() << "no build folder";
    long long before = (long long)time(nullptr);
    std::string output;
    ASSERT_EQ(RunBuiltTool("quorb-autoplay", "--daily --frames 30 --no-draw --progress 0 --record daily.qreplay", output),
              0) << output;
    long long after = (long long)time(nullptr);
    // Wine ends lines with CR LF: the seed is followed by either.
    auto says = [&](unsigned seed) {
        std::string::size_type at = output.find("game 1, seed " + std::to_string(seed));
        return at != std::string::npos && std::string("\r\n").find(output[at + 13 + std::to_string(seed).size()]) < 2;
    };
    EXPECT_TRUE(says(DailySeed(before)) || says(DailySeed(after))) << output;
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    ASSERT_TRUE(LoadReplayFile("daily.qreplay", &bytes, &file, line, sizeof line)) << line;
    EXPECT_TRUE(file.header.seed == DailySeed(before) || file.header.seed == DailySeed(after)) << file.header.seed;
    EXPECT_EQ(file.header.randomDraws, 0u);
    EXPECT_TRUE(CheckReplaySeeding(file, line, sizeof line)) << line;
}
