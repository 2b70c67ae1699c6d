// The storage on both back ends: claiming names, storing runs once, the queue's claims and
// leases, and the boards' one row per player.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "players.h"
#include "records_test_support.h"
#include "storage.h"

class StorageTest : public StorageTestBase {
protected:
    // Stores a run for a name (claiming it when new); the run's number, or 0.
    long long Add(const std::string& name, const std::string& file, long long acceptedMs = 1797120000000LL,
                  const std::string& daily = "") {
        PlayerRecord player = {};
        FindPlayer(storage, PlayerNameKey(name), &player);
        NewRun run = {player.id, name, PlayerNameKey(name), "hash", Sha256Hex(file.data(), file.size()), file, 100,
                      acceptedMs, "2026-12-13", "2026-12", daily};
        long long runId = 0;
        std::string why;
        return AddRun(storage, run, &runId, &why) == AddStored ? runId : 0;
    }

    // Claims the next run and records a verdict for it; the run's number, or 0.
    long long Verify(int timeMs, const std::string& state = "valid", int outcome = 1) {
        RunClaim claim;
        if (ClaimRun(storage, 1000, 60000, "t", &claim) != 1) return 0;
        std::string why;
        RunVerdict verdict = {state, state + ": test", outcome, timeMs, 100, 5, false, ""};
        return FinishRun(storage, claim, verdict, &why) == 1 ? claim.runId : 0;
    }

    std::vector<BoardRow> Board(const std::string& board = "all", const std::string& period = "all") {
        std::vector<BoardRow> rows;
        EXPECT_TRUE(ReadBoard(storage, board, period, 0, 100, &rows));
        return rows;
    }
};

TEST_P(StorageTest, ANameIsClaimedOnceWhateverItsCase) {
    ASSERT_NE(Add("Ada", "file 1"), 0);
    NewRun again = {0, "ADA", "ada", "hash", Sha256Hex("file 2", 6), "file 2", 100, 0, "d", "m", ""};
    long long runId = 0;
    std::string why;
    EXPECT_EQ(AddRun(storage, again, &runId, &why), AddNameTaken);
    RunRecord run;
    EXPECT_EQ(FindRunBySha(storage, again.sha256, &run), 0);  // nothing of it was stored
    PlayerRecord player;
    ASSERT_EQ(FindPlayer(storage, "ada", &player), 1);
    EXPECT_EQ(player.name, "Ada");
}

TEST_P(StorageTest, AFileIsStoredOnceAndReadBackWhole) {
    std::string file("\0\1binary\xff", 9);
    long long runId = Add("ada", file);
    ASSERT_NE(runId, 0);
    EXPECT_EQ(Add("bob", file), 0);  // the same bytes are the same run
    RunRecord run;
    ASSERT_EQ(FindRunBySha(storage, Sha256Hex(file.data(), file.size()), &run), 1);
    EXPECT_EQ(run.id, runId);
    EXPECT_EQ(run.state, "queued");
    EXPECT_EQ(run.name, "ada");
    std::string bytes;
    ASSERT_EQ(ReadReplay(storage, runId, &bytes), 1);
    EXPECT_EQ(bytes, file);
    EXPECT_EQ(ReadReplay(storage, runId + 100, &bytes), 0);
    EXPECT_EQ(CountQueued(storage), 1);
}

TEST_P(StorageTest, ARunStaysWhenTheDatabaseIsOpenedAgain) {
    long long runId = Add("ada", "file");
    CloseStorage(storage);
    storage = nullptr;
    std::string why;
    ASSERT_TRUE(OpenStorage(url, 2, true, &storage, &why)) << why;  // migrations already taken are not taken again
    RunRecord run;
    ASSERT_EQ(FindRun(storage, runId, &run), 1);
    EXPECT_EQ(run.state, "queued");
}

TEST_P(StorageTest, ClaimsTakeTheOldestAndHoldUntilTheirLeaseEnds) {
    long long first = Add("ada", "one"), second = Add("ada", "two");
    RunClaim a, b, c;
    ASSERT_EQ(ClaimRun(storage, 1000, 5000, "a", &a), 1);
    EXPECT_EQ(a.runId, first);
    EXPECT_EQ(a.bytes, "one");
    ASSERT_EQ(ClaimRun(storage, 1000, 5000, "b", &b), 1);
    EXPECT_EQ(b.runId, second);
    EXPECT_EQ(ClaimRun(storage, 5999, 5000, "c", &c), 0);  // both still held
    ASSERT_EQ(ClaimRun(storage, 6001, 5000, "c", &c), 1);  // a's lease ran out
    EXPECT_EQ(c.runId, first);
    std::string why;
    RunVerdict verdict = {"valid", "valid: test", 1, 300000, 1000, 5, false, ""};
    EXPECT_EQ(FinishRun(storage, a, verdict, &why), 0);  // a lost its claim: its verdict is not recorded
    EXPECT_EQ(FinishRun(storage, c, verdict, &why), 1);
    EXPECT_EQ(FinishRun(storage, c, verdict, &why), 0);  // and never twice
    RunRecord run;
    ASSERT_EQ(FindRun(storage, first, &run), 1);
    EXPECT_EQ(run.state, "valid");
    EXPECT_EQ(run.verifications, 1);
    EXPECT_EQ(run.timeMs, 300000);
    EXPECT_EQ(Board().size(), 1u);
}

