// The choices of the mix, made without SDL so they can be checked on their own: where a sound
// sits (left or right by its place on the screen, quieter with distance from the player, not at
// all when far off screen), and which of the mixer's voices plays it (a few copies of one sound
// at most, a short spacing between starts, the quietest voice giving way, and the peak of the
// sum kept below full scale).
#pragma once
#include <cstdint>

#include "shell/sound_hooks.h"

enum { SoundVoiceCount = 16 };   // the mixer's channels the sounds play on
enum { PeakStepMs = 10 };        // the resolution of a sound's peak envelope
enum { MaxPeakSteps = 256 };     // a sound's envelope covers its first 2.56 s
enum { MixLatencyMs = 25 };      // how far the heard position may lag a voice's start: two chunks

extern const float MixHeadroom;  // the most the sounds together may reach, as a share of full scale

// Where the sounds are heard from: the view and the player, as the game left them.
struct Listener {
    float cameraX, cameraY, zoom;  // the view's centre in the world and its scale
    float playerX, playerY;        // the player, whose ears they are
};

// Where one sound sits in the mix.
struct SoundPlace {
    bool audible;  // false when the event is too far off screen to be heard
    float gain;    // 0 to 1, from the distance to the player
    float pan;     // -1 (left) to 1 (right)
};

// The loudest sample of a sound from each step of PeakStepMs on to its end, as a share of full
// scale: what a voice can still add to the output once it has played that long.
struct SoundShape {
    int steps;                    // how many steps the sound lasts (its length, rounded up)
    float peakFrom[MaxPeakSteps]; // peakFrom[k]: the peak from k steps in to the end
};

// How one sound may be played.
struct SoundLimit {
    int copies;         // at most this many at once
    uint32_t spacingMs; // and no two starting closer together than this
};

extern const SoundLimit SoundLimits[SoundEventCount];  // by SoundEvent

// One of the mixer's voices as the sounds last left it.
struct Voice {
    int event;           // the SoundEvent playing; -1 when free
    const SoundShape* shape;
    uint32_t startedAt;  // SDL ticks
    float gain;          // the level it plays at, 0 to 1
};

// Every voice, and when each sound last started.
struct VoiceTable {
    int count;  // the voices the mixer gave, at most SoundVoiceCount
    Voice voices[SoundVoiceCount];
    uint32_t lastStart[SoundEventCount];
    bool started[SoundEventCount];
};

// A sound the game asks for.
struct SoundRequest {
    int event;
    const SoundShape* shape;
    float gain;    // the level wanted: the player's volume times the place's gain
    uint32_t now;  // SDL ticks
};

// What the mix does with a request.
struct VoiceChoice {
    int voice;    // the voice to play it on (whatever plays there stops); -1: not played
    float gain;   // the level to play it at: the one wanted, or less to keep below the headroom
};

// Where an event at world point (x, y) is heard from the listener.
SoundPlace PlaceSound(float x, float y, const Listener& listener);
// The shape of a sound of count 16-bit samples (interleaved over channels) at frames per second.
void MeasureShape(const int16_t* samples, long count, int channels, int rate, SoundShape* shape);
// A table of count voices (at most SoundVoiceCount), every one free, no sound started.
VoiceTable EmptyVoiceTable(int count);
// What the voice can still add to the output at now, at most: its gain times its remaining peak.
float VoiceLoudness(const Voice& voice, uint32_t now);
// Chooses the voice for a request by the limits above; changes nothing.
VoiceChoice ChooseVoice(const VoiceTable& table, const SoundRequest& request);
// Notes that the request now plays on choice.voice.
void StartVoice(VoiceTable& table, const SoundRequest& request, const VoiceChoice& choice);
