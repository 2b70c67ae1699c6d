#include "sounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "picture.h"

static const int SoundRate = 22050;
static const float TwoPi = 6.2831853f;
// Every sound fades in over this many samples and out over FadeOut: the wave starts and ends
// at rest, so no sound clicks as it begins or is cut.
static const int FadeIn = 44, FadeOut = 220;

// A repeatable noise source from -1 to 1.
static float Noise(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 8388608.0f - 1;
}

static int Samples(float seconds) { return (int)(seconds * SoundRate); }

// A one-pole low-pass filter's state; cut from 0 (closed) to 1 (open).
struct LowPass {
    float y = 0;
};

static float Filter(LowPass& f, float x, float cut) {
    f.y += cut * (x - f.y);
    return f.y;
}

// The cut of a one-pole low-pass at hz.
static float CutAt(float hz) { return 1 - expf(-TwoPi * hz / SoundRate); }

// A sine whose pitch slides exponentially from startHz towards endHz at the given rate.
struct Slide {
    float phase = 0;
};

static float SlideSine(Slide& s, float t, float startHz, float endHz, float rate) {
    float hz = endHz + (startHz - endHz) * expf(-t * rate);
    s.phase += TwoPi * hz / SoundRate;
    return sinf(s.phase);
}

// A gunshot: a bright crack of noise over a falling thump.
static std::vector<float> Shot(int variant) {
    uint32_t seed = 1000u + (uint32_t)variant * 77u;
    float pitch = 0.9f + 0.07f * variant;
    std::vector<float> out(Samples(0.2f));
    LowPass body, low;
    Slide thump;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate, x = Noise(seed);
        float bright = x - Filter(low, x, CutAt(1800));
        float crack = (Filter(body, x, CutAt(5200)) * 0.6f + bright) * expf(-t * 38);
        float boom = SlideSine(thump, t, 260 * pitch, 55 * pitch, 45) * expf(-t * 22);
        out[n] = crack * 0.9f + boom * 0.7f;
    }
    return out;
}

// A shot cutting into a wall: gritty crumbling, a hard knock and a scatter of small debris.
static std::vector<float> Wall(int variant) {
    uint32_t seed = 2000u + (uint32_t)variant * 131u;
    std::vector<float> out(Samples(0.26f));
    LowPass grit, knockFilter;
    Slide knock;
    float grain = 0;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate, x = Noise(seed);
        if ((Noise(seed) + 1) * 0.5f < 0.012f * expf(-t * 9)) grain = 1;
        grain *= 0.985f;
        float crumble = Filter(grit, x, CutAt(2600 + 500 * variant)) * (expf(-t * 14) + 0.8f * grain);
        float hard = Filter(knockFilter, SlideSine(knock, t, 520 - 60 * variant, 180, 60), 0.5f) * expf(-t * 40);
        out[n] = crumble * 1.2f + hard * 0.8f;
    }
    return out;
}

// A bullet into a zombie: a short wet thud.
static std::vector<float> Hit(int variant) {
    uint32_t seed = 3000u + (uint32_t)variant * 59u;
    std::vector<float> out(Samples(0.14f));
    LowPass wet;
    Slide thud;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate, x = Noise(seed);
        float squelch = Filter(wet, x, CutAt(900 + 250 * variant)) * expf(-t * 30);
        float body = SlideSine(thud, t, 210 + 25 * variant, 80, 35) * expf(-t * 26);
        out[n] = squelch * 1.6f + body * 0.8f;
    }
    return out;
}

// A zombie falling: a groan sliding down, roughened by noise, ending in a soft slump.
static std::vector<float> Death(int variant) {
    uint32_t seed = 4000u + (uint32_t)variant * 173u;
    float pitch = 0.82f + 0.09f * variant, length = 0.42f + 0.05f * variant;
    std::vector<float> out(Samples(length));
    LowPass throat1, throat2, breath, slumpFilter;
    Slide slump;
    float phase = 0;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate, x = Noise(seed);
        float hz = pitch * (70 + 90 * expf(-t * 4.5f)) * (1 + 0.03f * sinf(TwoPi * 7 * t));
        phase += hz / SoundRate;
        float saw = 2 * (phase - floorf(phase)) - 1 + 0.25f * x;
        float groan = Filter(throat2, Filter(throat1, saw, CutAt(700)), CutAt(1100));
        float rise = fminf(1, t / 0.04f);
        float groanEnv = rise * expf(-t * 3.2f) * (1 - t / length);
        float air = Filter(breath, x, CutAt(1500)) * 0.25f * groanEnv;
        float fall = t > length * 0.55f ? t - length * 0.55f : -1;
        float thump = fall >= 0 ? Filter(slumpFilter, SlideSine(slump, fall, 120, 50, 30), 0.4f) * expf(-fall * 20) : 0;
        out[n] = groan * groanEnv * 1.4f + air + thump * 0.6f;
    }
    return out;
}

// The player wounded: a short pained grunt, a voice through two throat-like filters.
static std::vector<float> Hurt(int variant) {
    uint32_t seed = 5000u + (uint32_t)variant * 211u;
    std::vector<float> out(Samples(0.22f));
    LowPass f1, f2, hiss;
    float phase = 0;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate, x = Noise(seed);
        float hz = (180 + 20 * variant) * (1 + 0.25f * expf(-t * 18)) * (1 - 0.2f * t);
        phase += hz / SoundRate;
        float saw = 2 * (phase - floorf(phase)) - 1;
        float voice = Filter(f2, Filter(f1, saw, CutAt(1300)), CutAt(2000));
        float env = fminf(1, t / 0.015f) * expf(-t * 9);
        out[n] = (voice * 1.5f + Filter(hiss, x, CutAt(3000)) * 0.3f) * env;
    }
    return out;
}

