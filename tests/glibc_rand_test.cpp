// The game's rand() must give exactly glibc's sequence for every seed, whatever C library the
// build has, and a saved position must carry on exactly where it was taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "shell/random.h"

#ifdef __GLIBC__
// glibc's own generator with a state of its own: the game's rand() replaces the library's.
struct HostRandom {
    random_data data;
    char words[128];
    explicit HostRandom(unsigned seed) {
        memset(&data, 0, sizeof data);
        initstate_r(seed, words, sizeof words, &data);
    }
    int Next() {
        int32_t value;
        random_r(&data, &value);
        return value;
    }
};

// Seeds at the edges of the seeding arithmetic (0 taken as 1, the signed wrap at 2^31, the
// largest) and ordinary ones, each followed over a long run.
TEST(GlibcRand, MatchesTheHostSequenceForManySeeds) {
    const unsigned seeds[] = {0u, 1u, 2u, 42u, 127773u, 127774u, 1765000000u, 2147483646u, 2147483647u,
                              2147483648u, 3000000000u, 4294967295u};
    for (unsigned seed : seeds) {
        HostRandom host(seed);
        srand(seed);
        for (int i = 0; i < 200000; i++) {
            int expected = host.Next();
            ASSERT_EQ(rand(), expected) << "seed " << seed << ", number " << i;
        }
    }
}

TEST(GlibcRand, MatchesTheHostSequenceForSuccessiveSeeds) {
    for (unsigned seed = 1; seed <= 2000; seed++) {
        HostRandom host(seed * 2654435761u);
        GlibcSeedRandom(seed * 2654435761u);
        for (int i = 0; i < 100; i++) ASSERT_EQ(GlibcRandom(), host.Next()) << "seed " << seed * 2654435761u;
    }
}

TEST(GlibcRand, UnseededStartsAsSeedOne) {
    HostRandom host(1);
    for (int i = 0; i < 100; i++) ASSERT_EQ(rand(), host.Next()) << "number " << i;
}
#endif

TEST(GlibcRand, ReseedingRestartsTheSequence) {
    GlibcSeedRandom(7);
    int first = GlibcRandom();
    for (int i = 0; i < 1000; i++) GlibcRandom();
    GlibcSeedRandom(7);
    EXPECT_EQ(GlibcRandom(), first);
}

// Positions taken at every tap offset carry on with the very numbers that followed them.
TEST(GlibcRand, ASavedPositionCarriesOnExactly) {
    srand(12345);
    for (int taken = 0; taken < 40; taken++) {
        RandomState saved;
        SaveRandomState(&saved);
        int expected[50];
        for (int& n : expected) n = rand();
        srand(999);
        ASSERT_TRUE(LoadRandomState(&saved));
        for (int i = 0; i < 50; i++) ASSERT_EQ(rand(), expected[i]) << "taken after " << taken;
    }
}

TEST(GlibcRand, ImpossiblePositionsAreRefused) {
    srand(5);
    RandomState good;
    SaveRandomState(&good);
    int next = rand();
    struct Case { int front, rear; } cases[] = {{-1, 0}, {31, 0}, {3, -1}, {3, 31}, {4, 0}, {0, 0}, {2147483647, 2147483644}};
    for (const Case& c : cases) {
        RandomState bad = good;
        bad.front = c.front;
        bad.rear = c.rear;
        srand(5);
        EXPECT_FALSE(LoadRandomState(&bad)) << c.front << "," << c.rear;
        EXPECT_EQ(rand(), next) << "a refused position changed the generator";
    }
}

// ---- How the position was reached: the seed and the draws since

static RandomSeeding Seeding() {
    RandomSeeding seeding;
    SaveRandomSeeding(&seeding);
    return seeding;
}

TEST(RandomSeeding, CountsTheDrawsSinceTheLastSeeding) {
    EXPECT_EQ(Seeding().seed, 1u);  // nothing seeded yet: seed 1, as rand() would start
    EXPECT_EQ(Seeding().draws, 0u);
    srand(20261216);
    EXPECT_EQ(Seeding().seed, 20261216u);
    EXPECT_EQ(Seeding().draws, 0u);  // the stirring after seeding is the seeding's own
    for (int i = 0; i < 1234; i++) rand();
    EXPECT_EQ(Seeding().draws, 1234u);
    GlibcSeedRandom(0);  // kept as given, though it starts as seed 1 does
    EXPECT_EQ(Seeding().seed, 0u);
    EXPECT_EQ(Seeding().draws, 0u);
}

// Saving and loading the position leaves the count alone; the count, put back, changes no number.
TEST(RandomSeeding, SavingAndRestoringThePositionLeavesTheCount) {
    srand(77);
    for (int i = 0; i < 500; i++) rand();
    RandomState position;
    SaveRandomState(&position);
    RandomSeeding kept = Seeding();
    EXPECT_EQ(kept.draws, 500u);
    int expected[20];
    for (int& n : expected) n = rand();
    ASSERT_TRUE(LoadRandomState(&position));
    EXPECT_EQ(Seeding().draws, 520u) << "loading a position changed the count";
    RandomSeeding other = {123456789u, 1ull << 40};
    LoadRandomSeeding(&other);
    EXPECT_EQ(Seeding().seed, other.seed);
    EXPECT_EQ(Seeding().draws, other.draws);
    for (int i = 0; i < 20; i++) ASSERT_EQ(rand(), expected[i]) << "the count changed number " << i;
    EXPECT_EQ(Seeding().draws, other.draws + 20);
    LoadRandomSeeding(&kept);
    EXPECT_EQ(Seeding().draws, 500u);
}

// A position worked out apart from the game's generator (as verification does) is where seeding
// it and drawing that many numbers one by one leads, at every place of the taps and past it.
TEST(RandomSeeding, AStateAdvancedAtOnceIsWhereDrawingLeads) {
    const unsigned seeds[] = {0u, 1u, 20261216u, 4294967295u};
    const uint64_t counts[] = {0, 1, 2, 27, 28, 30, 31, 32, 61, 62, 100, 9502, 100003};
    for (unsigned seed : seeds) {
        for (uint64_t count : counts) {
            GlibcSeedRandom(seed);
            for (uint64_t i = 0; i < count; i++) GlibcRandom();
            RandomState drawn, advanced;
            SaveRandomState(&drawn);
            SeedRandomState(&advanced, seed);
            AdvanceRandomState(&advanced, count);
            EXPECT_TRUE(SameRandomState(&advanced, &drawn)) << "seed " << seed << ", " << count << " draws";
        }
    }
    RandomState a, b;
    SeedRandomState(&a, 5);
    b = a;
    AdvanceRandomState(&a, 40);
    AdvanceRandomState(&b, 17);
    AdvanceRandomState(&b, 23);
    EXPECT_TRUE(SameRandomState(&a, &b)) << "advancing in two steps from a tap in the middle";
}
