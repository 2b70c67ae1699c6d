// Recording every game as it is played, and writing it as lastrun.qreplay and bestrun.qreplay.
// The recording lives in fixed tables, so a running game allocates nothing for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay/format.h"
#include "shell/replay_hooks.h"

extern const char GameVersion[];  // written into every replay, compared when verifying
// The flags every recording from now on carries (ReplayFlags): the game leaves them 0; the
// autoplay bot marks its recordings as its own.
extern uint16_t RecordingFlags;

// Hands the shell the hooks below, so that every game played from then on is recorded.
void InstallRecorder();
// Hook after SampleInput: starts recording in the frame that sets up a game, keeps the input.
void ReplayAfterSampleInput();
// Hook after MeasureFrameTime: completes the frame; writes the files when the game has ended.
void ReplayAfterMeasureFrameTime();
// Hook in SaveBestTime once the new record is safely on disk: the run becomes bestrun.qreplay.
void ReplayBestTimeSaved();
// Hook when the program ends: a game still running was left; its replay is written.
void ReplayProgramEnds();

// The player's state a game carries over from earlier games (the random generator's position
// and how it was reached, the options, the aim, the best time): kept into a header, and put back
// from one.
void KeepCarriedState(ReplayHeader* h);
void PutBackCarriedState(const ReplayHeader& h);
// Starts a recording from the game's state as the set-up frame finds it.
void BeginRecording();
// Keeps the input arrays as they stand as this frame's input.
void RecordInput();
// Completes the frame with its measured length; true when the game ended in it.
bool RecordFrameTime(int frameTimeMs);
// Ends the recording with an outcome; false when there is none (or it had to be dropped).
bool FinishRecording(int outcome);
// Whether a game is being recorded now.
bool IsRecording();
// The finished recording as file bytes; false when there is none.
bool FinishedReplayBytes(std::vector<uint8_t>* bytes);
// Writes the finished recording atomically; false when it could not be written.
bool WriteFinishedReplay(const char* path);
