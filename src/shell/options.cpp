/*
 * Turns the command line into the global Launch, or prints one complaint on stderr and gives up.
 * ParseLaunchOptions clears Launch, looks for a request for help, lets ReadOption take the
 * arguments one option at a time, and last checks the combinations that no single option can
 * judge. ReadOption moves the caller's index over each value it takes and passes numbers to
 * helpers that store them only once they have been checked. After a refusal Launch still holds
 * whatever was read before the complaint, so the outcome must be looked at first.
 */
#include "shell/options.h"

#include <cstdio>
#include <cstring>

LaunchOptions Launch;

static const char HelpText[] =
    "Usage: quorb [options]\n"
    "Shoot down all 1000 zombies as fast as you can.\n"
    "\n"
    "  --scale N         a window N times 640x480 (N from 1 to 8), crisp pixels\n"
    "  --scale auto      the largest whole scale whose window fits the screen\n"
    "  --fullscreen      the whole screen at the desktop's resolution, the picture centred\n"
    "  --fit             with --fullscreen or --scale auto: the largest 4:3 picture that fits,\n"
    "                    even between whole scales\n"
    "  --map FILE        play every game on the map in FILE (checked first; its best time,\n"
    "                    best run and ghost are kept apart, under maps/)\n"
    "  --board-map ID    play every game on the board's published map ID, fetched from the\n"
    "                    server of --records (checked first; new best runs go to its board)\n"
    "  --replay FILE     watch a recorded run (.qreplay)\n"
    "  --records URL     send each new best run to the board at URL (e.g. http://host:8080)\n"
    "  --name NAME       your name on the board (3 to 16 letters, digits, - or _)\n"
    "                    (both may also be set as records_server and records_name in settings.ini)\n"
    "  --daily           the daily run: the first game meets the zombies everyone meets\n"
    "                    this UTC day\n"
    "  --volume N        the music from 0 (silent) to 100 (full) for this run\n"
    "  --sound-volume N  the sound effects from 0 (silent) to 100 (full) for this run\n"
    "  --race FILE       race the run in FILE (a .qreplay, yours or the board's, or a .qghost):\n"
    "                    its runner as a ghost, and the split times each 100 kills\n"
    "  --help            show this text\n"
    "\n"
    "Alt+Enter or F11 switches between the window and fullscreen. M turns the music and the\n"
    "sounds off and on. G turns the ghost and split times of the raced run (your best, unless\n"
    "--race) off and on.\n"
    "The keys at the W, A, S, D places of your keyboard walk, whatever their letters (Z, Q, S, D\n"
    "on AZERTY), and so do the arrows.\n"
    "\n"
    "settings.ini in the game's folder keeps the options, the window, the music, the sounds and\n"
    "the keys, as name = value lines (the command line wins for its run): camera_zoom,\n"
    "screen_overlay, fullscreen (on or off), scale (1 to 8 or auto), music_volume (0 to 100),\n"
    "music_mute, sound_volume (0 to 100), key_up, key_left, key_down, key_right, key_pause,\n"
    "key_mute (a key: z, space, left shift, f5, keypad 8, ...), records_server, records_name,\n"
    "race (on or off). The game writes it when you change one.\n"
    "\n"
    "Gamepads: the left stick or the d-pad walks, the right stick aims, the right trigger\n"
    "or shoulder fires, Start pauses; in the menus either stick moves the pointer, A clicks.\n"
    "A pad the game does not know is arranged with QUORB_PAD_LAYOUT, a list of role=source:\n"
    "  roles    lx ly rx ry (sticks), lt rt (triggers), a b x y lb rb back start ls rs,\n"
    "           up down left right, dpad\n"
    "  sources  aN (axis N; -aN reversed, +aN or -aN its half), bN (button N),\n"
    "           hN.up, hN.down, hN.left, hN.right (hat N; dpad=hN for all four), none\n"
    "  a layout's name first starts from it: xbox, playstation, switch, deck, standard,\n"
    "           xbox-windows, playstation-windows\n"
    "  e.g. QUORB_PAD_LAYOUT=\"playstation,start=b10,ly=-a1\"\n";

// The result is false on every path, so a reader can complain and fail in one return statement. A
// null value leaves out the quoted part, for complaints about something absent.
static bool Refuse(const char* what, const char* value) {
    if (value) {
        fprintf(stderr, "quorb: %s: '%s' (see quorb --help)\n", what, value);
    } else {
        fprintf(stderr, "quorb: %s (see quorb --help)\n", what);
    }
    return false;
}

// A whole number from 1 to 8, written plainly (no sign, no spaces, no leading zero).
static bool ReadScale(const char* text) {
    if (strcmp(text, "auto") == 0) {
        // Both fields are set in either form, so the last --scale wins: after "--scale 3 --scale
        // auto" the scale is 0 again and only scaleAuto stands.
        Launch.scaleAuto = true;
        Launch.scale = 0;
        return true;
    }
    // Exactly one character is accepted, which turns away "08", "+4" and the empty string without
    // any parsing; '6' - '0' then gives 6.
    if (strlen(text) != 1 || text[0] < '1' || text[0] > '8') {
        return Refuse("--scale takes a whole number from 1 to 8 or 'auto', not", text);
    }
    Launch.scale = text[0] - '0';
    Launch.scaleAuto = false;
    return true;
}

