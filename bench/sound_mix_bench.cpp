// The sounds' cost on SDL_mixer's audio thread at the busiest moment the game has: a hundred
// zombies dying in every frame for a second, with shots, hits and wounds, round the player. The
// game's own thread only asks for them; what the other threads spend meanwhile is the mixing
// (of the sounds and of the music beside them). "mix_percent" is that CPU time as a share of one
// core over the second; "music_percent" the same with no sound asked for, the music alone.
#include <benchmark/benchmark.h>
#include <time.h>

#include "frame_state.h"
#include "shell/sound_hooks.h"

static double Seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The share of one core the threads other than this one used over a second of frames, each
// frame asking for deaths sounds (and a shot, a hit and a wound).
static double OtherThreadsPercent(int deaths) {
    double wall = Seconds(CLOCK_MONOTONIC), process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    double self = Seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int frame = 0; frame < 62; frame++) {
        float x = PlayerActor->x, y = PlayerActor->y;
        for (int k = 0; k < deaths; k++) SoundHooks.play(SoundDeath, true, x - 150 + 3.0f * k, y + (k % 7) * 20 - 60);
        if (deaths) {
            SoundHooks.play(SoundShot, true, x + 10, y);
            SoundHooks.play(SoundHit, true, x + 80, y);
            SoundHooks.play(SoundHurt, true, x, y);
        }
        SDL_Delay(16);
    }
    double others = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (Seconds(CLOCK_THREAD_CPUTIME_ID) - self);
    return 100 * others / (Seconds(CLOCK_MONOTONIC) - wall);
}

static void BM_MixerAtAHundredDeathsAFrame(benchmark::State& state) {
    if (!StartBenchGame()) return state.SkipWithError("no generated media: build the media first");
    if (!SoundHooks.play) return state.SkipWithError("the sounds are not installed");
    StartNewGame();
    double mix = 0, music = 0;
    for (auto _ : state) {
        music += OtherThreadsPercent(0);
        mix += OtherThreadsPercent(100);
    }
    state.counters["mix_percent"] = mix / state.iterations();
    state.counters["music_percent"] = music / state.iterations();
}
BENCHMARK(BM_MixerAtAHundredDeathsAFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
