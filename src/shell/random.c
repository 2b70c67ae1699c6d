#include "shell/random.h"

#include <string.h>

enum { StateWords = 31, FrontOffset = 3, DiscardedAfterSeeding = 10 * StateWords };

static uint32_t State[StateWords];
static int Front = FrontOffset, Rear = 0;
static int Seeded;

int GlibcRandom(void)
{
    if (!Seeded) GlibcSeedRandom(1);
    State[Front] += State[Rear];
    int result = (int)(State[Front] >> 1);
    Front = (Front + 1) % StateWords;
    Rear = (Rear + 1) % StateWords;
    return result;
}

// Fills the state with a Lehmer generator (16807 mod 2^31 - 1, in Schrage's form, on the
// seed taken as a signed word), then stirs it by discarding the first 310 numbers.
void GlibcSeedRandom(unsigned seed)
{
    int64_t word = (int32_t)(seed == 0 ? 1 : seed);
    State[0] = (uint32_t)word;
    for (int i = 1; i < StateWords; i++) {
        int64_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        State[i] = (uint32_t)word;
    }
    Front = FrontOffset;
    Rear = 0;
    Seeded = 1;
    for (int i = 0; i < DiscardedAfterSeeding; i++) GlibcRandom();
}

void SaveRandomState(RandomState* state)
{
    if (!Seeded) GlibcSeedRandom(1);
    memcpy(state->words, State, sizeof State);
    state->front = Front;
    state->rear = Rear;
}

int LoadRandomState(const RandomState* state)
{
    int front = state->front, rear = state->rear;
    if (front < 0 || front >= StateWords || rear < 0 || rear >= StateWords) return 0;
    if ((rear + FrontOffset) % StateWords != front) return 0;
    memcpy(State, state->words, sizeof State);
    Front = front;
    Rear = rear;
    Seeded = 1;
    return 1;
}

// Every C library has a generator of its own (the browser's and Windows' give other numbers for
// the same seed); the game's calls take glibc's sequence from here in every build.
void srand(unsigned seed)
{
    GlibcSeedRandom(seed);
}

int rand(void)
{
    return GlibcRandom();
}
