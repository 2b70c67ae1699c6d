// How a run's input compares with what a person's hands can do, measured from the recorded
// frames while the verifier plays the run. A run past a limit is not refused: it is held for a
// moderator to watch, with the measure that held it as the reason.
#pragma once
#include <string>

#include "replay/format.h"

enum FairMeasure { MeasureInputChanges, MeasurePointerSnaps, FairMeasureCount };

// What the frames showed.
struct InputMeasures {
    double value[FairMeasureCount];  // by FairMeasure, in the unit of its limit
    long long playedMs;              // the frames' lengths added up
};

// A measure's name in the verifier's JSON line, its limit, and the sentence a held run gets.
struct FairLimit {
    const char* name;
    double limit;
    const char* sentence;  // printf format taking the value and the limit
};
extern const FairLimit FairLimits[FairMeasureCount];

// The stretch of play over which key and button changes are counted.
enum { ChangeWindowMs = 5000 };
// Snaps are counted only in runs at least this long: a shorter one says too little.
enum { SnapMinimumPlayMs = 60000 };
// A one-frame pointer jump: at least this many pixels, with the frames on either side moving at
// most this fraction of it.
static const double SnapMinimumPixels = 24, SnapNeighbourShare = 0.25;

// Decodes the file's frames and measures them; false when a frame does not decode.
bool MeasureReplayInput(const ReplayFile& file, InputMeasures* measures);
// The first measure past its limit, or -1; with the sentence that says so.
int HeldByMeasure(const InputMeasures& measures, std::string* reason);
