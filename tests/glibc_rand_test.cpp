// The web build's rand() must give exactly the host C library's sequence for every seed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "../platform/web/glibc_rand.h"

// Seeds at the edges of the seeding arithmetic (0 taken as 1, the signed wrap at 2^31, the
// largest) and ordinary ones, each followed over a long run.
TEST(GlibcRand, MatchesTheHostSequenceForManySeeds) {
    const unsigned seeds[] = {0u, 1u, 2u, 42u, 127773u, 127774u, 1765000000u, 2147483646u, 2147483647u,
                              2147483648u, 3000000000u, 4294967295u};
    for (unsigned seed : seeds) {
        srand(seed);
        GlibcSeedRandom(seed);
        for (int i = 0; i < 200000; i++) {
            int expected = rand();
            ASSERT_EQ(GlibcRandom(), expected) << "seed " << seed << ", number " << i;
        }
    }
}

TEST(GlibcRand, MatchesTheHostSequenceForSuccessiveSeeds) {
    for (unsigned seed = 1; seed <= 2000; seed++) {
        srand(seed * 2654435761u);
        GlibcSeedRandom(seed * 2654435761u);
        for (int i = 0; i < 100; i++) ASSERT_EQ(GlibcRandom(), rand()) << "seed " << seed * 2654435761u;
    }
}

TEST(GlibcRand, ReseedingRestartsTheSequence) {
    GlibcSeedRandom(7);
    int first = GlibcRandom();
    for (int i = 0; i < 1000; i++) GlibcRandom();
    GlibcSeedRandom(7);
    EXPECT_EQ(GlibcRandom(), first);
}
