// The game's music in the browser: the page plays the OGG track itself (an audio element),
// since the page may not start any sound before the player's first click or key.
#include "SDL_mixer.h"

// Imported from the page's library (quorb_library.js).
extern int WebLoadMusic(const char *path);
extern void WebPlayMusic(int track, int loop);
extern void WebSetMusicVolume(double volume);
extern void WebHaltMusic(void);

static int MusicVolume = MIX_MAX_VOLUME;
static int AudioOpenCount;

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize)
{
    (void)frequency, (void)format, (void)channels, (void)chunksize;
    AudioOpenCount++;
    return 0;
}

int Mix_QuerySpec(int *frequency, Uint16 *format, int *channels)
{
    (void)frequency, (void)format, (void)channels;
    return AudioOpenCount;
}

void Mix_CloseAudio(void)
{
    if (AudioOpenCount > 0) AudioOpenCount--;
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
