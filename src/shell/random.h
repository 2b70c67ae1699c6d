// The game's random numbers: rand() as glibc computes it, on every C library, so that a seed
// plays the same game in every build; its additive feedback generator over 31 words (random_r's
// default TYPE_3). The position can be saved and restored, so a recorded game can be replayed.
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

// Starts the sequence for a seed, as srand does (seed 0 counts as 1).
void GlibcSeedRandom(unsigned seed);
// The next number of the sequence, 0 to RAND_MAX (2147483647), as rand returns it.
int GlibcRandom(void);
// Copies the generator's current position (seeding it with 1 first if nothing has seeded it).
void SaveRandomState(RandomState* state);
// Puts the generator back at a saved position; false (and nothing changed) for a position no
// generator can be in (a tap out of range or the taps not three words apart).
int LoadRandomState(const RandomState* state);

#ifdef __cplusplus
}
#endif
