// What a best-time saver killed at any moment must leave behind, on every platform.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/run_timer.h"
#include "test_support.h"

// Polls besttime.dat until it no longer holds `start`, that is until the saver started beside
// the test has written once; false when it has not after two minutes of polls (a saver that
// cannot start or cannot write).
inline bool WaitForFirstSave(int start) {
    const std::string untouched = std::to_string(start) + "\n";
    for (int polls = 0; polls < 12000; polls++) {
        std::string record = ReadFileBytes("besttime.dat");
        if (!record.empty() && record != untouched) return true;
        SDL_Delay(10);
    }
    return false;
}

// besttime.dat after kill number `kill`: one whole decimal record, never worse than *previous,
// and the one the game reads back; *previous becomes it.
inline void ExpectWholeRecordAfterKill(int kill, int* previous) {
    std::string record = ReadFileBytes("besttime.dat");
    ASSERT_TRUE(record.size() >= 2 && record.back() == '\n') << "kill " << kill << ": \"" << record << "\"";
    ASSERT_EQ(record.find_first_not_of("0123456789"), record.size() - 1) << "kill " << kill << ": " << record;
    long long saved = atoll(record.c_str());
    ASSERT_LE(saved, *previous) << "kill " << kill << ": the record never goes back";
    ASSERT_GT(saved, 0);
    *previous = (int)saved;
    LoadBestTime();
    ASSERT_EQ(BestTimeMs, *previous);
}

// After the kills: a record was written, and nothing is left but it and the saver's own
// temporary files.
inline void ExpectOnlyRecordsLeft(int previous, int start) {
    EXPECT_LT(previous, start) << "the saver never got a record written";
    for (const std::string& name : FolderNames()) {
        EXPECT_TRUE(name == "besttime.dat" || name.rfind("besttime.dat.", 0) == 0) << name;
    }
}
