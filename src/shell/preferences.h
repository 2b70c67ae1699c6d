// The player's settings at work: read from settings.ini at start, each applied where it
// belongs unless the command line says otherwise, and the file rewritten whenever the player
// changes one of them (an option, the music, the window).
#pragma once
#include "shell/settings.h"

extern Settings PlayerSettings;  // as read at start, with the player's changes since
extern int MusicVolumePercent;   // 0 to 100; SettingUnset: the game's own level
extern bool MusicMuted;          // M, the page's button, or the settings; mutes the sounds too
extern int SoundVolumePercent;   // the sound effects, 0 to 100; SettingUnset: the game's own level

// Reads settings.ini from the working folder and applies it; writes nothing.
void ApplyPlayerSettings();
// The level SDL_mixer plays the music at now: 0 while muted.
int MusicMixVolume();
// The share of full scale the sound effects play at now, 0 to 1: 0 while muted.
float SoundMixLevel();
// Mutes or unmutes the music and the sounds and keeps the choice.
void ToggleMusicMute();
// Keeps the two options as the options screen has just left them.
void KeepOptions();
// Keeps the window choice as the switch between window and full screen has just left it.
void KeepWindowChoice(bool fullscreen);
