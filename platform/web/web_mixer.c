// The game's music and sound effects in the browser. The page plays the OGG track itself (an
// audio element), and each sound channel through Web Audio (sounds.js); neither may start
// before the player's first click or key. The WAV files are read and checked here and their
// samples handed to the page once, as floats.
#include "SDL_mixer.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Imported from the page's library (quorb_library.js).
extern int WebLoadMusic(const char *path);
extern void WebPlayMusic(int track, int loop);
extern void WebSetMusicVolume(double volume);
extern void WebHaltMusic(void);
extern void WebPauseMusic(void);
extern void WebResumeMusic(void);

extern int WebLoadSound(const float *samples, int frames, int channels, int rate);
extern void WebFreeSound(int sound);
extern int WebPlaySound(int channel, int sound, int loops, int ticks, double volume, int left, int right);
extern void WebHaltSound(int channel);
extern int WebSoundPlaying(int channel);
extern void WebSetChannelLevel(int channel, double volume, int left, int right);

static int MusicVolume = MIX_MAX_VOLUME;
static int AudioOpenCount;

// What the game opened the audio with, SDL_mixer's defaults where it asked for none; the
// samples are always 16-bit, the one format the chunks are kept in.
typedef struct AudioSpec {
    int frequency;
    int channels;
} AudioSpec;

static AudioSpec OpenedSpec = { 22050, 2 };

// A channel as the game set it: its volume, its panning and the chunk it last played.
typedef struct SoundChannel {
    int volume;
    Uint8 left, right;
    Mix_Chunk *chunk;
} SoundChannel;

static const SoundChannel FreshChannel = { MIX_MAX_VOLUME, 255, 255, NULL };
static SoundChannel Channels[MIX_CHANNEL_LIMIT];
static int ChannelCount;
static int ReservedCount;
static int ChannelsMade;  // once the channels are made (by the open, or the game before it)

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    (void)format, (void)chunksize;
    if (frequency > 0) OpenedSpec.frequency = frequency;
    if (channels > 0) OpenedSpec.channels = channels > 2 ? 2 : channels;
    if (!ChannelsMade) Mix_AllocateChannels(MIX_CHANNELS);
    AudioOpenCount++;
    return 0;
}

int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels)
{
    if (frequency) *frequency = OpenedSpec.frequency;
    if (format) *format = AUDIO_S16SYS;
    if (channels) *channels = OpenedSpec.channels;
    return AudioOpenCount;
}

void Mix_CloseAudio(void)
{
    if (AudioOpenCount == 0) return;
    if (--AudioOpenCount == 0) Mix_HaltChannel(-1);
}

// A track is the page's number for its audio element; it stands in for the music record.
Mix_Music *Mix_LoadMUS(const char *file)
{
    int track = WebLoadMusic(file);
    return track ? (Mix_Music *)(size_t)track : NULL;
}

int Mix_VolumeMusic(int volume)
{
    int previous = MusicVolume;
    if (volume >= 0) {
        MusicVolume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
        WebSetMusicVolume((double)MusicVolume / MIX_MAX_VOLUME);
    }
    return previous;
}

int Mix_PlayMusic(Mix_Music *music, int loops)
{
    if (!music) {
        SDL_SetError("No music to play");
        return -1;
    }
    WebPlayMusic((int)(size_t)music, loops < 0);
    return 0;
}

int Mix_HaltMusic(void)
{
    WebHaltMusic();
    return 0;
}

void Mix_PauseMusic(void) { WebPauseMusic(); }

void Mix_ResumeMusic(void) { WebResumeMusic(); }

// ---- Sound effects: the WAV file.

static Uint32 Read32(const Uint8 *p) { return p[0] | p[1] << 8 | p[2] << 16 | (Uint32)p[3] << 24; }

static int Read16(const Uint8 *p) { return p[0] | p[1] << 8; }

// The whole of src, malloc'd, its length in *length; null (with SDL's error) when unreadable.
static Uint8 *ReadAll(SDL_RWops *src, Uint32 *length)
{
    int end = SDL_RWseek(src, 0, RW_SEEK_END);
    if (end < 0 || SDL_RWseek(src, 0, RW_SEEK_SET) < 0) return NULL;
    Uint8 *bytes = malloc(end > 0 ? end : 1);
    if (bytes && end > 0 && SDL_RWread(src, bytes, end, 1) != 1) {
        free(bytes);
        SDL_SetError("Couldn't read the WAV file");
        return NULL;
    }
    *length = end;
    return bytes;
}

// A chunk of a RIFF file: where its body starts and how long it is.
typedef struct RiffChunk {
    const Uint8 *body;
    Uint32 size;
} RiffChunk;