// One heartbeat, lub and dub, low enough to sit under everything else.
static std::vector<float> Heartbeat(int) {
    std::vector<float> out(Samples(0.5f));
    LowPass soft;
    for (int beat = 0; beat < 2; beat++) {
        Slide s;
        int at = beat ? Samples(0.2f) : 0;
        float gain = beat ? 0.7f : 1.0f;
        for (size_t n = at; n < out.size(); n++) {
            float t = (float)(n - at) / SoundRate;
            float rise = fminf(1, t / 0.012f);
            out[n] += gain * SlideSine(s, t, 75, 42, 12) * rise * expf(-t * 16);
        }
    }
    for (float& v : out) v = Filter(soft, v, CutAt(400));
    return out;
}

// A bell-like tone at hz, struck at sample at, laid into out.
static void Bell(std::vector<float>& out, int at, float hz, float gain) {
    for (size_t n = at; n < out.size(); n++) {
        float t = (float)(n - at) / SoundRate;
        float mod = 1.5f * expf(-t * 6) * sinf(TwoPi * hz * 2 * t);
        out[n] += gain * sinf(TwoPi * hz * t + mod) * expf(-t * 3.5f) * fminf(1, t / 0.004f);
    }
}

static float NoteHz(int midi) { return 440.0f * powf(2.0f, (midi - 69) / 12.0f); }

// The game won: a rising D major arpeggio, its last note held.
static std::vector<float> Won(int) {
    std::vector<float> out(Samples(1.25f));
    static const int notes[] = {62, 66, 69, 74, 78};
    for (int k = 0; k < 5; k++) Bell(out, Samples(0.11f * k), NoteHz(notes[k]), k == 4 ? 0.9f : 0.6f);
    return out;
}

// The game lost: a slow fall through D minor, dull and low.
static std::vector<float> Lost(int) {
    std::vector<float> out(Samples(1.4f));
    static const int notes[] = {62, 57, 53, 50};
    for (int k = 0; k < 4; k++) Bell(out, Samples(0.28f * k), NoteHz(notes[k]), 0.7f);
    LowPass dull;
    for (float& v : out) v = Filter(dull, v, CutAt(900));
    return out;
}

// A button pressed: a short, soft tick.
static std::vector<float> Click(int) {
    uint32_t seed = 9000u;
    std::vector<float> out(Samples(0.05f));
    LowPass tone;
    for (size_t n = 0; n < out.size(); n++) {
        float t = (float)n / SoundRate;
        float tick = sinf(TwoPi * 1400 * t) * expf(-t * 90) + Filter(tone, Noise(seed), 0.4f) * expf(-t * 200) * 0.4f;
        out[n] = tick;
    }
    return out;
}

struct SoundDesign {
    const char* name;
    int variants;   // 1: NAME.wav; more: NAME_1.wav .. NAME_N.wav
    float peak;     // the loudest sample, as a share of full scale
    std::vector<float> (*make)(int variant);
};

// Peaks are set so the sounds sit together: the frequent ones quieter, since many overlap.
static const SoundDesign Designs[] = {
    {"shot", 4, 0.42f, Shot},   {"wall", 3, 0.32f, Wall},           {"hit", 3, 0.34f, Hit},
    {"death", 4, 0.38f, Death}, {"hurt", 3, 0.5f, Hurt},            {"heartbeat", 1, 0.55f, Heartbeat},
    {"won", 1, 0.6f, Won},      {"lost", 1, 0.6f, Lost},            {"click", 1, 0.3f, Click},
};

// Fades the ends to rest and scales the loudest sample to peak.
static void Finish(std::vector<float>& wave, float peak) {
    size_t n = wave.size();
    for (size_t i = 0; i < n && i < (size_t)FadeIn; i++) wave[i] *= (float)i / FadeIn;
    for (size_t i = 0; i < n && i < (size_t)FadeOut; i++) wave[n - 1 - i] *= (float)i / FadeOut;
    float loudest = 0;
    for (float v : wave) loudest = fmaxf(loudest, fabsf(v));
    if (loudest > 0)
        for (float& v : wave) v *= peak / loudest;
}

static void PutLittle(FILE* file, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) fputc((int)((value >> (8 * i)) & 0xff), file);
}

// A canonical 44-byte-header PCM WAV file: 16-bit signed mono.
static bool WriteWav(const std::string& path, const std::vector<float>& wave) {
    MakeFolders(path);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    uint32_t dataBytes = (uint32_t)wave.size() * 2;
    fputs("RIFF", file);
    PutLittle(file, 36 + dataBytes, 4);
    fputs("WAVEfmt ", file);
    PutLittle(file, 16, 4);
    PutLittle(file, 1, 2);  // PCM
    PutLittle(file, 1, 2);  // mono
    PutLittle(file, SoundRate, 4);
    PutLittle(file, SoundRate * 2, 4);
    PutLittle(file, 2, 2);
    PutLittle(file, 16, 2);
    fputs("data", file);
    PutLittle(file, dataBytes, 4);
    for (float v : wave) PutLittle(file, (uint32_t)(uint16_t)(int16_t)lrintf(v * 32767), 2);
    bool ok = !ferror(file);
    return fclose(file) == 0 && ok;
}

bool WriteSounds(const std::string& mediaDir) {
    for (const SoundDesign& design : Designs)
        for (int v = 1; v <= design.variants; v++) {
            std::vector<float> wave = design.make(v);
            Finish(wave, design.peak);
            std::string name = design.name;
            if (design.variants > 1) name += "_" + std::to_string(v);
            if (!WriteWav(mediaDir + "/Game/sounds/" + name + ".wav", wave)) return false;
        }
    return true;
}
