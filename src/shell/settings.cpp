/*
 * Reads settings.ini into a Settings and writes it back as name = value lines. ParseSettings cuts
 * the text into lines, and TakeLine finds each name's id and lets TakeValue check and store the
 * value; a bad line costs only itself and a message on stderr. FormatSettings goes the other way,
 * through the same ids and names, and leaves out what is unset. Ids, names and the fields reached
 * through IntField must therefore stay in step.
 */
#include "shell/settings.h"

#include <SDL_keysym.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/files.h"

const char SettingsFileName[] = "settings.ini";
const char* const KeyActionNames[KeyActionCount] = {"up", "left", "down", "right", "pause", "mute"};

// Every name the file knows, in the order the game writes them.
enum SettingId {
    // The value of an id is its index in SettingNames and its place in the written file, so a new
    // setting goes into both lists at the same position.
    IdCameraZoom, IdScreenOverlay, IdFullscreen, IdScale, IdMusicVolume, IdMusicMute,
    // The key ids take one block of KeyActionCount values, and id - IdKeyFirst is the index into
    // the keys of Settings. With six actions the block is 6 to 11 and IdRecordsServer is 12.
    IdKeyFirst, IdRecordsServer = IdKeyFirst + KeyActionCount, IdRecordsName,
    IdRace, SettingIdCount
};

// The names have to be lower case, because SameText lowers only the text from the file. An id
// without a name would leave a null here, which FindSetting would pass on to strlen.
static const char* const SettingNames[SettingIdCount] = {
    "camera_zoom", "screen_overlay", "fullscreen", "scale", "music_volume", "music_mute",
    "key_up", "key_left", "key_down", "key_right", "key_pause", "key_mute",
    "records_server", "records_name",
    "race",
};

// Several names may share one symbol. Reading accepts them all, while WriteKeyName takes the first
// match: "enter" in the file comes back as "return".
struct KeyName {
    const char* name;
    int sym;
};

