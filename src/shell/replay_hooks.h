// Where the shell hands over to the replay code. The recorder sits above the game and reads its
// state; the game never includes it. A program that records fills these in before its first
// frame (InstallRecorder); one that does not, plays unrecorded.
#pragma once

// Each called at one place; a null entry does nothing.
struct ReplayHookSet {
    void (*afterSampleInput)();       // in RunFrame, once this frame's input has been sampled
    void (*afterMeasureFrameTime)();  // in MeasureFrameTime, once the frame's length is known
    void (*bestTimeSaved)();          // in SaveBestTime, once a new record is safely on disk
};

extern ReplayHookSet ReplayHooks;  // all null until a recorder is installed
extern bool ReplayPlayingBack;     // a recorded run is being played: nothing is recorded or stored