// The first chunk named id after the RIFF header; 0 when there is none whole in the file.
static int FindRiffChunk(const Uint8 *file, Uint32 length, const char *id, RiffChunk *found)
{
    Uint32 at = 12;
    while (at + 8 <= length) {
        Uint32 size = Read32(file + at + 4);
        if (size > length - at - 8) return 0;
        if (memcmp(file + at, id, 4) == 0) {
            found->body = file + at + 8;
            found->size = size;
            return 1;
        }
        at += 8 + size + (size & 1);  // a chunk of odd length is followed by a pad byte
    }
    return 0;
}

// What the fmt chunk says, of the formats the page plays: integer PCM of 8 or 16 bits.
typedef struct WavFormat {
    int channels;
    int rate;
    int bytesPerSample;
} WavFormat;

static int ReadWavFormat(RiffChunk chunk, WavFormat *format)
{
    if (chunk.size < 16 || Read16(chunk.body) != 1) return 0;
    int bits = Read16(chunk.body + 14);
    format->channels = Read16(chunk.body + 2);
    format->rate = (int)Read32(chunk.body + 4);
    format->bytesPerSample = bits / 8;
    return (bits == 8 || bits == 16) && (format->channels == 1 || format->channels == 2) &&
           format->rate > 0 && format->rate <= 384000;
}

static float SampleAt(const Uint8 *p, int bytesPerSample)
{
    if (bytesPerSample == 1) return (p[0] - 128) / 128.0f;
    return (Sint16)Read16(p) / 32768.0f;
}

// The samples as floats, one channel after the other, as the page's buffers hold them.
static float *PlanarSamples(RiffChunk data, int frames, WavFormat format)
{
    float *samples = malloc(sizeof(float) * frames * format.channels);
    if (!samples) return NULL;
    int frameBytes = format.bytesPerSample * format.channels;
    for (int i = 0; i < frames; i++) {
        for (int c = 0; c < format.channels; c++) {
            samples[c * frames + i] = SampleAt(data.body + i * frameBytes + c * format.bytesPerSample,
                                               format.bytesPerSample);
        }
    }
    return samples;
}

// The samples in the opened format, as SDL_mixer's own chunks hold them for the game to read:
// 16-bit, interleaved, at the opened rate (the nearest earlier sample) and channels (mono
// doubled, or stereo's mean).
static Sint16 *OpenedSamples(const float *samples, int frames, int channels, int rate, Uint32 *bytes)
{
    int outFrames = (int)((double)frames * OpenedSpec.frequency / rate);
    int outChannels = OpenedSpec.channels;
    if (outFrames < 1) outFrames = 1;
    Sint16 *out = malloc(sizeof(Sint16) * outFrames * outChannels);
    if (!out) return NULL;
    for (int j = 0; j < outFrames; j++) {
        int i = (int)((double)j * rate / OpenedSpec.frequency);
        for (int c = 0; c < outChannels; c++) {
            float v = outChannels < channels ? (samples[i] + samples[frames + i]) / 2 : samples[(c % channels) * frames + i];
            long s = lrintf(v * 32768);
            out[j * outChannels + c] = (Sint16)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
        }
    }
    *bytes = sizeof(Sint16) * outFrames * outChannels;
    return out;
}

// The chunk of a whole WAV file, with its samples handed to the page; null with SDL's error.
static Mix_Chunk *ChunkOfWav(const Uint8 *file, Uint32 length)
{
    RiffChunk fmt, data;
    WavFormat format;
    if (length < 12 || memcmp(file, "RIFF", 4) != 0 || memcmp(file + 8, "WAVE", 4) != 0) {
        SDL_SetError("Not a WAV file");
        return NULL;
    }
    if (!FindRiffChunk(file, length, "fmt ", &fmt) || !FindRiffChunk(file, length, "data", &data)) {
        SDL_SetError("WAV file without a whole format and data chunk");
        return NULL;
    }
    if (!ReadWavFormat(fmt, &format)) {
        SDL_SetError("Unsupported WAV format: only 8- or 16-bit PCM, mono or stereo");
        return NULL;
    }
    int frames = data.size / (format.bytesPerSample * format.channels);
    float *samples = frames > 0 ? PlanarSamples(data, frames, format) : NULL;
    Mix_Chunk *chunk = samples ? calloc(1, sizeof(Mix_Chunk)) : NULL;
    if (chunk) chunk->abuf = (Uint8 *)OpenedSamples(samples, frames, format.channels, format.rate, &chunk->alen);
    if (!chunk || !chunk->abuf) {
        free(chunk);
        free(samples);
        SDL_SetError(frames > 0 ? "Out of memory" : "WAV file without samples");
        return NULL;
    }
    chunk->allocated = 1;
    chunk->volume = MIX_MAX_VOLUME;
    chunk->webSound = WebLoadSound(samples, frames, format.channels, format.rate);
    free(samples);
    return chunk;
}

