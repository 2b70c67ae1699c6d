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
