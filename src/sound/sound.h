// The sound effects through SDL_mixer's channels, beside the music: each of the game's events
// loaded as its WAV files, placed in the mix and limited by the choices of mixing.h.
#pragma once
#include "shell/sound_hooks.h"

// How many variants of an event's sound are loaded (0 while no audio device is open).
int LoadedVariants(int event);
// Loads every sound and takes the mixer's channels; a sound that cannot be loaded stays
// silent with one line on stderr. Nothing happens while no audio device is open.
void OpenSound();
// Plays the sound of an event, at a point of the world when placed; called through the hook.
void PlaySound(int event, bool placed, float x, float y);
// Stops every sound when the mute has just been switched on.
void FollowMute();
// Hands the shell the sounds above; called before StartUp.
void InstallSound();