TEST_P(StorageTest, ARenewedClaimOutlivesItsFirstLeaseAndALostOneCannotBeRenewed) {
    long long first = Add("ada", "one");
    RunClaim a, b;
    ASSERT_EQ(ClaimRun(storage, 1000, 5000, "a", &a), 1);
    EXPECT_EQ(RenewClaim(storage, a, 4000, 5000), 1);   // now held until 9000
    EXPECT_EQ(ClaimRun(storage, 8999, 5000, "b", &b), 0);  // past the first lease, still held
    EXPECT_EQ(RenewClaim(storage, a, 8000, 5000), 1);
    EXPECT_EQ(ClaimRun(storage, 12999, 5000, "b", &b), 0);
    ASSERT_EQ(ClaimRun(storage, 13001, 5000, "b", &b), 1);  // a stopped renewing: its lease ran out
    EXPECT_EQ(b.runId, first);
    EXPECT_EQ(RenewClaim(storage, a, 13002, 5000), 0);  // a learns it lost the claim
    EXPECT_EQ(RenewClaim(storage, b, 13002, 5000), 1);
    std::string why;
    RunVerdict verdict = {"valid", "valid: test", 1, 300000, 1000, 5, false, ""};
    ASSERT_EQ(FinishRun(storage, b, verdict, &why), 1);
    EXPECT_EQ(RenewClaim(storage, b, 13003, 5000), 0);  // a verified run holds no claim to renew
    RunRecord run;
    ASSERT_EQ(FindRun(storage, first, &run), 1);
    EXPECT_EQ(run.state, "valid");
    EXPECT_EQ(run.verifications, 1);
}

TEST_P(StorageTest, ABoardHoldsEachPlayersBestAndEqualTimesInTheOrderRun) {
    Add("ada", "a1"), Verify(300000);
    Add("bob", "b1"), Verify(290000);
    Add("ada", "a2"), Verify(310000);  // worse: ada keeps her first
    Add("cy", "c1"), Verify(290000);   // equal to bob's, but later
    Add("dee", "d1"), Verify(100000, "valid", 2);   // lost: not ranked
    Add("eve", "e1"), Verify(100000, "invalid", 0);  // invalid: not ranked
    std::vector<BoardRow> rows = Board();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "bob");
    EXPECT_EQ(rows[1].name, "cy");
    EXPECT_EQ(rows[2].name, "ada");
    EXPECT_EQ(rows[2].timeMs, 300000);
    EXPECT_EQ(rows[2].rank, 3);
    long long better = (Add("ada", "a3"), Verify(200000));  // better: replaces her row
    rows = Board();
    EXPECT_EQ(rows[0].name, "ada");
    EXPECT_EQ(rows[0].runId, better);
    EXPECT_EQ(rows.size(), 3u);
}

TEST_P(StorageTest, RanksAndPagesCountFromTheBest) {
    const char* names[] = {"p1", "p2", "p3", "p4", "p5"};
    for (int i = 0; i < 5; i++) Add(names[i], names[i]), Verify(100000 + 1000 * i);
    std::vector<BoardRow> page;
    ASSERT_TRUE(ReadBoard(storage, "all", "all", 2, 2, &page));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].rank, 3);
    EXPECT_EQ(page[0].name, "p3");
    PlayerRecord p4;
    ASSERT_EQ(FindPlayer(storage, "p4", &p4), 1);
    long long rank = 0;
    ASSERT_EQ(PlayerRank(storage, "all", "all", p4.id, &rank), 1);
    EXPECT_EQ(rank, 4);
    EXPECT_EQ(PlayerRank(storage, "month", "2026-11", p4.id, &rank), 0);
    RunRecord run;
    ASSERT_EQ(FindRun(storage, page[0].runId, &run), 1);
    ASSERT_EQ(RunRank(storage, run, &rank), 1);
    EXPECT_EQ(rank, 3);
}

TEST_P(StorageTest, AWonRunGoesOnItsMonthDayAndDailyBoards) {
    Add("ada", "a1", 1797120000000LL, "2026-12-12"), Verify(300000);
    Add("bob", "b1"), Verify(200000);
    EXPECT_EQ(Board("month", "2026-12").size(), 2u);
    EXPECT_EQ(Board("day", "2026-12-13").size(), 2u);
    std::vector<BoardRow> daily = Board("daily", "2026-12-12");
    ASSERT_EQ(daily.size(), 1u);
    EXPECT_EQ(daily[0].name, "ada");
    EXPECT_TRUE(Board("daily", "2026-12-13").empty());
    EXPECT_TRUE(Board("day", "2026-12-12").empty());
}

TEST_P(StorageTest, PlacesFollowEveryBetterRunInAnyOrder) {
    // Players improve, worsen and tie in a scrambled order; the board must be what sorting the
    // players' bests gives, numbered 1, 2, 3... without gaps.
    const char* names[] = {"ann", "ben", "cat", "dan", "eva", "fox"};
    std::map<std::string, std::pair<int, long long>> best;  // name -> (time, run)
    unsigned state = 12345;
    for (int i = 0; i < 40; i++) {
        state = state * 1103515245u + 12345u;
        std::string name = names[(state >> 8) % 6];
        int timeMs = 100000 + (int)((state >> 16) % 8) * 1000;  // few values: many ties
        long long runId = (Add(name, "file " + std::to_string(i)), Verify(timeMs));
        ASSERT_NE(runId, 0);
        auto known = best.find(name);
        if (known == best.end() || timeMs < known->second.first) best[name] = {timeMs, runId};
    }
    std::vector<std::pair<std::pair<int, long long>, std::string>> expected;
    for (const auto& entry : best) expected.push_back({entry.second, entry.first});
    std::sort(expected.begin(), expected.end());
    std::vector<BoardRow> rows = Board();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rows[i].rank, (long long)i + 1);
        EXPECT_EQ(rows[i].name, expected[i].second) << i;
        EXPECT_EQ(rows[i].runId, expected[i].first.second) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
