// A raced run's runner frame by frame, with its split times; and the ghost file that keeps them
// beside the best run, so that racing it needs no playing at start-up. No window, no drawing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// An hour of play at the pacing's most frames; a longer run cannot be raced.
enum { GhostMaxPoints = 225000 };
// A split each 100 kills, up to the map's 1000 zombies.
enum { GhostSplitKills = 100, GhostMaxSplits = 10 };
// The facing is kept for every fourth frame: a quarter of the file for what the eye cannot tell.
enum { GhostFacingEvery = 4 };
enum { GhostFileHeaderBytes = 96, GhostFileVersion = 1 };

// Where the runner stood after one game update.
struct GhostPoint {
    int32_t timeMs;  // the run time after the update
    int16_t x, y;    // world pixels, truncated
    uint8_t facing;  // the sheet frame (0..39) it faced
};

// A run's path and splits, recorded from a game as it goes or read from a ghost file.
struct GhostPath {
    uint32_t count;       // points in use
    bool unusable;        // it outran the table or its run time went back: it cannot be raced
    int startActors;      // in the bins at the set-up, the player among them
    int splitCount;       // splits reached so far
    int32_t splitMs[GhostMaxSplits];  // the run time at which (k + 1) * 100 zombies were down
    uint8_t outcome;      // a ReplayOutcome; ReplayUnfinished while it runs
    int32_t runTimeMs;    // the run time of the last point
    GhostPoint points[GhostMaxPoints];
};

// The game's actors in their bins, the player among them: a kill takes one away.
int CountBinnedActors();
// Starts a path at a game's set-up.
void StartGhostPath(GhostPath* path);
// Adds the point after a game update: the player, the run time, the splits, the outcome.
void ExtendGhostPath(GhostPath* path);
// The point of the path at a run time: the last one not after it (the first before it starts).
uint32_t GhostPointAt(const GhostPath& path, int32_t timeMs);
// Whether bytes start as a ghost file does.
bool IsGhostFile(const uint8_t* bytes, size_t size);
// A path as a ghost file of this game version and course.
void EncodeGhostFile(const GhostPath& path, const char* gameVersion, uint64_t courseHash, std::vector<uint8_t>* bytes);
// Reads a ghost file made by this game version on this course; false with a one-line reason.
bool DecodeGhostFile(const uint8_t* bytes, size_t size, const char* gameVersion, uint64_t courseHash, GhostPath* path,
                     char* why, size_t whySize);
