#include "shell/preferences.h"

#include <SDL_mixer.h>

#include "frontend/menus.h"
#include "shell/keyboard.h"
#include "shell/options.h"
#include "shell/sound_hooks.h"

Settings PlayerSettings = UnsetSettings();
int MusicVolumePercent = SettingUnset;
bool MusicMuted = false;
int SoundVolumePercent = SettingUnset;

// SDL_mixer's level when nobody has chosen one: the game's own, from before there were settings.
enum { GameMusicVolume = 100 };
// The sounds' level when nobody has chosen one: under the music, as effects sit in a mix.
enum { GameSoundVolume = 70 };

// The window the file asks for, unless the command line chose one for this run.
static void ApplyWindowChoice(const Settings& settings) {
    if (Launch.scale || Launch.scaleAuto || Launch.fullscreen) return;
    if (settings.fullscreen == 1) Launch.fullscreen = true;
    if (settings.scale == SettingsScaleAuto) Launch.scaleAuto = true;
    if (settings.scale >= 1 && settings.scale <= 8) Launch.scale = settings.scale;
}

void ApplyPlayerSettings() {
    PlayerSettings = LoadSettingsFile(SettingsFileName);
    const Settings& s = PlayerSettings;
    if (s.cameraZoom != SettingUnset) CameraZoomEnabled = (Uint8)s.cameraZoom;
    if (s.screenOverlay != SettingUnset) ScreenOverlayEnabled = (Uint8)s.screenOverlay;
    MusicVolumePercent = Launch.volumeGiven ? Launch.volume : s.musicVolume;
    MusicMuted = s.musicMute == 1;
    SoundVolumePercent = Launch.soundVolumeGiven ? Launch.soundVolume : s.soundVolume;
    ApplyWindowChoice(s);
    BindKeys(s);
}

int MusicMixVolume() {
    if (MusicMuted) return 0;
    if (MusicVolumePercent == SettingUnset) return GameMusicVolume;
    return (MusicVolumePercent * MIX_MAX_VOLUME + 50) / 100;
}

float SoundMixLevel() {
    if (MusicMuted) return 0;
    return (SoundVolumePercent == SettingUnset ? GameSoundVolume : SoundVolumePercent) / 100.0f;
}

void ToggleMusicMute() {
    MusicMuted = !MusicMuted;
    Mix_VolumeMusic(MusicMixVolume());
    if (SoundHooks.muteChanged) SoundHooks.muteChanged();
    PlayerSettings.musicMute = MusicMuted ? 1 : 0;
    SaveSettingsFile(SettingsFileName, PlayerSettings);
}

void KeepOptions() {
    PlayerSettings.cameraZoom = CameraZoomEnabled;
    PlayerSettings.screenOverlay = ScreenOverlayEnabled;
    SaveSettingsFile(SettingsFileName, PlayerSettings);
}

// The scale kept with it is the window this run opens when it leaves full screen.
void KeepWindowChoice(bool fullscreen) {
    PlayerSettings.fullscreen = fullscreen ? 1 : 0;
    PlayerSettings.scale = Launch.scaleAuto ? SettingsScaleAuto : Launch.scale ? Launch.scale : 1;
    SaveSettingsFile(SettingsFileName, PlayerSettings);
}
