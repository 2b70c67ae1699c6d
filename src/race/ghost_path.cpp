/*
 * Records a run as one point per game update, packs such a path into a compact checksummed byte
 * buffer and reads it back. StartGhostPath must come before the first ExtendGhostPath, which
 * appends the player's position and derives splits and outcome from the drop in the actor count.
 * EncodeGhostFile writes a fixed 96-byte header, then each point as a difference from the one
 * before, so DecodeGhostFile can only rebuild points in order from the first. The encoder and
 * decoder mirror each other field by field: a change to one needs the same change in the other,
 * and a new GhostFileVersion.
 */
#include "race/ghost_path.h"

#include <cstdio>
#include <cstring>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "render/rotation_sheets.h"
#include "replay/format.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

static const uint8_t Magic[8] = {'Q', 'G', 'H', 'O', 'S', 'T', '\r', '\n'};

// One byte a frame: two bits of time, three of each step. Time: 16 ms, 17 ms, one byte or four
// bytes follow. Steps of -3..3 pixels; 7 for x means both coordinates follow whole.
enum { TimeSixteen = 0, TimeSeventeen = 1, TimeByte = 2, TimeWord = 3, StepWhole = 7 };

int CountBinnedActors() {
    int actors = 0;
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) actors += ActorBins.count[x][y];
    }
    return actors;
}

void StartGhostPath(GhostPath* path) {
    path->count = 0;
    path->unusable = false;
    path->startActors = CountBinnedActors();
    path->splitCount = 0;
    // -1 marks a split not reached; SplitsFit refuses a file whose unreached splits hold anything
    // else.
    for (int32_t& split : path->splitMs) split = -1;
    path->outcome = ReplayUnfinished;
    path->runTimeMs = 0;
}

static void NoteSplits(GhostPath* path, int kills) {
    // A loop, since one update can cross several marks: going from 99 kills to 200 stores the same
    // time for the first and second split.
    while (path->splitCount < GhostMaxSplits && kills >= (path->splitCount + 1) * GhostSplitKills) {
        path->splitMs[path->splitCount++] = RunTimeMs;
    }
}

void ExtendGhostPath(GhostPath* path) {
    if (!PlayerActor || path->unusable) return;
    // Times must never fall along the path, because GhostPointAt searches by halving and
    // DecodePoint refuses negative differences. Equal times are accepted. Once set, the flag stops
    // all recording until StartGhostPath clears it.
    if (path->count == GhostMaxPoints || (path->count > 0 && RunTimeMs < path->runTimeMs)) {
        path->unusable = true;
        return;
    }
    GhostPoint& point = path->points[path->count++];
    point.timeMs = RunTimeMs;
    point.x = (int16_t)(int)PlayerActor->x;
    point.y = (int16_t)(int)PlayerActor->y;
    point.facing = (uint8_t)FrameForAngle(PlayerActor->angle);
    path->runTimeMs = RunTimeMs;
    int actors = CountBinnedActors();
    NoteSplits(path, path->startActors - actors);
    // Won means that one actor is left in the bins, the player; any other count at the end is a
    // loss.
    if (ScreenState != Playing) path->outcome = actors == 1 ? ReplayWon : ReplayLost;
}

