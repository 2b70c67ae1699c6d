// The player's settings file, settings.ini: plain "name = value" lines read at start and
// written whole whenever the player changes something the game keeps.
#pragma once
#include <cstddef>

// What a bound key does; each stands for the key the game itself reads for it.
enum KeyAction { ActionUp, ActionLeft, ActionDown, ActionRight, ActionPause, ActionMute, KeyActionCount };

enum { SettingUnset = -1 };            // a value the file does not give: the game's own applies
enum { SettingsScaleAuto = 9 };        // scale = auto
enum { SettingsMaxLine = 1000 };       // longer lines are left out whole
enum { SettingsMaxFileBytes = 65536 }; // what lies beyond is left out
enum { RecordsServerSize = 256, RecordsNameSize = 64 };

struct Settings {
    int cameraZoom;              // 0 or 1; SettingUnset when not given
    int screenOverlay;           // 0 or 1; SettingUnset when not given
    int fullscreen;              // 0 or 1; SettingUnset when not given
    int scale;                   // 1 to 8 or SettingsScaleAuto; SettingUnset when not given
    int musicVolume;             // 0 to 100; SettingUnset when not given
    int musicMute;               // 0 or 1; SettingUnset when not given
    int keys[KeyActionCount];    // SDL key symbol bound to each action; 0 when not bound
    char recordsServer[RecordsServerSize];  // the board's server, kept for its client; "" when not given
    char recordsName[RecordsNameSize];      // the player's name on the board; "" when not given
    int race;                    // 0 or 1: the ghost and splits of the best run; SettingUnset when not given
};

extern const char SettingsFileName[];     // "settings.ini", in the player's folder
extern const char* const KeyActionNames[KeyActionCount];  // "up", "left", ... as in key_up

// A record with nothing given.
Settings UnsetSettings();
// Reads the text of a settings file; every line it cannot use is named once on stderr (with
// fileName and its number) and left out, the rest is used.
Settings ParseSettings(const char* text, size_t size, const char* fileName);
// The text that ParseSettings reads back into the same record; unset values are left out.
size_t FormatSettings(const Settings& settings, char* out, size_t room);
// The SDL key symbol of a key name as the file writes it ("z", "space", "left shift", "f5");
// 0 when there is none.
int KeySymbolForName(const char* name, size_t length);
// Writes the file's name for an SDL key symbol; false when it has none or it does not fit.
bool WriteKeyName(int sym, char* out, size_t room);

// Reads the file at path; a missing file is an empty one, an unreadable one is named on stderr.
Settings LoadSettingsFile(const char* path);
// Writes the whole file in the place of the old one; false, with the old file whole, when it
// cannot (named once a run on stderr).
bool SaveSettingsFile(const char* path, const Settings& settings);
