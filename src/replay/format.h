// The .qreplay file: a header with everything a game's course starts from, the input of every
// frame in a compact encoding, world hashes along the way and the result. Pure bytes in and
// out, so that the reader can be fed anything a stranger sends.
#pragma once
#include <cstddef>
#include <cstdint>

#include "maps/map_file.h"
#include "shell/random.h"

enum { ReplayKeyCount = 500, ReplayButtonCount = 10, ReplayHashEvery = 60 };
enum { ReplayFormatVersion = 2, ReplayHeaderBytes = 224, ReplayResultBytes = 9 };
// Version 1 files, which did not record how the random generator was seeded, still read.
enum { ReplayOldestFormatVersion = 1, ReplayVersion1HeaderBytes = 212 };
// Larger files are refused before anything is read into memory.
static const uint64_t ReplayMaxFileBytes = 64u << 20;

// What a file says about who played it and what it holds (the header's word at offset 6).
// Unknown bits are kept as read and mean nothing yet.
enum ReplayFlags {
    ReplayFlagBot = 1,  // recorded by the autoplay bot
    ReplayFlagMap = 2,  // played on another map than the shipped one, which follows the result
};
// The map part: "QMAP", the map file's size (1 to 65536), then the map file as written.
enum { ReplayMapPartBytes = 8, ReplayMaxMapBytes = MapMaxFileBytes };

enum ReplayOutcome { ReplayUnfinished = 0, ReplayWon = 1, ReplayLost = 2, ReplayLeft = 3 };

// What the game read in one frame: the sampled input and the frame's measured length.
struct ReplayInput {
    uint8_t keys[ReplayKeyCount];        // ButtonPhase by key symbol
    uint8_t buttons[ReplayButtonCount];  // ButtonPhase by mouse-button number
    int32_t mouseX, mouseY;
    int32_t frameTimeMs;
};

// The state a game's course starts from, and the sizes of the sections that follow.
struct ReplayHeader {
    uint16_t formatVersion;
    uint16_t flags;                // ReplayFlags; 0 in every file the game itself records
    char gameVersion[16];          // zero-padded text
    uint64_t courseHash;           // the map, the masks and the simulation's identity
    RandomState random;            // the generator as the set-up found it
    uint8_t cameraZoomEnabled, screenOverlayEnabled;
    float aimX, aimY;              // the aim point the first update faces
    int32_t frameTimeMs;           // the length of the frame before the set-up
    float frameTimeScale;
    uint32_t previousFrameTicks;
    int32_t mouseX, mouseY;        // the pointer before the set-up frame
    int32_t bestTimeMs;            // the record that stood when the game started
    uint32_t frameCount, frameBytes, hashCount;
    uint32_t seed;                 // what the generator was last seeded with (0 in version 1)
    uint64_t randomDraws;          // numbers drawn since that seeding (0 in version 1)
};

struct ReplayResult {
    uint8_t outcome;  // a ReplayOutcome
    int32_t runTimeMs;
    int32_t zombiesKilled;
};

// A whole file as read: the header and result, and where the frames and hashes lie in its bytes.
struct ReplayFile {
    ReplayHeader header;
    ReplayResult result;
    const uint8_t* frames;  // header.frameBytes bytes
    const uint8_t* hashes;  // header.hashCount little-endian 64-bit words
    const uint8_t* map;     // the map file it was played on, mapBytes bytes; null on the shipped map
    uint32_t mapBytes;
};

// Decodes frames one after the other; the state is what the next frame is encoded against.
struct ReplayDecoder {
    const uint8_t* bytes;
    uint32_t size, at;
    uint32_t framesRead;
    ReplayInput input;  // the latest frame's input
};

// Encodes frames one after the other into a caller's buffer.
struct ReplayEncoder {
    ReplayInput previous;
};

// The header's size in a file of that format version (the current one's for any later version).
uint32_t ReplayHeaderBytesFor(uint16_t formatVersion);
// The hashes a recording of that many frames holds: one every 60 frames and one at the end.
uint32_t ReplayHashCountFor(uint32_t frames);
// The world hash kept after frame `frame` (1-based) belongs at which slot; -1 for none but the end.
int ReplayHashSlot(uint32_t frame);

// Starts encoding against the state before a game's first frame.
void StartReplayEncoder(ReplayEncoder* encoder, const ReplayHeader& header);
// Writes one frame into out (room for ReplayMaxFrameBytes); returns the bytes written.
size_t EncodeReplayFrame(ReplayEncoder* encoder, const ReplayInput& input, uint8_t* out);
enum { ReplayMaxFrameBytes = 1 + 10 + 2 + (ReplayKeyCount + ReplayButtonCount) * 2 + 5 };

// Starts decoding a file's frames.
void StartReplayDecoder(ReplayDecoder* decoder, const ReplayFile& file);
// Decodes the next frame into decoder->input; false at a malformed frame or the end of the bytes.
bool DecodeReplayFrame(ReplayDecoder* decoder);

// Reads a file's bytes (size is the real file size); false with a one-line reason in why.
bool ParseReplay(const uint8_t* bytes, size_t size, ReplayFile* file, char* why, size_t whySize);
// Checks that every frame decodes and the frames fill their section exactly; false with a reason.
bool CheckReplayFrames(const ReplayFile& file, char* why, size_t whySize);
// The world hash at a slot of the file's hash section.
uint64_t ReplayHashAt(const ReplayFile& file, uint32_t slot);

// Writes the header (ReplayHeaderBytesFor its version) and the result (ReplayResultBytes) in file order.
void WriteReplayHeader(const ReplayHeader& header, uint8_t* out);
void WriteReplayResult(const ReplayResult& result, uint8_t* out);
void WriteReplayHash(uint64_t hash, uint8_t* out);
// Writes the map part (ReplayMapPartBytes + size bytes) for a map file's bytes.
void WriteReplayMapPart(const uint8_t* map, uint32_t size, uint8_t* out);

// "won", "lost", "left" or "unfinished".
const char* ReplayOutcomeName(int outcome);
