#include "sound/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shell/preferences.h"
#include "sound/mixing.h"
#include "world/actors.h"
#include "world/new_game.h"

enum { MaxVariants = 4 };

// The files of each event under Media/Game/sounds/: NAME.wav alone, or NAME_1.wav to NAME_N.wav.
struct SoundFiles {
    const char* name;
    int variants;
};

static const SoundFiles Files[SoundEventCount] = {
    {"shot", 4}, {"wall", 3}, {"hit", 3}, {"death", 4}, {"hurt", 3},
    {"heartbeat", 1}, {"won", 1}, {"lost", 1}, {"click", 1},
};

static Mix_Chunk* Chunks[SoundEventCount][MaxVariants];
static SoundShape Shapes[SoundEventCount][MaxVariants];
static int Variants[SoundEventCount];      // loaded, in order, from the first
static int LastVariant[SoundEventCount];   // so the next differs
static int Voices = 0;                     // the channels taken, at most SoundVoiceCount
static VoiceTable Table = EmptyVoiceTable(0);
static uint32_t PickState = 12345;         // the sounds' own numbers: the game's rand is left alone

// The mixer's own clock: the sound mixed so far, counted on the audio thread. A voice's place in
// its sound is judged by it rather than by the wall clock, because an audio thread kept waiting
// (a loaded machine, SDL's disk writer) falls behind the frames, and a voice the wall clock
// thinks has faded may not have been heard yet. The page's mixer plays on the browser's own
// clock, which never falls behind, and has no post-mix call.
#ifdef __EMSCRIPTEN__
static uint32_t MixClockMs() { return SDL_GetTicks(); }
static void StartMixClock() {}
#else
static std::atomic<uint64_t> MixedFrames{0};
static int MixRate = 22050, MixFrameBytes = 4;

static void CountMixed(void*, Uint8*, int length) { MixedFrames += (uint64_t)(length / MixFrameBytes); }

static uint32_t MixClockMs() { return (uint32_t)(MixedFrames.load() * 1000 / (uint64_t)MixRate); }

static void StartMixClock() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate > 0) MixRate = rate;
    if (channels > 0 && (format & 0xFF) >= 8) MixFrameBytes = channels * (format & 0xFF) / 8;
    Mix_SetPostMix(CountMixed, nullptr);
}
#endif

int LoadedVariants(int event) { return event >= 0 && event < SoundEventCount ? Variants[event] : 0; }

// The peaks are read from the file itself, the game's own 16-bit PCM: the mixer converts the
// chunk to its format without making it louder, and a chunk's insides differ between the
// mixers (the page's keeps none). A file of any other kind counts at full scale for as long as
// it could last, which is never too little.
static void MeasureFile(const char* path, SoundShape* shape) {
    static int16_t samples[MaxPeakSteps * PeakStepMs * 48];  // 2.56 s at up to 48000 Hz, mono
    shape->steps = MaxPeakSteps;
    for (float& peak : shape->peakFrom) peak = 1;
    FILE* file = fopen(path, "rb");
    if (!file) return;
    unsigned char header[44];
    bool plain = fread(header, 1, sizeof header, file) == sizeof header && memcmp(header, "RIFF", 4) == 0 &&
                 memcmp(header + 8, "WAVEfmt ", 8) == 0 && memcmp(header + 36, "data", 4) == 0 && header[20] == 1 &&
                 header[21] == 0 && header[34] == 16 && header[35] == 0;
    int channels = header[22] | header[23] << 8;
    int rate = header[24] | header[25] << 8 | header[26] << 16 | header[27] << 24;
    size_t count = plain ? fread(samples, 2, sizeof samples / 2, file) : 0;
    fclose(file);
    if (!plain || channels < 1 || rate < 1000 || rate > 48000 || count == 0) return;
    // The samples are little-endian on disk; on a big-endian machine each is turned round.
    const uint16_t one = 1;
    if (*(const unsigned char*)&one == 0)
        for (size_t i = 0; i < count; i++) samples[i] = (int16_t)((uint16_t)samples[i] >> 8 | (uint16_t)samples[i] << 8);
    uint32_t dataBytes = header[40] | header[41] << 8 | header[42] << 16 | (uint32_t)header[43] << 24;
    if (dataBytes > count * 2) return;  // longer than is measured: full scale throughout
    MeasureShape(samples, (long)count, channels, rate, shape);
}

