// The program's command line: how the picture is shown and what is played.
#pragma once

struct LaunchOptions {
    int scale;              // whole enlargement of the window, 1 to 8; 0 when not given
    bool scaleAuto;         // --scale auto: the largest whole scale that fits the screen
    bool fullscreen;        // --fullscreen: the desktop's resolution, the picture centred
    bool fit;               // --fit: the largest 4:3 picture, whole scale or not
    const char* replayPath; // --replay FILE: watch a recorded run; null when not given
    const char* recordsServer; // --records URL: the board's server new best runs go to; null when not given
    const char* recordsName;   // --name NAME: the player's name on the board; null when not given
    bool daily;             // --daily: seeded from the UTC date, the same zombies for everyone that day
    bool volumeGiven;       // --volume N was given
    int volume;             // its N, the music from 0 to 100
    bool soundVolumeGiven;  // --sound-volume N was given
    int soundVolume;        // its N, the sound effects from 0 to 100
    const char* mapPath;    // --map FILE: the map every game is played on; null for the shipped map
    const char* racePath;   // --race FILE: the run raced (a .qreplay or a ghost); null when not given
    long long boardMap;     // --board-map ID: the board's published map played, fetched from its server; 0 when not given
};

enum OptionsOutcome { OptionsPlay = 0, OptionsHelpShown = 1, OptionsRefused = 2 };

extern LaunchOptions Launch;  // what the command line asked for; all off without options

// Reads the command line into Launch; prints the help on stdout or a one-line complaint on
// stderr and says so when the program should stop before opening a window.
OptionsOutcome ParseLaunchOptions(int argc, char** argv);