// Keys that are not a single printable character, by the names SDL itself gives them where it
// has one.
static const KeyName NamedKeys[] = {
    {"space", SDLK_SPACE}, {"tab", SDLK_TAB}, {"return", SDLK_RETURN}, {"enter", SDLK_RETURN},
    {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE}, {"delete", SDLK_DELETE},
    {"up", SDLK_UP}, {"down", SDLK_DOWN}, {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
    {"insert", SDLK_INSERT}, {"home", SDLK_HOME}, {"end", SDLK_END},
    {"page up", SDLK_PAGEUP}, {"page down", SDLK_PAGEDOWN},
    {"left shift", SDLK_LSHIFT}, {"right shift", SDLK_RSHIFT}, {"left ctrl", SDLK_LCTRL},
    {"right ctrl", SDLK_RCTRL}, {"left alt", SDLK_LALT}, {"right alt", SDLK_RALT},
    {"keypad 0", SDLK_KP0}, {"keypad 1", SDLK_KP1}, {"keypad 2", SDLK_KP2}, {"keypad 3", SDLK_KP3},
    {"keypad 4", SDLK_KP4}, {"keypad 5", SDLK_KP5}, {"keypad 6", SDLK_KP6}, {"keypad 7", SDLK_KP7},
    {"keypad 8", SDLK_KP8}, {"keypad 9", SDLK_KP9}, {"keypad enter", SDLK_KP_ENTER},
    {"keypad .", SDLK_KP_PERIOD}, {"keypad /", SDLK_KP_DIVIDE}, {"keypad *", SDLK_KP_MULTIPLY},
    {"keypad -", SDLK_KP_MINUS}, {"keypad +", SDLK_KP_PLUS},
    {"f1", SDLK_F1}, {"f2", SDLK_F2}, {"f3", SDLK_F3}, {"f4", SDLK_F4}, {"f5", SDLK_F5}, {"f6", SDLK_F6},
    {"f7", SDLK_F7}, {"f8", SDLK_F8}, {"f9", SDLK_F9}, {"f10", SDLK_F10}, {"f11", SDLK_F11}, {"f12", SDLK_F12},
};
static const int NamedKeyCount = sizeof(NamedKeys) / sizeof(NamedKeys[0]);

static bool SameText(const char* a, size_t length, const char* b) {
    // The first text is a slice of a line without a terminator, so its length is compared before
    // any character is.
    if (strlen(b) != length) return false;
    for (size_t i = 0; i < length; i++) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? (char)(a[i] + 32) : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// SDL 1.2's symbol for a printable character is the character itself (letters lower case);
// a few characters have no symbol of their own.
static bool IsSymbolCharacter(int c) {
    // What passes is 33 to 122 without '%' and the capitals. The space is left out and goes by its
    // name, since a bare one would be trimmed away as a blank.
    return c >= 33 && c <= 126 && c != '%' && !(c >= 'A' && c <= 'Z') && c < 123;
}

int KeySymbolForName(const char* name, size_t length) {
    if (length == 1) {
        // 'W' (87) becomes 119, the symbol of 'w'. The cast keeps bytes above 127 from turning
        // negative.
        int c = name[0] >= 'A' && name[0] <= 'Z' ? name[0] + 32 : (unsigned char)name[0];
        // A single character is settled here and never looked up among the names; 0 means no key.
        return IsSymbolCharacter(c) ? c : 0;
    }
    for (int i = 0; i < NamedKeyCount; i++) {
        if (SameText(name, length, NamedKeys[i].name)) return NamedKeys[i].sym;
    }
    return 0;
}

bool WriteKeyName(int sym, char* out, size_t room) {
    if (room < 2) return false;
    if (IsSymbolCharacter(sym)) {
        out[0] = (char)sym;
        out[1] = 0;
        return true;
    }
    for (int i = 0; i < NamedKeyCount; i++) {
        // A name that had to be cut short counts as a failure, as it could not be read back.
        if (NamedKeys[i].sym == sym) return snprintf(out, room, "%s", NamedKeys[i].name) < (int)room;
    }
    return false;
}

Settings UnsetSettings() {
    Settings settings;
    // For a key the 0 left here means not set, and so does an empty server or name. A switch or
    // the music volume needs SettingUnset, because 0 there is off or silent.
    memset(&settings, 0, sizeof settings);
    settings.cameraZoom = settings.screenOverlay = settings.fullscreen = SettingUnset;
    settings.scale = settings.musicVolume = settings.musicMute = SettingUnset;
    settings.race = SettingUnset;
    return settings;
}

// ---- Reading

static void LeaveOut(const char* fileName, int lineNumber, const char* why, const char* what, size_t length) {
    // Only the start of a long text is quoted. The length also bounds the printing, as the text
    // has no terminator of its own.
    if (length > 40) length = 40;
    fprintf(stderr, "quorb: %s line %d: %s%s%.*s%s; left out\n", fileName, lineNumber, why, what ? " '" : "",
            (int)length, what ? what : "", what ? "'" : "");
}

static bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Moves the caller's pointer and length and leaves the text alone; a text of blanks alone ends
// with length 0.
static void Trim(const char** text, size_t* length) {
    while (*length > 0 && IsBlank(**text)) (*text)++, (*length)--;
    while (*length > 0 && IsBlank((*text)[*length - 1])) (*length)--;
}

// The row is the value stored: 0 for the words that mean off, 1 for those that mean on.
static const char* const SwitchWords[2][4] = {{"off", "no", "false", "0"}, {"on", "yes", "true", "1"}};

static int ReadSwitch(const char* value, size_t length) {
    for (int state = 0; state < 2; state++) {
        for (const char* word : SwitchWords[state]) {
            if (SameText(value, length, word)) return state;
        }
    }
    return SettingUnset;
}

// A plain whole number from low to high (digits only, at most three); SettingUnset otherwise.
static int ReadNumber(const char* value, size_t length, int low, int high) {
    // Three digits at most keep the sum below 1000, so it cannot overflow before the range is
    // checked.
    if (length == 0 || length > 3) return SettingUnset;
    int number = 0;
    for (size_t i = 0; i < length; i++) {
        if (value[i] < '0' || value[i] > '9') return SettingUnset;
        number = number * 10 + (value[i] - '0');
    }
    return number >= low && number <= high ? number : SettingUnset;
}

static int ReadScaleValue(const char* value, size_t length) {
    if (SameText(value, length, "auto")) return SettingsScaleAuto;
    return ReadNumber(value, length, 1, 8);
}

// Gives reading and writing one place that ties an id to its field. The default case takes every
// other id for a key, so the two text settings must be handled before the call: their ids would
// index past the keys. A new number or switch needs a case of its own.
static int* IntField(Settings& settings, int id) {
    switch (id) {
    case IdCameraZoom: return &settings.cameraZoom;
    case IdScreenOverlay: return &settings.screenOverlay;
    case IdFullscreen: return &settings.fullscreen;
    case IdScale: return &settings.scale;
    case IdMusicVolume: return &settings.musicVolume;
    case IdMusicMute: return &settings.musicMute;
    case IdRace: return &settings.race;
    default: return &settings.keys[id - IdKeyFirst];
    }
}

// Why the value does not suit the name; null when it does (and it is then stored).
static const char* TakeValue(Settings& settings, int id, const char* value, size_t length) {
    if (id == IdRecordsServer || id == IdRecordsName) {
        char* field = id == IdRecordsServer ? settings.recordsServer : settings.recordsName;
        size_t room = id == IdRecordsServer ? sizeof settings.recordsServer : sizeof settings.recordsName;
        // A text as long as the field is refused too, since the terminator needs the last byte.
        if (length >= room) return "a value too long for";
        memcpy(field, value, length);
        field[length] = 0;
        return nullptr;
    }
    int number;
    const char* complaint;
    if (id == IdScale) {
        number = ReadScaleValue(value, length), complaint = "not a scale from 1 to 8 or auto for";
    } else if (id == IdMusicVolume) {
        number = ReadNumber(value, length, 0, 100), complaint = "not a volume from 0 to 100 for";
    } else if (id >= IdKeyFirst && id < IdRecordsServer) {
        number = KeySymbolForName(value, length), complaint = "not a key name for";
        // KeySymbolForName says 0 for an unknown name; it is turned into the one failure value
        // tested below.
        if (number == 0) number = SettingUnset;
    } else {
        number = ReadSwitch(value, length), complaint = "not on or off for";
    }
    // The field is not touched on a refusal, so a good value from an earlier line stands.
    if (number == SettingUnset) return complaint;
    *IntField(settings, id) = number;
    return nullptr;
}

static int FindSetting(const char* name, size_t length) {
    for (int id = 0; id < SettingIdCount; id++) {
        if (SameText(name, length, SettingNames[id])) return id;
    }
    return -1;
}

// Control characters (a NUL, an escape) mean the line is not text someone wrote.
static bool IsText(const char* line, size_t length) {
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)line[i];
        // Bytes from 128 up pass, so UTF-8 text is accepted; the unsigned type keeps them from
        // looking like control characters.
        if (c < 32 && c != '\t') return false;
        if (c == 127) return false;
    }
    return true;
}