// A whole number from 0 to 100, written plainly, for the option named; -1 after a complaint.
static int ReadVolume(const char* option, const char* text) {
    size_t length = strlen(text);
    int volume = 0;
    for (size_t i = 0; i < length && length <= 3; i++) {
        // A character that is no digit puts the number at 1000, and later digits can only raise
        // it: "x12" goes 1000, 10001, 100012 and fails the limit of 100. A text longer than three
        // characters skips the loop and is refused by its length, so the sum cannot overflow.
        volume = text[i] >= '0' && text[i] <= '9' ? volume * 10 + (text[i] - '0') : 1000;
    }
    if (length > 0 && length <= 3 && volume <= 100) return volume;
    // The longer option, --sound-volume, makes a text of 54 characters, which fits with its
    // terminator; a longer option name or wording needs the size looked at again.
    char what[64];
    snprintf(what, sizeof what, "%s takes a whole number from 0 to 100, not", option);
    Refuse(what, text);
    return -1;
}

// --volume N or --sound-volume N.
static bool TakeVolume(const char* option, const char* text) {
    int volume = ReadVolume(option, text);
    if (volume < 0) return false;
    // The third character tells --sound-volume from --volume. The Given flag is kept beside the
    // number because 0 is a real choice, silence, and could not also mean that the option was
    // absent.
    bool sound = option[2] == 's';
    (sound ? Launch.soundVolume : Launch.volume) = volume;
    (sound ? Launch.soundVolumeGiven : Launch.volumeGiven) = true;
    return true;
}

// A map's number on the board: a whole number from 1, written plainly, of at most 15 digits.
static bool ReadBoardMap(const char* text) {
    size_t length = strlen(text);
    long long id = 0;
    // A character that is no digit makes the number -1, and it stays negative whatever digits
    // follow: "1x9" goes 1, -1, -10 + 9 = -1. Fifteen digits at most keep it far inside a long
    // long.
    for (size_t i = 0; i < length && length <= 15; i++) id = text[i] >= '0' && text[i] <= '9' ? id * 10 + (text[i] - '0') : -1;
    if (length == 0 || length > 15 || text[0] == '0' || id <= 0)
        return Refuse("--board-map takes a map's number on the board, not", text);
    // The number is above 0 here, so 0 in Launch can stand for no board map.
    Launch.boardMap = id;
    return true;
}

// Takes the option at argv[*at] (and its value, if it has one); false after a complaint.
static bool ReadOption(int argc, char** argv, int* at) {
    const char* option = argv[*at];
    if (strcmp(option, "--fullscreen") == 0) {
        Launch.fullscreen = true;
        return true;
    }
    if (strcmp(option, "--fit") == 0) {
        Launch.fit = true;
        return true;
    }
    if (strcmp(option, "--records") == 0 || strcmp(option, "--name") == 0) {
        // The third character is enough here, as the comparison above lets only the two names
        // through. Launch keeps a pointer into argv, not a copy, so the argument strings must stay
        // unchanged while it is used.
        const char** field = option[2] == 'r' ? &Launch.recordsServer : &Launch.recordsName;
        // An empty argument counts as a missing one. The index moves only after this check, so
        // argv is not read past its end.
        if (*at + 1 >= argc || !*argv[*at + 1])
            return Refuse(option[2] == 'r' ? "--records needs a URL" : "--name needs a name", nullptr);
        *field = argv[++*at];
        return true;
    }
    if (strcmp(option, "--race") == 0 || strcmp(option, "--map") == 0) {
        bool race = option[2] == 'r';
        if (*at + 1 >= argc || !*argv[*at + 1]) return Refuse(race ? "--race needs a file" : "--map needs a file", nullptr);
        (race ? Launch.racePath : Launch.mapPath) = argv[++*at];
        return true;
    }
    if (strcmp(option, "--board-map") == 0) {
        if (*at + 1 >= argc) return Refuse("--board-map needs a map's number", nullptr);
        // The index now stands on the value, and the loop in ParseLaunchOptions steps from there
        // to the next option.
        return ReadBoardMap(argv[++*at]);
    }
    if (strcmp(option, "--daily") == 0) {
        Launch.daily = true;
        return true;
    }
    bool volume = strcmp(option, "--volume") == 0 || strcmp(option, "--sound-volume") == 0;
    bool takesValue = strcmp(option, "--scale") == 0 || strcmp(option, "--replay") == 0 || volume;
    // Unknown names are refused before a value is looked for, so a mistyped last option is called
    // unknown and not short of a value.
    if (!takesValue) return Refuse("unknown option", option);
    if (*at + 1 >= argc) return Refuse("this option needs a value:", option);
    const char* value = argv[++*at];
    if (volume) return TakeVolume(option, value);
    // The volumes must be dealt with first: --sound-volume has the same third letter as --scale.
    if (option[2] == 's') return ReadScale(value);
    if (!*value) return Refuse("--replay needs a file", nullptr);
    Launch.replayPath = value;
    return true;
}

OptionsOutcome ParseLaunchOptions(int argc, char** argv) {
    Launch = LaunchOptions();
    // Help is looked for in a pass of its own, so it is shown even when an earlier argument would
    // be refused. This pass does not know which arguments are values: "--replay --help" shows the
    // help too.
    for (int at = 1; at < argc; at++) {
        if (strcmp(argv[at], "--help") == 0 || strcmp(argv[at], "-h") == 0) {
            fputs(HelpText, stdout);
            return OptionsHelpShown;
        }
    }
    for (int at = 1; at < argc; at++) {
        if (!ReadOption(argc, argv, &at)) return OptionsRefused;
    }
    // Checked after all the options are in, so the order in which they were given does not matter.
    if (Launch.boardMap && Launch.mapPath) {
        Refuse("--map and --board-map each name the map played: give one", nullptr);
        return OptionsRefused;
    }
    // Fitting changes nothing for a window of a fixed scale, so --fit alone or with "--scale 2" is
    // refused and not silently ignored.
    if (Launch.fit && !Launch.fullscreen && !Launch.scaleAuto) {
        Refuse("--fit goes with --fullscreen or --scale auto", nullptr);
        return OptionsRefused;
    }
    return OptionsPlay;
}
