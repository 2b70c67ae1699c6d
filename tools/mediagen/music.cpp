#include "music.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "ogg_file.h"

static const int MusicRate = 22050;
static const int StepSamples = 2700;  // a sixteenth note, 122.5 beats a minute
static const int Bars = 16;
static const int LoopSamples = Bars * 16 * StepSamples;
static const float TwoPi = 6.2831853f;

// The mix being built: interleaved stereo, and the send to the echo (mono).
static std::vector<float> Mix, EchoSend;

// Adds a sample at position i of the loop, wrapping round, so notes that ring past the end
// sound again at the start. pan runs from -1 (left) to 1 (right).
static void Put(long i, float v, float pan) {
    long k = ((i % LoopSamples) + LoopSamples) % LoopSamples;
    Mix[2 * k] += v * cosf((pan + 1) * 0.7853982f);
    Mix[2 * k + 1] += v * sinf((pan + 1) * 0.7853982f);
}

static void Send(long i, float v) { EchoSend[((i % LoopSamples) + LoopSamples) % LoopSamples] += v; }

static float NoteHz(int midi) { return 440.0f * powf(2.0f, (midi - 69) / 12.0f); }

// A small repeatable noise source.
static float Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 8388608.0f - 1;
}

static void Kick(long at) {
    float phase = 0;
    for (int n = 0; n < MusicRate * 35 / 100; n++) {
        float t = (float)n / MusicRate;
        phase += TwoPi * (44 + 80 * expf(-t * 28)) / MusicRate;
        Put(at + n, 0.85f * sinf(phase) * expf(-t * 8), 0);
    }
}

static void Snare(long at, float gain) {
    uint32_t seed = (uint32_t)at;
    float low = 0;
    for (int n = 0; n < MusicRate / 5; n++) {
        float t = (float)n / MusicRate, x = Noise(seed);
        low += 0.3f * (x - low);
        float v = (x - low) * expf(-t * 20) * 0.55f + sinf(TwoPi * 185 * t) * expf(-t * 30) * 0.3f;
        Put(at + n, gain * v, 0.05f);
    }
}

static void Hat(long at, float gain, bool open) {
    uint32_t seed = (uint32_t)at * 7u + 1;
    float low = 0, decay = open ? 11.0f : 55.0f;
    for (int n = 0; n < MusicRate * (open ? 30 : 7) / 100; n++) {
        float t = (float)n / MusicRate, x = Noise(seed);
        low += 0.55f * (x - low);
        Put(at + n, gain * (x - low) * expf(-t * decay), 0.35f);
    }
}

// A plucked, filtered saw an octave below the chords.
static void Bass(long at, int midi, int length) {
    float hz = NoteHz(midi), phase = 0, a1 = 0, a2 = 0;
    for (int n = 0; n < length + MusicRate / 30; n++) {
        float t = (float)n / MusicRate;
        phase += hz / MusicRate;
        float saw = 2 * (phase - floorf(phase)) - 1;
        float cut = 0.03f + 0.2f * expf(-t * 14);
        a1 += cut * (saw - a1);
        a2 += cut * (a1 - a2);
        float env = fminf(1, n / 60.0f) * (0.6f + 0.4f * expf(-t * 9));
        if (n > length) env *= 1 - (float)(n - length) / (MusicRate / 30);
        Put(at + n, 0.42f * a2 * env, 0);
    }
}

// A soft chord note: two detuned saws through a gentle filter, slow to rise and fade.
static void Pad(long at, int midi, int length, float pan) {
    float hz = NoteHz(midi), p1 = 0, p2 = 0.37f, a1 = 0, a2 = 0;
    int release = MusicRate * 2 / 5;
    for (int n = 0; n < length + release; n++) {
        p1 += hz * 1.003f / MusicRate;
        p2 += hz * 0.997f / MusicRate;
        float saw = (p1 - floorf(p1)) + (p2 - floorf(p2)) - 1;
        a1 += 0.05f * (saw - a1);
        a2 += 0.05f * (a1 - a2);
        float env = fminf(1, n / (MusicRate * 0.3f));
        if (n > length) env *= 1 - (float)(n - length) / release;
        Put(at + n, 0.11f * a2 * env, pan);
    }
}

// A bell: a sine whose partials fade, brightest at the strike.
static void Bell(long at, int midi, float gain, float pan) {
    float hz = NoteHz(midi);
    for (int n = 0; n < MusicRate * 7 / 10; n++) {
        float t = (float)n / MusicRate;
        float mod = 2.0f * expf(-t * 7) * sinf(TwoPi * hz * 2 * t);
        float v = sinf(TwoPi * hz * t + mod) * expf(-t * 4.5f) * fminf(1, n / 80.0f) * gain;
        Put(at + n, v, pan);
        Send(at + n, v * 0.5f);
    }
}

// The tune's voice: a rounded square with a little vibrato once the note has settled.
static void Lead(long at, int midi, int length) {
    float hz = NoteHz(midi), phase = 0;
    int release = MusicRate / 12;
    for (int n = 0; n < length + release; n++) {
        float t = (float)n / MusicRate;
        float vibrato = t > 0.18f ? 1 + 0.004f * sinf(TwoPi * 5.2f * t) : 1;
        phase += TwoPi * hz * vibrato / MusicRate;
        float v = sinf(phase) + sinf(3 * phase) / 5 + sinf(5 * phase) / 14;
        float env = fminf(1, n / 300.0f) * (0.75f + 0.25f * expf(-t * 6));
        if (n > length) env *= 1 - (float)(n - length) / release;
        Put(at + n, 0.16f * v * env, -0.1f);
        Send(at + n, 0.16f * v * env * 0.6f);
    }
}

