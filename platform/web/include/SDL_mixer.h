/* The part of SDL_mixer the game uses, for the web build: the music and the sound effects
   play in the page (web_mixer.c and the page's library implement it). */
#ifndef QUORB_WEB_SDL_MIXER_H
#define QUORB_WEB_SDL_MIXER_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _Mix_Music Mix_Music;

#define MIX_MAX_VOLUME 128
/* SDL_mixer's errors are SDL's. */
#define Mix_SetError SDL_SetError
#define Mix_GetError SDL_GetError
/* How many channels there are until the game allocates others, as in SDL_mixer. */
#define MIX_CHANNELS 8
/* The most channels the page mixes. */
#define MIX_CHANNEL_LIMIT 64

/* A loaded sound: SDL_mixer's fields, plus the page's number for its decoded buffer. */
typedef struct Mix_Chunk {
    int allocated;  /* 1: freed with the chunk */
    Uint8 *abuf;    /* the samples in the opened format, as SDL_mixer keeps them; the page plays its own */
    Uint32 alen;    /* their length in bytes */
    Uint8 volume;   /* 0 to MIX_MAX_VOLUME */
    int webSound;   /* the page's buffer, 0 when the page keeps none (no Web Audio) */
} Mix_Chunk;

/* Succeeds where the page can play sound; the arguments mean nothing in a page. */
int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
/* Loads an OGG track for the page to play; null when the file is missing or nothing can play. */
Mix_Music *Mix_LoadMUS(const char *file);
/* Sets the music volume, 0 to MIX_MAX_VOLUME; returns the previous one. */
int Mix_VolumeMusic(int volume);
/* Plays the track, -1 loops for ever; the page starts it at the player's first gesture. */
int Mix_PlayMusic(Mix_Music *music, int loops);
/* Stops the music. */
int Mix_HaltMusic(void);
/* Pauses the music where it is, and plays it on from there. */
void Mix_PauseMusic(void);
void Mix_ResumeMusic(void);
/* How many times the audio is open (0: closed), and the opened rate, format and channels
   (each argument may be null). */
int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels);
/* Closes the audio once. */
void Mix_CloseAudio(void);

/* Loads a WAV file (PCM, 8 or 16 bits, mono or stereo); null when it is missing or broken. */
Mix_Chunk *Mix_LoadWAV_RW(SDL_RWops *src, int freesrc);
/* Loads a WAV file by name. */
#define Mix_LoadWAV(file) Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1)
/* Stops the chunk wherever it plays and frees it. */
void Mix_FreeChunk(Mix_Chunk *chunk);
/* Sets how many channels there are (up to MIX_CHANNEL_LIMIT); a negative count asks. */
int Mix_AllocateChannels(int numchans);
/* Keeps the first num channels out of the choice of channel -1; returns how many are kept. */
int Mix_ReserveChannels(int num);
/* Plays the chunk on the channel (-1: the first free one), loops more times (-1: for ever),
   for at most ticks ms (-1: whole); the channel, or -1 when none is free. */
int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks);
/* Plays the chunk whole. */
#define Mix_PlayChannel(channel, chunk, loops) Mix_PlayChannelTimed(channel, chunk, loops, -1)
/* Stops the channel (-1: every channel). */
int Mix_HaltChannel(int channel);
/* Sets the channel's volume (-1: every channel's), 0 to MIX_MAX_VOLUME, a negative one asks;
   returns the previous one (for -1 their mean). */
int Mix_Volume(int channel, int volume);
/* Sets the channel's loudness on each side, 0 to 255 (255 both: as it is); 0 on a bad channel. */
int Mix_SetPanning(int channel, Uint8 left, Uint8 right);
/* Whether the channel plays (-1: how many do). */
int Mix_Playing(int channel);

#ifdef __cplusplus
}
#endif

#endif
