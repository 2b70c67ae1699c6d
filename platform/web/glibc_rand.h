// The C library's rand() as glibc computes it, so that a seed plays the same game on every
// C library: its additive feedback generator over 31 words (random_r's default TYPE_3).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Starts the sequence for a seed, as srand does (seed 0 counts as 1).
void GlibcSeedRandom(unsigned seed);
// The next number of the sequence, 0 to RAND_MAX (2147483647), as rand returns it.
int GlibcRandom(void);

#ifdef __cplusplus
}
#endif