struct Chord {
    int bass;      // the bass note
    int tones[3];  // the chord, around middle C
};

// D minor, B flat, F, C; D minor, B flat, G minor, A: twice round, the tune the second time.
static const Chord Progression[8] = {
    {38, {57, 62, 65}}, {34, {58, 62, 65}}, {41, {57, 60, 65}}, {36, {55, 60, 64}},
    {38, {57, 62, 65}}, {34, {58, 62, 65}}, {43, {55, 58, 62}}, {45, {57, 61, 64}},
};

struct TuneNote {
    int bar, step, midi, steps;
};

static const TuneNote Tune[] = {
    {8, 0, 74, 6},  {8, 6, 72, 2},  {8, 8, 69, 4},  {8, 12, 65, 4},  {9, 0, 65, 4},   {9, 4, 67, 2},
    {9, 6, 69, 2},  {9, 8, 70, 8},  {10, 0, 72, 6}, {10, 6, 70, 2},  {10, 8, 69, 4},  {10, 12, 65, 4},
    {11, 0, 67, 8}, {11, 8, 64, 4}, {11, 12, 67, 4}, {12, 0, 69, 4}, {12, 4, 74, 4},  {12, 8, 77, 6},
    {12, 14, 76, 2}, {13, 0, 74, 4}, {13, 4, 72, 2}, {13, 6, 70, 2}, {13, 8, 74, 8},  {14, 0, 70, 4},
    {14, 4, 69, 4}, {14, 8, 67, 4}, {14, 12, 70, 4}, {15, 0, 69, 12}, {15, 12, 73, 4},
};

static long StepAt(int bar, int step) { return (long)(bar * 16 + step) * StepSamples; }

static void PlayBar(int bar) {
    const Chord& chord = Progression[bar % 8];
    bool tuneBar = bar >= 8;
    for (int k = 0; k < 3; k++) Pad(StepAt(bar, 0), chord.tones[k], 16 * StepSamples, -0.4f + 0.4f * k);
    static const int bassSteps[8] = {0, 12, 0, 0, 12, 7, 0, 7};
    for (int e = 0; e < 8; e++) Bass(StepAt(bar, 2 * e), chord.bass + bassSteps[e], StepSamples * 3 / 2);
    static const int arp[16] = {0, 1, 2, 1, 0, 1, 2, 3, 0, 1, 2, 1, 3, 2, 1, 2};
    for (int s = 0; s < 16; s++) {
        int tone = arp[s] == 3 ? chord.tones[0] + 12 : chord.tones[arp[s]];
        Bell(StepAt(bar, s), tone + 12, (s % 4 == 0 ? 0.13f : 0.09f) * (tuneBar ? 0.55f : 1), s % 2 ? 0.5f : -0.5f);
    }
    Kick(StepAt(bar, 0));
    Kick(StepAt(bar, 8));
    if (bar % 2) Kick(StepAt(bar, 10));
    Snare(StepAt(bar, 4), 0.5f);
    Snare(StepAt(bar, 12), 0.5f);
    for (int s = 0; s < 16; s += 2) Hat(StepAt(bar, s), s % 4 ? 0.09f : 0.13f, s == 14 && bar % 2 == 1);
    if (bar == 7 || bar == 15)
        for (int s = 13; s < 16; s++) Snare(StepAt(bar, s), 0.22f + 0.08f * (s - 13));
}

// A dotted-eighth echo, fed back on itself round the loop until it has settled.
static void RunEcho() {
    const int delay = 3 * StepSamples;
    std::vector<float> echo(LoopSamples, 0);
    for (int pass = 0; pass < 4; pass++)
        for (long i = 0; i < LoopSamples; i++) {
            long from = (i - delay + LoopSamples) % LoopSamples;
            echo[i] = 0.45f * EchoSend[from] + 0.38f * echo[from];
        }
    for (long i = 0; i < LoopSamples; i++) {
        Mix[2 * i] += echo[i];
        Mix[2 * i + 1] += 0.8f * echo[(i - delay / 2 + LoopSamples) % LoopSamples];
    }
}

// The loop as interleaved stereo samples.
static std::vector<float> ComposeMusic() {
    Mix.assign(2 * (size_t)LoopSamples, 0);
    EchoSend.assign(LoopSamples, 0);
    for (int bar = 0; bar < Bars; bar++) PlayBar(bar);
    for (const TuneNote& n : Tune) Lead(StepAt(n.bar, n.step), n.midi, n.steps * StepSamples - StepSamples / 4);
    RunEcho();
    float peak = 0;
    for (float v : Mix) peak = fmaxf(peak, fabsf(v));
    for (float& v : Mix) v = tanhf(1.3f * v / peak) * 0.92f / tanhf(1.3f);
    return Mix;
}

bool WriteMusic(const std::string& mediaDir) {
    return WriteOggVorbis(mediaDir + "/Game/music/Nimbrel.ogg", ComposeMusic(), MusicRate, 0.2f);
}
