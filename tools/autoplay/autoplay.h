// Playing whole games headless with the game's own code, and what a run reports.
#pragma once
#include <SDL.h>
#include <string>

#include "replay/recorder.h"
#include "replay/world_facts.h"

struct AutoplayOptions {
    unsigned seed = 1;         // the random seed the game starts from
    int frameMs = 16;          // the fixed length of every frame
    long frameLimit = 200000;  // frames per game at most
    bool draw = true;          // draw the world each frame as the game does
    int screenshotEvery = 0;   // save the screen every N frames (0: never)
    long screenshotFrom = 0;   // from this frame on
    long pauseShotFrame = 0;   // after this frame, open the pause overlay and save it (0: never)
    std::string screenshotDir = ".";
    int progressEvery = 0;     // print a progress line every N frames (0: never)
    bool checkEveryFrame = false;  // check the world's consistency after every frame
    std::string recordPath;    // write the game as a replay there ("" for none)
    bool session = false;      // later games carry on from the earlier ones as in one program run
    long leaveFrame = 0;       // after this frame, leave the game through the overlay's Exit (0: never)
    bool unmarked = false;     // record without the bot's mark, as if a person had played
};

struct GameSummary {
    bool won = false, lost = false;
    long frames = 0;
    int runTimeMs = 0;
    int zombiesLeft = 0;
    long shots = 0, hits = 0, carves = 0;
    float health = 0;
    double updateMedianUs = 0, updateP99Us = 0, updateMaxUs = 0;
    double drawMedianUs = 0, drawP99Us = 0, drawMaxUs = 0;
    Uint64 worldHash = 0;
    Uint64 pictureHash = 0;  // of every frame's screen, when drawing
    double wallSeconds = 0;  // how long playing the game took here
    int startActors = 0, startZombies = 0;  // in the bins right after the set-up
    Uint64 startTerrainHash = 0;            // of the terrain right after the set-up
    long residentKb = 0;                    // the program's resident memory at the game's end
    std::string inconsistency;  // the first fault the frame checks found, with its frame
    bool left = false;          // the game was left through the overlay
    std::string replayFault;    // why the replay could not be written ("" when it was or none was asked)
};

// Opens the headless 640x480x32 screen and loads the media from the current folder.
bool StartAutoplay();
// Plays one game from the set-up to its end or the frame limit; the same options give the same game.
GameSummary PlayGame(const AutoplayOptions& options);
// A hash of every terrain rectangle, in walking order.
Uint64 TerrainHash();
// Whether every actor sits in the bin its position maps to (but for one knocked back by this
// frame's shot, or one waiting for room in a full cell) and all counts are within their caps;
// otherwise says why.
bool WorldIsConsistent(std::string* why);
// Resident memory of this program in kB, 0 where /proc does not tell.
long ResidentKb();
// Prints a summary as one block of lines.
void PrintSummary(const GameSummary& summary);
