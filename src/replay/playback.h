// Playing a recorded run again: reading the file, the game's frame without its devices, the
// pacing check and the verdict.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "replay/format.h"

struct RunStatsBuilder;

enum { ReplayMinFrameMs = 16 };
// The most random draws since seeding that verification follows: about 4.3 billion, seconds of
// work, and far beyond any session played (a whole won game draws about ten thousand).
static const uint64_t ReplayMaxRandomDraws = 1ull << 32;

// Reads a whole file of at most a replay's largest size into bytes (a replay, or a race's ghost
// file); false with a one-line reason when it cannot be opened or read, or is larger.
bool ReadReplaySizedFile(const char* path, std::vector<uint8_t>* bytes, char* why, size_t whySize);
// Reads a whole replay file (refusing one larger than any replay) and parses it; false with a
// one-line reason. The bytes stay in `bytes`, which `file` points into.
bool LoadReplayFile(const char* path, std::vector<uint8_t>* bytes, ReplayFile* file, char* why, size_t whySize);
// Plays the replay's own map from now on: the map it carries, or the shipped map when it
// carries none; false with a one-line reason when its map is damaged, refused by the checker,
// or not the map its course hash names. What was played is kept, and the player's files and
// best time stay as they were, until GiveBackReplayMap.
bool TakeReplayMap(const ReplayFile& file, char* why, size_t whySize);
// Plays again what was played before TakeReplayMap (nothing when none was taken).
void GiveBackReplayMap();
// Whether the file was made by this game on this map; false with a one-line reason.
bool CheckReplayOrigin(const ReplayFile& file, char* why, size_t whySize);
// Whether the recorded generator position is the recorded seed advanced by the recorded number
// of draws, so that the run starts where the game's own seeding leads (version 1 files did not
// record their seeding and pass); false with a one-line reason.
bool CheckReplaySeeding(const ReplayFile& file, char* why, size_t whySize);
// Whether the frame lengths are possible under the frame loops' pacing (no stretch of k frames
// shorter than 16 (k - 2) ms); false with a one-line reason naming the stretch.
bool CheckReplayPacing(const ReplayFile& file, char* why, size_t whySize);
// Puts the game into the state the recorded game started from, ready for its first frame.
void StartPlayback(const ReplayFile& file);
// Feeds a decoded frame's input to the game's input arrays.
void ApplyReplayInput(const ReplayInput& input);
// One frame as the frame loop runs it, from the input arrays as they stand and the given frame
// length, without devices, flip or pacing. Without drawing only what decides the game's course
// runs. The overlay's screenshot button does nothing here: a stranger's file writes no files.
void RunGameFrame(int frameTimeMs, bool draw);
// The outcome the game has reached now (ReplayUnfinished while it is running).
int CurrentOutcome();
// Simulates the whole run headless and judges it: one line ("valid: ...", "invalid: ...",
// "unreadable: ...") and true only for a valid run. With a builder, the run's figures are
// gathered as it plays (whole only for a valid run).
bool VerifyReplay(const ReplayFile& file, char* line, size_t lineSize, RunStatsBuilder* stats = nullptr);
// Plays a run carried over from an older version of its map on the map it now carries (and
// names): its frames, seeding and pacing checked as for every run, its input played to its end
// without the world hashes it recorded on the old map; true with the outcome, time and kills it
// makes here in `result` and "valid: ..., played on this version of its map", else false with
// the verdict line. With a builder, its figures are gathered as it plays.
bool PlayCarriedReplay(const ReplayFile& file, ReplayResult* result, char* line, size_t lineSize,
                       RunStatsBuilder* stats = nullptr);
// The verdict's text for a result: "won in 00:04:12:345, 1000 killed, 18875 frames".
void DescribeReplayResult(int outcome, int runTimeMs, int killed, uint32_t frames, char* text, size_t size);