static void TakeLine(Settings& settings, const char* line, size_t length, const char* fileName, int lineNumber) {
    // The carriage return of a Windows line ending has to go before IsText, which would refuse the
    // whole line for it.
    if (length > 0 && line[length - 1] == '\r') length--;
    if (length > SettingsMaxLine) return LeaveOut(fileName, lineNumber, "longer than 1000 characters", nullptr, 0);
    if (!IsText(line, length)) return LeaveOut(fileName, lineNumber, "not text", nullptr, 0);
    Trim(&line, &length);
    // Only a mark at the start of the trimmed line makes a comment; a '#' later on belongs to the
    // value.
    if (length == 0 || line[0] == '#' || line[0] == ';') return;
    // The first '=' divides the line, so a value may contain more of them, as a URL can.
    const char* equals = (const char*)memchr(line, '=', length);
    if (!equals) return LeaveOut(fileName, lineNumber, "not a 'name = value' line:", line, length);
    const char* name = line;
    size_t nameLength = (size_t)(equals - line);
    const char* value = equals + 1;
    // Worked out before the name is trimmed, while nameLength still reaches up to the '='. "scale
    // = 4" has 9 characters, 6 of them before the '=', which leaves 2 for " 4"; trimming then
    // gives lengths 5 and 1.
    size_t valueLength = length - nameLength - 1;
    Trim(&name, &nameLength);
    Trim(&value, &valueLength);
    int id = FindSetting(name, nameLength);
    if (id < 0) return LeaveOut(fileName, lineNumber, "unknown name", name, nameLength);
    const char* complaint = TakeValue(settings, id, value, valueLength);
    if (complaint) {
        fprintf(stderr, "quorb: %s line %d: '%.*s' is %s %s; left out\n", fileName, lineNumber,
                (int)(valueLength > 40 ? 40 : valueLength), value, complaint, SettingNames[id]);
    }
}

