#include "shell/random.h"

#include <string.h>

enum { StateWords = 31, FrontOffset = 3, DiscardedAfterSeeding = 10 * StateWords };

static RandomState Current = {{0}, FrontOffset, 0};
static RandomSeeding Seeding = {1, 0};
static int Seeded;

// One number from a state: the front word takes in the rear one, and both taps move on.
static int Draw(RandomState* s)
{
    uint32_t* word = &s->words[s->front];
    *word += s->words[s->rear];
    s->front = (s->front + 1) % StateWords;
    s->rear = (s->rear + 1) % StateWords;
    return (int)(*word >> 1);
}

int GlibcRandom(void)
{
    if (!Seeded) GlibcSeedRandom(1);
    Seeding.draws++;
    return Draw(&Current);
}

// Fills the state with a Lehmer generator (16807 mod 2^31 - 1, in Schrage's form, on the
// seed taken as a signed word), then stirs it by discarding the first 310 numbers.
void SeedRandomState(RandomState* state, unsigned seed)
{
    int64_t word = (int32_t)(seed == 0 ? 1 : seed);
    state->words[0] = (uint32_t)word;
    for (int i = 1; i < StateWords; i++) {
        int64_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        state->words[i] = (uint32_t)word;
    }
    state->front = FrontOffset;
    state->rear = 0;
    for (int i = 0; i < DiscardedAfterSeeding; i++) Draw(state);
}

// The stirring after seeding is part of the seeding: the count starts after it.
void GlibcSeedRandom(unsigned seed)
{
    SeedRandomState(&Current, seed);
    Seeding.seed = seed;
    Seeding.draws = 0;
    Seeded = 1;
}

// A verifier walks every number a recorded run's start has drawn since seeding (hundreds of
// thousands in a long session): without the division of Draw that costs a nanosecond or two each.
void AdvanceRandomState(RandomState* state, uint64_t draws)
{
    uint32_t* words = state->words;
    int front = state->front, rear = state->rear;
    for (; draws > 0; draws--) {
        words[front] += words[rear];
        front = front == StateWords - 1 ? 0 : front + 1;
        rear = rear == StateWords - 1 ? 0 : rear + 1;
    }
    state->front = front;
    state->rear = rear;
}

int SameRandomState(const RandomState* a, const RandomState* b)
{
    return memcmp(a->words, b->words, sizeof a->words) == 0 && a->front == b->front && a->rear == b->rear;
}

void SaveRandomState(RandomState* state)
{
    if (!Seeded) GlibcSeedRandom(1);
    *state = Current;
}

int LoadRandomState(const RandomState* state)
{
    int front = state->front, rear = state->rear;
    if (front < 0 || front >= StateWords || rear < 0 || rear >= StateWords) return 0;
    if ((rear + FrontOffset) % StateWords != front) return 0;
    Current = *state;
    Seeded = 1;
    return 1;
}

void SaveRandomSeeding(RandomSeeding* seeding)
{
    if (!Seeded) GlibcSeedRandom(1);
    *seeding = Seeding;
}

void LoadRandomSeeding(const RandomSeeding* seeding)
{
    Seeding = *seeding;
}

// Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar, in eras of 400
// years), with floor division so that times before 1970 fall on the right day too.
unsigned DailySeed(long long utcSeconds)
{
    long long days = utcSeconds / 86400 - (utcSeconds % 86400 < 0);
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    long long day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    long long year = yearOfEra + era * 400 + (month <= 2);
    return (unsigned)(year * 10000 + month * 100 + day);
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
