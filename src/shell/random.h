// The game's random numbers: rand() as glibc computes it, on every C library, so that a seed
// plays the same game in every build; its additive feedback generator over 31 words (random_r's
// default TYPE_3). The position can be saved and restored, so a recorded game can be replayed,
// and it knows how it was reached (the seed and the numbers drawn since), so a verifier can
// tell a position the game's own seeding leads to from one made up by hand.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The generator's whole position: its 31 words and where the two taps stand.
typedef struct RandomState {
    uint32_t words[31];
    int32_t front, rear;
} RandomState;

// How the generator came to its position: the seed it was last seeded with, and how many
// numbers were drawn since. Bookkeeping only: it never changes a number the generator gives.
typedef struct RandomSeeding {
    uint32_t seed;
    uint64_t draws;
} RandomSeeding;

// Starts the sequence for a seed, as srand does (seed 0 counts as 1); the draw count starts at 0.
void GlibcSeedRandom(unsigned seed);
// The next number of the sequence, 0 to RAND_MAX (2147483647), as rand returns it.
int GlibcRandom(void);
// Copies the generator's current position (seeding it with 1 first if nothing has seeded it).
void SaveRandomState(RandomState* state);
// Puts the generator back at a saved position; false (and nothing changed) for a position no
// generator can be in (a tap out of range or the taps not three words apart). The seeding
// bookkeeping stays as it was: LoadRandomSeeding puts that back.
int LoadRandomState(const RandomState* state);
// Copies the seed and the draw count (seeding with 1 first if nothing has seeded the generator).
void SaveRandomSeeding(RandomSeeding* seeding);
// Puts back a seed and a draw count kept with a position; the position itself is untouched.
void LoadRandomSeeding(const RandomSeeding* seeding);

// The position a seed leads to, worked out in a state of the caller's, not the game's generator.
void SeedRandomState(RandomState* state, unsigned seed);
// Moves a caller's state (a position a generator can be in) on by that many numbers, as drawing
// them would.
void AdvanceRandomState(RandomState* state, uint64_t draws);

// Whether two positions are the same: the same words with the taps at the same places.
int SameRandomState(const RandomState* a, const RandomState* b);

// The seed of the daily run, the same for everyone on one UTC day: year * 10000 + month * 100 +
// day of the UTC date holding that time (seconds since 1970), e.g. 20261216.
unsigned DailySeed(long long utcSeconds);

#ifdef __cplusplus
}
#endif