// Lines are taken in order into one Settings, so the last valid line for a name wins.
Settings ParseSettings(const char* text, size_t size, const char* fileName) {
    Settings settings = UnsetSettings();
    // Editors on Windows may start the file with a byte-order mark.
    if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, size -= 3;
    int lineNumber = 1;
    while (size > 0) {
        const char* end = (const char*)memchr(text, '\n', size);
        size_t length = end ? (size_t)(end - text) : size;
        TakeLine(settings, text, length, fileName, lineNumber++);
        // The newline is counted only when there is one; the last line may end with the text.
        size_t taken = end ? length + 1 : length;
        text += taken;
        size -= taken;
    }
    return settings;
}

// ---- Writing

static bool Append(char* out, size_t room, size_t* used, const char* format, const char* name, const char* value) {
    int length = snprintf(out + *used, room - *used, format, name, value);
    // A piece that does not fit leaves the used count as it was and is reported, so that no caller
    // takes a cut line for a whole one.
    if (length < 0 || (size_t)length >= room - *used) return false;
    *used += (size_t)length;
    return true;
}

// The value of one setting as the file writes it; false when it is not set.
static bool WriteValue(const Settings& settings, int id, char* value, size_t room) {
    if (id == IdRecordsServer || id == IdRecordsName) {
        const char* text = id == IdRecordsServer ? settings.recordsServer : settings.recordsName;
        return text[0] && snprintf(value, room, "%s", text) < (int)room;
    }
    // The cast only lets IntField serve here as well; the field is read and not changed.
    int number = *IntField(const_cast<Settings&>(settings), id);
    if (id >= IdKeyFirst && id < IdRecordsServer) return number != 0 && WriteKeyName(number, value, room);
    if (number == SettingUnset) return false;
    if (id == IdScale && number == SettingsScaleAuto) return snprintf(value, room, "auto") > 0;
    if (id == IdScale || id == IdMusicVolume) return snprintf(value, room, "%d", number) > 0;
    return snprintf(value, room, "%s", number ? "on" : "off") > 0;
}

// Builds the text from the Settings alone, so a player's own comments and the lines left out at
// reading are not written back. The result is 0 when the room runs out, never the size of a
// partial text.
size_t FormatSettings(const Settings& settings, char* out, size_t room) {
    size_t used = 0;
    if (!Append(out, room, &used, "%s%s", "# Quorb's settings, rewritten by the game whenever they change.\n",
                "# Each line is name = value; quorb(6) lists them.\n")) {
        return 0;
    }
    for (int id = 0; id < SettingIdCount; id++) {
        char value[RecordsServerSize + 16];
        // An unset value gets no line, so the game's own default goes on applying at the next
        // start.
        if (!WriteValue(settings, id, value, sizeof value)) continue;
        if (!Append(out, room, &used, "%s = %s\n", SettingNames[id], value)) return 0;
    }
    return used;
}

// ---- The file

Settings LoadSettingsFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        // A file that does not exist is the normal state before the first save and passes without
        // a word.
        if (errno != ENOENT) fprintf(stderr, "quorb: cannot read %s: %s; the game's own settings apply\n", path, strerror(errno));
        return UnsetSettings();
    }
    // One byte more than the limit is asked for, so a file that is too long shows itself by
    // filling it. The static buffer is shared between calls, so two loads must not run at once.
    static char text[SettingsMaxFileBytes + 1];
    size_t size = fread(text, 1, sizeof text, file);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        fprintf(stderr, "quorb: cannot read %s; the game's own settings apply\n", path);
        return UnsetSettings();
    }
    if (size > SettingsMaxFileBytes) {
        // The line the limit cuts through is left out with the rest.
        fprintf(stderr, "quorb: %s is longer than %d bytes; what lies beyond is left out\n", path, SettingsMaxFileBytes);
        // Goes back to the end of the last whole line, so half a value is not taken for a real
        // one; without any newline nothing is left.
        size = SettingsMaxFileBytes;
        while (size > 0 && text[size - 1] != '\n') size--;
    }
    return ParseSettings(text, size, path);
}

bool SaveSettingsFile(const char* path, const Settings& settings) {
    // Lasts for the whole run: settings are saved at every change, and a folder that cannot be
    // written would otherwise bring the same complaint each time.
    static bool failureReported = false;
    char text[8192];
    size_t size = FormatSettings(settings, text, sizeof text);
    // A size of 0 means the text did not fit, and the file on disk is then left as it is.
    if (size > 0 && WriteFileAtomically(path, text, size)) return true;
    if (!failureReported) fprintf(stderr, "quorb: cannot write %s; the settings are kept for this run only\n", path);
    failureReported = true;
    return false;
}