// Halves the range while keeping the answer inside it. With times 16, 32, 48 and timeMs 40, low
// goes to 1, high to 2, and 1 is returned. Among equal times the last wins. An empty path also
// gives 0, which is then no valid point, so callers check count first.
uint32_t GhostPointAt(const GhostPath& path, int32_t timeMs) {
    uint32_t low = 0, high = path.count;  // the answer lies in [low, high)
    while (high - low > 1) {
        uint32_t middle = low + (high - low) / 2;
        if (path.points[middle].timeMs <= timeMs) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

bool IsGhostFile(const uint8_t* bytes, size_t size) { return size >= sizeof Magic && memcmp(bytes, Magic, sizeof Magic) == 0; }

// ---- Writing

static void PutWord(std::vector<uint8_t>* out, uint64_t value, int bytes) {
    // Lowest byte first whatever the machine's own byte order; Take reads it back the same way.
    for (int i = 0; i < bytes; i++) out->push_back((uint8_t)(value >> (8 * i)));
}

// -3..3 become 0..6, which leaves 7 free as the escape.
static int StepCode(int step) { return step >= -3 && step <= 3 ? step + 3 : StepWhole; }

static void EncodePoint(const GhostPoint& point, const GhostPoint& before, uint32_t index, std::vector<uint8_t>* out) {
    // Widened before subtracting, so that no pair of 32-bit times can overflow.
    int64_t dt = (int64_t)point.timeMs - before.timeMs;
    int time = dt == 16 ? TimeSixteen : dt == 17 ? TimeSeventeen : dt >= 0 && dt <= 255 ? TimeByte : TimeWord;
    int dx = StepCode(point.x - before.x), dy = StepCode(point.y - before.y);
    // The first point has no predecessor to step from, so its coordinates are always whole.
    bool whole = index == 0 || dx == StepWhole || dy == StepWhole;
    // 16 ms with a step of (+1, -2) gives codes 0, 4 and 1, so the byte is 4 * 8 + 1 = 33. For
    // whole coordinates the low three bits stay 0.
    out->push_back((uint8_t)(time << 6 | (whole ? StepWhole << 3 : dx << 3 | dy)));
    if (time == TimeByte) PutWord(out, (uint64_t)dt, 1);
    if (time == TimeWord) PutWord(out, (uint32_t)(int32_t)dt, 4);
    if (whole) {
        PutWord(out, (uint16_t)point.x, 2);
        PutWord(out, (uint16_t)point.y, 2);
    }
    if (index % GhostFacingEvery == 0) out->push_back(point.facing);
}

static uint64_t Checksum(const uint8_t* bytes, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    // The sum covers the header's first 88 bytes and the path, skipping bytes 88..95, where the
    // sum itself is stored.
    HashBytes(hash, bytes, 88);
    HashBytes(hash, bytes + GhostFileHeaderBytes, size - GhostFileHeaderBytes);
    return hash;
}

void EncodeGhostFile(const GhostPath& path, const char* gameVersion, uint64_t courseHash, std::vector<uint8_t>* bytes) {
    std::vector<uint8_t>& out = *bytes;
    out.assign(Magic, Magic + sizeof Magic);
    PutWord(&out, GhostFileVersion, 2);
    char version[16] = {};
    // A version of 16 characters or more fills the field with no terminating zero, which is why
    // the reader copies it into 17 bytes.
    memcpy(version, gameVersion, strnlen(gameVersion, sizeof version));
    out.insert(out.end(), version, version + sizeof version);
    PutWord(&out, courseHash, 8);
    PutWord(&out, (uint32_t)path.runTimeMs, 4);
    out.push_back(path.outcome);
    out.push_back((uint8_t)path.splitCount);
    for (int32_t split : path.splitMs) PutWord(&out, (uint32_t)split, 4);
    PutWord(&out, path.count, 4);
    size_t pathBytesAt = out.size();
    // Path size and checksum are held open with zeros and filled in below. The size goes in first,
    // as it lies within the bytes the checksum covers.
    PutWord(&out, 0, 4);
    PutWord(&out, 0, 8);
    GhostPoint start = {0, 0, 0, 0};
    for (uint32_t i = 0; i < path.count; i++) EncodePoint(path.points[i], i ? path.points[i - 1] : start, i, &out);
    uint32_t pathBytes = (uint32_t)(out.size() - GhostFileHeaderBytes);
    for (int i = 0; i < 4; i++) out[pathBytesAt + i] = (uint8_t)(pathBytes >> (8 * i));
    uint64_t sum = Checksum(out.data(), out.size());
    for (int i = 0; i < 8; i++) out[pathBytesAt + 4 + i] = (uint8_t)(sum >> (8 * i));
}

// ---- Reading

struct GhostReader {
    const uint8_t* bytes;
    size_t size, at;
    bool overrun;
};

static uint64_t Take(GhostReader& r, int count) {
    if (r.at + count > r.size) {
        // Stays set once raised, so a caller may take several fields and test it once at the end;
        // until then short reads yield 0.
        r.overrun = true;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < count; i++) value |= (uint64_t)r.bytes[r.at + i] << (8 * i);
    r.at += count;
    return value;
}

static bool Fail(char* why, size_t whySize, const char* text) {
    snprintf(why, whySize, "%s", text);
    return false;
}

// A frame's point from its byte and what follows it; false at data no encoder writes.
static bool DecodePoint(GhostReader& r, const GhostPoint& before, uint32_t index, GhostPoint* point) {
    int code = (int)Take(r, 1), time = code >> 6, dx = code >> 3 & 7, dy = code & 7;
    int64_t dt = time == TimeSixteen ? 16 : time == TimeSeventeen ? 17 : time == TimeByte ? (int64_t)Take(r, 1)
                                                                                          : (int64_t)(int32_t)Take(r, 4);
    // Keeps times rising or equal and within 32 bits.
    if (dt < 0 || before.timeMs + dt > INT32_MAX) return false;
    point->timeMs = (int32_t)(before.timeMs + dt);
    if (dx == StepWhole) {
        point->x = (int16_t)Take(r, 2);
        point->y = (int16_t)Take(r, 2);
    } else {
        // The encoder flags whole coordinates in the x code alone, so a 7 for y without one for x
        // is refused.
        if (index == 0 || dy == StepWhole) return false;
        point->x = (int16_t)(before.x + dx - 3);
        point->y = (int16_t)(before.y + dy - 3);
    }
    // Points between the stored facings repeat the last one, so a turn can show up to three frames
    // late.
    point->facing = index % GhostFacingEvery == 0 ? (uint8_t)Take(r, 1) : before.facing;
    return !r.overrun && point->facing < 40;
}

static bool DecodePath(GhostReader& r, uint32_t count, GhostPath* path) {
    GhostPoint start = {0, 0, 0, 0};
    for (uint32_t i = 0; i < count; i++) {
        if (!DecodePoint(r, i ? path->points[i - 1] : start, i, &path->points[i])) return false;
    }
    path->count = count;
    // Bytes left over after the last point also make the path invalid.
    return r.at == r.size;
}

// The splits a run reached come first, each no earlier than the one before and none after its end.
static bool SplitsFit(const GhostPath& path) {
    if (path.splitCount < 0 || path.splitCount > GhostMaxSplits) return false;
    int32_t before = 0;
    for (int k = 0; k < GhostMaxSplits; k++) {
        int32_t split = path.splitMs[k];
        // Reached splits may be equal but not fall: 5000, 5000, 9000 passes in a run of 9000 ms or
        // longer.
        if (k >= path.splitCount ? split != -1 : split < before || split > path.runTimeMs) return false;
        before = split;
    }
    return true;
}

bool DecodeGhostFile(const uint8_t* bytes, size_t size, const char* gameVersion, uint64_t courseHash, GhostPath* path,
                     char* why, size_t whySize) {
    if (!IsGhostFile(bytes, size)) return Fail(why, whySize, "not a ghost file");
    if (size < GhostFileHeaderBytes) return Fail(why, whySize, "a ghost file cut short");
    GhostReader r = {bytes, size, sizeof Magic, false};
    if (Take(r, 2) != GhostFileVersion) return Fail(why, whySize, "a ghost file of another format");
    char version[17] = {};
    memcpy(version, bytes + r.at, 16);
    r.at += 16;
    if (strncmp(version, gameVersion, 16) != 0) {
        snprintf(why, whySize, "made with game version %.16s, this is %s", version, gameVersion);
        return false;
    }
    if (Take(r, 8) != courseHash) return Fail(why, whySize, "made on another map");
    // From here on the caller's path is overwritten, even if a later check fails; the refusals
    // above leave it untouched.
    path->runTimeMs = (int32_t)Take(r, 4);
    path->outcome = (uint8_t)Take(r, 1);
    path->splitCount = (int)Take(r, 1);
    for (int32_t& split : path->splitMs) split = (int32_t)Take(r, 4);
    uint32_t count = (uint32_t)Take(r, 4), pathBytes = (uint32_t)Take(r, 4);
    uint64_t sum = Take(r, 8);
    path->unusable = false;
    path->startActors = 0;
    path->count = 0;
    if (pathBytes != size - GhostFileHeaderBytes || sum != Checksum(bytes, size)) {
        return Fail(why, whySize, "its path data are damaged (size or checksum)");
    }
    // Checked before decoding: the upper limit keeps DecodePath inside the points table, and a
    // count of at least 1 makes points[count - 1] below valid.
    if (count == 0 || count > GhostMaxPoints || path->outcome > ReplayLeft) {
        return Fail(why, whySize, "its path data do not match (no frames or too many, or no outcome)");
    }
    if (!DecodePath(r, count, path) || path->points[count - 1].timeMs != path->runTimeMs || !SplitsFit(*path)) {
        // DecodePath may already have set the count, so it is cleared to leave no half-accepted
        // path.
        path->count = 0;
        return Fail(why, whySize, "its path data do not match its run");
    }
    return true;
}