Mix_Chunk *Mix_LoadWAV_RW(SDL_RWops *src, int freesrc)
{
    if (!src) return NULL;  // SDL_RWFromFile has said why
    Uint32 length = 0;
    Uint8 *file = ReadAll(src, &length);
    if (freesrc) SDL_RWclose(src);
    if (!file) return NULL;
    Mix_Chunk *chunk = ChunkOfWav(file, length);
    free(file);
    return chunk;
}

// ---- Sound effects: the channels.

void Mix_FreeChunk(Mix_Chunk *chunk)
{
    if (!chunk) return;
    for (int i = 0; i < ChannelCount; i++) {
        if (Channels[i].chunk == chunk) Mix_HaltChannel(i);
    }
    WebFreeSound(chunk->webSound);
    free(chunk->abuf);
    free(chunk);
}

int Mix_AllocateChannels(int numchans)
{
    if (numchans < 0) return ChannelCount;
    if (numchans > MIX_CHANNEL_LIMIT) numchans = MIX_CHANNEL_LIMIT;
    for (int i = numchans; i < ChannelCount; i++) WebHaltSound(i);
    for (int i = ChannelCount; i < numchans; i++) {
        Channels[i] = FreshChannel;
        WebSetChannelLevel(i, 1.0, 255, 255);
    }
    ChannelCount = numchans;
    ChannelsMade = 1;
    if (ReservedCount > ChannelCount) ReservedCount = ChannelCount;
    return ChannelCount;
}

int Mix_ReserveChannels(int num)
{
    ReservedCount = num < 0 ? 0 : num > ChannelCount ? ChannelCount : num;
    return ReservedCount;
}

static int FreeChannel(void)
{
    for (int i = ReservedCount; i < ChannelCount; i++) {
        if (!WebSoundPlaying(i)) return i;
    }
    return -1;
}

static double ChannelVolume(int channel)
{
    const SoundChannel *c = &Channels[channel];
    int chunkVolume = c->chunk ? c->chunk->volume : MIX_MAX_VOLUME;
    return (double)c->volume * chunkVolume / (MIX_MAX_VOLUME * MIX_MAX_VOLUME);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks)
{
    if (!chunk) {
        SDL_SetError("Tried to play a NULL chunk");
        return -1;
    }
    int chosen = channel == -1 ? FreeChannel() : channel;
    if (chosen < 0 || chosen >= ChannelCount) {
        SDL_SetError(channel == -1 ? "No free channels available" : "Invalid channel number");
        return -1;
    }
    SoundChannel *c = &Channels[chosen];
    c->chunk = chunk;
    // Before the player's first gesture (or without Web Audio) nothing starts, as on a silent
    // device: the channel is the game's all the same.
    WebPlaySound(chosen, chunk->webSound, loops, ticks, ChannelVolume(chosen), c->left, c->right);
    return chosen;
}

int Mix_HaltChannel(int channel)
{
    if (channel == -1) {
        for (int i = 0; i < ChannelCount; i++) WebHaltSound(i);
    } else if (channel >= 0 && channel < ChannelCount) {
        WebHaltSound(channel);
    }
    return 0;
}

static void ApplyLevel(int channel)
{
    WebSetChannelLevel(channel, ChannelVolume(channel), Channels[channel].left, Channels[channel].right);
}

int Mix_Volume(int channel, int volume)
{
    if (channel == -1) {
        int sum = 0;
        for (int i = 0; i < ChannelCount; i++) sum += Mix_Volume(i, volume);
        return ChannelCount ? sum / ChannelCount : 0;
    }
    if (channel < 0 || channel >= ChannelCount) return 0;
    int previous = Channels[channel].volume;
    if (volume >= 0) {
        Channels[channel].volume = volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume;
        ApplyLevel(channel);
    }
    return previous;
}

int Mix_SetPanning(int channel, Uint8 left, Uint8 right)
{
    if (channel < 0 || channel >= ChannelCount) {
        SDL_SetError("Invalid channel number");
        return 0;
    }
    Channels[channel].left = left;
    Channels[channel].right = right;
    ApplyLevel(channel);
    return 1;
}

int Mix_Playing(int channel)
{
    if (channel != -1) return channel >= 0 && channel < ChannelCount && WebSoundPlaying(channel);
    int playing = 0;
    for (int i = 0; i < ChannelCount; i++) playing += WebSoundPlaying(i);
    return playing;
}
