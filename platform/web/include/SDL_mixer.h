/* The part of SDL_mixer the game uses, for the web build: the music plays in the page
   (web_mixer.c and the page's library implement it). */
#ifndef QUORB_WEB_SDL_MIXER_H
#define QUORB_WEB_SDL_MIXER_H

#include "SDL.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _Mix_Music Mix_Music;

#define MIX_MAX_VOLUME 128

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
/* How many times the audio is open (0: closed); the format arguments may be null. */
int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels);
/* Closes the audio once. */
void Mix_CloseAudio(void);

#ifdef __cplusplus
}
#endif

#endif