static void LoadEvent(int event) {
    const SoundFiles& files = Files[event];
    for (int v = 0; v < files.variants; v++) {
        char path[96];
        if (files.variants == 1) snprintf(path, sizeof path, "Media/Game/sounds/%s.wav", files.name);
        else snprintf(path, sizeof path, "Media/Game/sounds/%s_%d.wav", files.name, v + 1);
        Mix_Chunk* chunk = Mix_LoadWAV(path);
        if (!chunk) {
            fprintf(stderr, "quorb: cannot load the sound %s (%s); it stays silent\n", path, SDL_GetError());
            continue;
        }
        int at = Variants[event]++;
        Chunks[event][at] = chunk;
        MeasureFile(path, &Shapes[event][at]);
    }
}

// What an earlier start loaded goes: the mixer may now be open in another format.
static void FreeSounds() {
    for (int event = 0; event < SoundEventCount; event++) {
        for (int v = 0; v < Variants[event]; v++) Mix_FreeChunk(Chunks[event][v]);
        Variants[event] = 0;
    }
    Voices = 0;
    Table = EmptyVoiceTable(0);
}

void OpenSound() {
    FreeSounds();
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;
    Voices = Mix_AllocateChannels(SoundVoiceCount);
    if (Voices > SoundVoiceCount) Voices = SoundVoiceCount;
    Table = EmptyVoiceTable(Voices);
    StartMixClock();
    for (int event = 0; event < SoundEventCount; event++) LoadEvent(event);
}

// Any loaded variant but the last one played.
static int PickVariant(int event) {
    int count = Variants[event];
    if (count < 2) return 0;
    PickState = PickState * 1664525u + 1013904223u;
    int step = 1 + (int)((PickState >> 16) % (unsigned)(count - 1));
    LastVariant[event] = (LastVariant[event] + step) % count;
    return LastVariant[event];
}

// The sounds heard from the game as it stands; outside a game, from the middle of the screen.
static Listener CurrentListener() {
    Listener listener = {CameraX, CameraY, CameraZoom, CameraX, CameraY};
    if (PlayerActor) listener.playerX = PlayerActor->x, listener.playerY = PlayerActor->y;
    return listener;
}

// The table forgets voices the mixer has finished with sooner than their shapes say.
static void ForgetFinishedVoices() {
    for (int i = 0; i < Voices; i++)
        if (Table.voices[i].event >= 0 && !Mix_Playing(i)) Table.voices[i].event = -1;
}

static void StartChannel(int channel, Mix_Chunk* chunk, float gain, float pan) {
    if (Mix_Playing(channel)) Mix_HaltChannel(channel);
    Mix_Volume(channel, (int)lrintf(gain * MIX_MAX_VOLUME));
    int left = (int)lrintf(255 * std::fmin(1.0f, 1 - pan)), right = (int)lrintf(255 * std::fmin(1.0f, 1 + pan));
    Mix_SetPanning(channel, (Uint8)left, (Uint8)right);
    Mix_PlayChannel(channel, chunk, 0);
}

void PlaySound(int event, bool placed, float x, float y) {
    if (event < 0 || event >= SoundEventCount || Variants[event] == 0) return;
    float level = SoundMixLevel();
    if (!(level > 0)) return;
    SoundPlace place = {true, 1, 0};
    if (placed) place = PlaceSound(x, y, CurrentListener());
    if (!place.audible) return;
    int variant = PickVariant(event);
    SoundRequest request = {event, &Shapes[event][variant], level * place.gain, MixClockMs()};
    ForgetFinishedVoices();
    VoiceChoice choice = ChooseVoice(Table, request);
    if (choice.voice < 0) return;
    StartChannel(choice.voice, Chunks[event][variant], choice.gain, place.pan);
    StartVoice(Table, request, choice);
}

void FollowMute() {
    if (!MusicMuted || Voices == 0) return;
    Mix_HaltChannel(-1);
    Table = EmptyVoiceTable(Voices);
}

void InstallSound() {
    SoundHooks.open = OpenSound;
    SoundHooks.play = PlaySound;
    SoundHooks.muteChanged = FollowMute;
}
