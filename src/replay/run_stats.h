// A run's figures: what the game's own frames gave second by second and at the end (kills,
// shots and hits, health, damage, distance, walls carved), the splits each 100 kills, the
// longest stretch without a kill and where the player was hurt most; and the compact bytes they
// are kept in beside a run. Plain numbers in and out: the game is read elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// An hour of seconds; a longer run keeps its totals but no more seconds.
enum { RunStatsMaxSeconds = 3600 };
// A split each 100 kills, enough for a map of 6400 zombies.
enum { RunStatsSplitKills = 100, RunStatsMaxSplits = 64 };
// The player's hurts are summed over squares of 250 world pixels; the three worst are kept.
enum { RunStatsAreaPixels = 250, RunStatsAreaColumns = 40, RunStatsHurtPlaces = 3 };
// What the stored bytes of one run may be at most: an hour of seconds at their widest.
enum { RunStatsMaxBytes = 64 * 1024 };

// Where the run stood at a moment: every counter from the start of the run.
struct RunMoment {
    int32_t kills;
    int32_t shots, hits;  // shots fired, and those that struck a zombie
    int32_t walls;        // shots that cut into a wall
    int32_t health;       // the player's, in whole points (rounded)
    int32_t damageTenths; // damage taken, tenths of a point
    int32_t distance;     // world pixels walked
};

// A square of the map and the damage the player took in it.
struct RunHurtPlace {
    int32_t x, y;          // its centre, world pixels
    int32_t damageTenths;
};

// Everything the figures of one run hold.
struct RunStats {
    int32_t runTimeMs;
    uint8_t outcome;       // a ReplayOutcome
    uint32_t frames;
    int32_t zombiesAtStart;
    RunMoment end;
    int32_t splitCount;
    int32_t splitMs[RunStatsMaxSplits];  // the run time at which (k + 1) * 100 were down
    int32_t quietFromMs, quietToMs;      // the longest stretch without a kill (to the end counts)
    int32_t hurtCount;
    RunHurtPlace hurt[RunStatsHurtPlaces];  // worst first
    int32_t secondCount;
    RunMoment seconds[RunStatsMaxSeconds];  // seconds[k]: as the run stood at (k + 1) s
};

// One game update as the figures need it: what happened in it and the player after it.
struct RunFrameFacts {
    int32_t runTimeMs;
    int kills, shots, hits, walls;
    float health, x, y;
};

// The figures being gathered, with what the next update is measured against.
struct RunStatsBuilder {
    RunStats stats;
    double damage, distance;
    float health, x, y;  // the player after the last update
    int32_t lastKillMs;
    float areaDamage[RunStatsAreaColumns][RunStatsAreaColumns];
};

// Starts the figures of a run whose player stands ready (health, place) with that many zombies.
void StartRunStats(RunStatsBuilder* builder, int zombies, float health, float x, float y);
// Adds one game update.
void AddRunFrame(RunStatsBuilder* builder, const RunFrameFacts& facts);
// Ends the figures at the run's outcome after its last frame.
void FinishRunStats(RunStatsBuilder* builder, int outcome, uint32_t frames);

// Hits per shot in tenths of a percent (0 without shots).
int AccuracyPermille(const RunMoment& moment);
// The zombies still standing at a moment.
int StandingAt(const RunStats& stats, const RunMoment& moment);

// The compact bytes of the figures.
void EncodeRunStats(const RunStats& stats, std::vector<uint8_t>* bytes);
// Reads them back, checking every count and bound; false with a one-line reason.
bool DecodeRunStats(const uint8_t* bytes, size_t size, RunStats* stats, char* why, size_t whySize);
