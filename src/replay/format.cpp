/*
 * Turns a recorded run into bytes and back: a fixed header, the packed frames, the world hashes,
 * the result and, when flagged, a map. Frames are stored as differences, so encoder and decoder
 * each carry the last input, both start it from the same header fields, and frames have to be
 * handled in order from the first. ParseReplay checks sizes and header values and leaves pointers
 * into the caller's bytes, which must outlive the ReplayFile and each decoder started on it.
 * CheckReplayFrames then decodes the frames themselves, which ParseReplay does not look into.
 */
#include "replay/format.h"

#include <cstdio>
#include <cstring>

static const uint8_t Magic[4] = {'Q', 'R', 'P', 'L'};

// Frame flag byte: bits 0-1 the pointer, bits 2-3 how many buttons changed (3: a varint with
// the count beyond 3 follows), bits 4-7 the frame time (0 the same as before, 1 to 14 for 10 to
// 23 ms, 15: a varint follows).
enum { PointerSame = 0, PointerNibbles = 1, PointerVarints = 2, PointerMask = 3 };
// A count of 1 or 2 stands in the flag byte itself; 3 is the escape. Five changes give the bits 3
// and then a varint of 5 - 3 = 2.
enum { ChangeShift = 2, ChangeMask = 3, ChangesCounted = 3 };
// An inline time is stored less TimeInlineBase: 16 ms becomes 7. The value 0 is taken by "same as
// before" and 15 by the escape, which leaves 1 to 14.
enum { TimeShift = 4, TimeSame = 0, TimeInlineBase = 9, TimeInlineLast = 14, TimeVarint = 15 };
enum { EntryCount = ReplayKeyCount + ReplayButtonCount };

// Entries by how often play changes them: the fire button and the movement keys first, so that
// their changes take one byte each. Entry numbers: keys by symbol, then 500 + button number.
static const int FrequentEntries[] = {ReplayKeyCount + 1, 'w', 'a', 's', 'd', 273, 274, 276, 275, 27};

// Two tables that are each other's inverse: entryOfRank[rankOfEntry[e]] is e.
struct EntryRanks {
    int16_t entryOfRank[EntryCount], rankOfEntry[EntryCount];
};

// The listed entries take the first ranks in list order, the rest follow by rising entry number.
// The list must hold distinct entries below EntryCount, since a duplicate would push rank one past
// the end of the table. The resulting order is part of the file format: changing it makes files
// already written decode to other keys.
static EntryRanks MakeEntryRanks() {
    EntryRanks r;
    int rank = 0;
    for (int entry : FrequentEntries) r.entryOfRank[rank++] = (int16_t)entry;
    for (int entry = 0; entry < EntryCount; entry++) {
        bool frequent = false;
        for (int f : FrequentEntries) frequent |= f == entry;
        if (!frequent) r.entryOfRank[rank++] = (int16_t)entry;
    }
    for (int k = 0; k < EntryCount; k++) r.rankOfEntry[r.entryOfRank[k]] = (int16_t)k;
    return r;
}

static const EntryRanks Ranks = MakeEntryRanks();

// ---- Little-endian fields

static void PutU16(uint8_t* out, uint16_t v) {
    out[0] = (uint8_t)v;
    out[1] = (uint8_t)(v >> 8);
}

static void PutU32(uint8_t* out, uint32_t v) {
    // Shifting the value, not copying its memory, gives the same file on hosts of either byte
    // order and lets a field start at an unaligned offset.
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(v >> (8 * i));
}

static void PutU64(uint8_t* out, uint64_t v) {
    for (int i = 0; i < 8; i++) out[i] = (uint8_t)(v >> (8 * i));
}

static void PutF32(uint8_t* out, float f) {
    uint32_t v;
    // Copies the bits as they are, so that a float comes back exactly and no pointer of another
    // type is used to read it.
    memcpy(&v, &f, 4);
    PutU32(out, v);
}

static uint16_t GetU16(const uint8_t* in) { return (uint16_t)(in[0] | in[1] << 8); }

static uint32_t GetU32(const uint8_t* in) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
}

static uint64_t GetU64(const uint8_t* in) { return (uint64_t)GetU32(in) | (uint64_t)GetU32(in + 4) << 32; }

static float GetF32(const uint8_t* in) {
    uint32_t v = GetU32(in);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

// ---- Header and result, field by field in file order

uint32_t ReplayHeaderBytesFor(uint16_t formatVersion) {
    return formatVersion <= ReplayOldestFormatVersion ? (uint32_t)ReplayVersion1HeaderBytes : (uint32_t)ReplayHeaderBytes;
}

// Version 2 adds the seeding after version 1's fields, which keep their places.
enum { SeedAt = 212, RandomDrawsAt = 216 };

void WriteReplayHeader(const ReplayHeader& h, uint8_t* out) {
    // Clears the bytes that no field fills, such as 166 and 167, so equal headers give equal
    // bytes. The buffer must hold ReplayHeaderBytesFor(h.formatVersion) bytes.
    memset(out, 0, ReplayHeaderBytesFor(h.formatVersion));
    memcpy(out, Magic, 4);
    PutU16(out + 4, h.formatVersion);
    PutU16(out + 6, h.flags);
    memcpy(out + 8, h.gameVersion, 16);
    PutU64(out + 24, h.courseHash);
    for (int i = 0; i < 31; i++) PutU32(out + 32 + 4 * i, h.random.words[i]);
    PutU32(out + 156, (uint32_t)h.random.front);
    PutU32(out + 160, (uint32_t)h.random.rear);
    out[164] = h.cameraZoomEnabled;
    out[165] = h.screenOverlayEnabled;
    PutF32(out + 168, h.aimX);
    PutF32(out + 172, h.aimY);
    PutU32(out + 176, (uint32_t)h.frameTimeMs);
    PutF32(out + 180, h.frameTimeScale);
    PutU32(out + 184, h.previousFrameTicks);
    PutU32(out + 188, (uint32_t)h.mouseX);
    PutU32(out + 192, (uint32_t)h.mouseY);
    PutU32(out + 196, (uint32_t)h.bestTimeMs);
    PutU32(out + 200, h.frameCount);
    PutU32(out + 204, h.frameBytes);
    PutU32(out + 208, h.hashCount);
    // The fields from offset 212 on exist from version 2; written for version 1, they would land
    // beyond its last field.
    if (h.formatVersion <= ReplayOldestFormatVersion) return;
    PutU32(out + SeedAt, h.seed);
    PutU64(out + RandomDrawsAt, h.randomDraws);
}

// Mirrors WriteReplayHeader offset by offset, so the two must change together. It checks no
// length: the caller has to know that the whole header for the stored version is there.
static void ReadHeader(const uint8_t* in, ReplayHeader* h) {
    h->formatVersion = GetU16(in + 4);
    h->flags = GetU16(in + 6);
    memcpy(h->gameVersion, in + 8, 16);
    h->courseHash = GetU64(in + 24);
    for (int i = 0; i < 31; i++) h->random.words[i] = GetU32(in + 32 + 4 * i);
    h->random.front = (int32_t)GetU32(in + 156);
    h->random.rear = (int32_t)GetU32(in + 160);
    h->cameraZoomEnabled = in[164];
    h->screenOverlayEnabled = in[165];
    h->aimX = GetF32(in + 168);
    h->aimY = GetF32(in + 172);
    h->frameTimeMs = (int32_t)GetU32(in + 176);
    h->frameTimeScale = GetF32(in + 180);
    h->previousFrameTicks = GetU32(in + 184);
    h->mouseX = (int32_t)GetU32(in + 188);
    h->mouseY = (int32_t)GetU32(in + 192);
    h->bestTimeMs = (int32_t)GetU32(in + 196);
    h->frameCount = GetU32(in + 200);
    h->frameBytes = GetU32(in + 204);
    h->hashCount = GetU32(in + 208);
    // A version 1 file has other data where the seeding would stand, so both fields become 0
    // instead of being read.
    bool seeded = h->formatVersion > ReplayOldestFormatVersion;
    h->seed = seeded ? GetU32(in + SeedAt) : 0;
    h->randomDraws = seeded ? GetU64(in + RandomDrawsAt) : 0;
}

void WriteReplayResult(const ReplayResult& r, uint8_t* out) {
    out[0] = r.outcome;
    PutU32(out + 1, (uint32_t)r.runTimeMs);
    PutU32(out + 5, (uint32_t)r.zombiesKilled);
}

void WriteReplayHash(uint64_t hash, uint8_t* out) { PutU64(out, hash); }

// The slot is not checked here; it must be below the header's hashCount.
uint64_t ReplayHashAt(const ReplayFile& file, uint32_t slot) { return GetU64(file.hashes + 8 * (size_t)slot); }

// One hash for each full ReplayHashEvery frames and one more. With two and a half times
// ReplayHashEvery frames that is 2 + 1 = 3: ReplayHashSlot gives slots 0 and 1 to frames within
// the run, and slot 2 is the extra one.
uint32_t ReplayHashCountFor(uint32_t frames) { return frames / ReplayHashEvery + 1; }

// Frame ReplayHashEvery maps to slot 0, twice that to slot 1. Frame 0 also divides evenly, but 0 -
// 1 gives the same -1 as a frame without a hash.
int ReplayHashSlot(uint32_t frame) { return frame % ReplayHashEvery == 0 ? (int)(frame / ReplayHashEvery) - 1 : -1; }

const char* ReplayOutcomeName(int outcome) {
    switch (outcome) {
    case ReplayWon: return "won";
    case ReplayLost: return "lost";
    case ReplayLeft: return "left";
    default: return "unfinished";
    }
}

// ---- Reading a whole file

static bool Fail(char* why, size_t whySize, const char* text) {
    // Cuts the text to whySize and ends it with a zero; the fixed false lets a caller report and
    // return in one statement.
    snprintf(why, whySize, "%s", text);
    return false;
}

// The game's version is shown to people: it must be plain text, ended within its field.
static bool IsPlainVersion(const char* text) {
    size_t length = strnlen(text, 16);
    // A length of 16 means no terminator was found in the field, so 1 to 15 characters pass.
    if (length == 0 || length == 16) return false;
    for (size_t i = 0; i < length; i++) {
        // Spaces and control characters fall below the range. Bytes from 0x80 up fail on either
        // kind of char: negative when it is signed, above 0x7e when it is not.
        if (text[i] < 0x21 || text[i] > 0x7e) return false;
    }
    return true;
}

// The taps of a generator stand three words apart, both inside its 31 words.
static bool IsPossibleRandomState(const RandomState& s) {
    // Adding 31 keeps the remainder from going negative once the front has wrapped: front 1 and
    // rear 29 give (1 - 29 + 31) % 31 = 3.
    return s.front >= 0 && s.front < 31 && s.rear >= 0 && s.rear < 31 && (s.front - s.rear + 31) % 31 == 3;
}

// The header's fixed start: the magic, the format version and the flags.
enum { VersionEnd = 8 };

static const char MapMagic[4] = {'Q', 'M', 'A', 'P'};

void WriteReplayMapPart(const uint8_t* map, uint32_t size, uint8_t* out) {
    memcpy(out, MapMagic, 4);
    PutU32(out + 4, size);
    // The buffer needs room for ReplayMapPartBytes + size bytes.
    memcpy(out + ReplayMapPartBytes, map, size);
}

// The map part of a file flagged as carrying one, right after the result: where its map lies,
// and how far the file then reaches. The map itself is judged by whoever plays it.
static bool ReadMapPart(const uint8_t* bytes, size_t size, uint64_t* expected, ReplayFile* file, char* why,
                        size_t whySize) {
    // Cleared before the flag is looked at, so a file without a map ends with a null map and size
    // 0. On entry *expected is the end of the result; on success with a map it is the end of the
    // map.
    file->map = nullptr;
    file->mapBytes = 0;
    if (!(file->header.flags & ReplayFlagMap)) return true;
    char text[160];
    if (*expected + ReplayMapPartBytes > size) {
        snprintf(text, sizeof text, "unreadable: truncated at byte %zu, before its map", size);
        return Fail(why, whySize, text);
    }
    const uint8_t* part = bytes + *expected;
    if (memcmp(part, MapMagic, 4) != 0) return Fail(why, whySize, "unreadable: its map part is missing (wrong magic)");
    uint32_t mapBytes = GetU32(part + 4);
    // Judged before it is added to *expected; a map of 0 bytes is refused too, so a flagged file
    // has at least one byte of map.
    if (mapBytes == 0 || mapBytes > ReplayMaxMapBytes) {
        snprintf(text, sizeof text, "unreadable: its map claims %u bytes; a map holds 1 to %d", mapBytes, (int)ReplayMaxMapBytes);
        return Fail(why, whySize, text);
    }
    *expected += ReplayMapPartBytes + (uint64_t)mapBytes;
    if (*expected > size) {
        snprintf(text, sizeof text, "unreadable: truncated at byte %zu, within its map", size);
        return Fail(why, whySize, text);
    }
    file->map = part + ReplayMapPartBytes;
    file->mapBytes = mapBytes;
    return true;
}

// Goes from the outside in: magic, version, header size, total size, then the values that must
// agree with each other. A false return leaves the reason in why and may leave file partly filled,
// so its contents count only after true.
bool ParseReplay(const uint8_t* bytes, size_t size, ReplayFile* file, char* why, size_t whySize) {
    char text[160];
    // Compares just the bytes that are there, so a file cut after "QR" is reported as truncated
    // and not as a foreign file.
    size_t magicSeen = size < 4 ? size : 4;
    if (magicSeen > 0 && memcmp(bytes, Magic, magicSeen) != 0) return Fail(why, whySize, "unreadable: not a replay file (wrong magic)");
    // A file too short to hold a version gets 0, which selects the version 1 header size below and
    // ends as truncated.
    uint16_t version = size >= VersionEnd ? GetU16(bytes + 4) : 0;
    if (size >= VersionEnd && (version < ReplayOldestFormatVersion || version > ReplayFormatVersion)) {
        snprintf(text, sizeof text, "unreadable: format version %u, this game reads versions %d to %d", version,
                 ReplayOldestFormatVersion, ReplayFormatVersion);
        return Fail(why, whySize, text);
    }
    uint32_t headerBytes = ReplayHeaderBytesFor(version);
    if (size < headerBytes) {
        snprintf(text, sizeof text, "unreadable: truncated at byte %zu", size);
        return Fail(why, whySize, text);
    }
    ReplayHeader& h = file->header;
    ReadHeader(bytes, &h);
    if (!IsPlainVersion(h.gameVersion)) return Fail(why, whySize, "unreadable: the game version is not text");
    // Summed in 64 bits: the counts are unchecked 32-bit claims, and a 32-bit sum could wrap round
    // to a small, plausible size.
    uint64_t expected = (uint64_t)headerBytes + h.frameBytes + 8ull * h.hashCount + ReplayResultBytes;
    if (expected > ReplayMaxFileBytes) {
        snprintf(text, sizeof text, "unreadable: the header claims %llu bytes, more than any replay holds",
                 (unsigned long long)expected);
        return Fail(why, whySize, text);
    }
    // Comes after the limit above, so a map does not count towards ReplayMaxFileBytes;
    // ReplayMaxMapBytes bounds it instead.
    if (!ReadMapPart(bytes, size, &expected, file, why, whySize)) return false;
    if (expected > size) {
        snprintf(text, sizeof text, "unreadable: truncated at byte %zu", size);
        return Fail(why, whySize, text);
    }
    if (expected < size) {
        snprintf(text, sizeof text, "unreadable: %zu unexpected bytes after byte %llu", size - (size_t)expected,
                 (unsigned long long)expected);
        return Fail(why, whySize, text);
    }
    // Each frame takes at least its flag byte, so there cannot be more frames than frame bytes.
    if (h.frameCount == 0 || h.frameCount > h.frameBytes) {
        snprintf(text, sizeof text, "unreadable: %u frames cannot fill %u frame bytes", h.frameCount, h.frameBytes);
        return Fail(why, whySize, text);
    }
    if (h.hashCount != ReplayHashCountFor(h.frameCount)) {
        snprintf(text, sizeof text, "unreadable: %u world hashes for %u frames", h.hashCount, h.frameCount);
        return Fail(why, whySize, text);
    }
    if (!IsPossibleRandomState(h.random)) return Fail(why, whySize, "unreadable: impossible random generator position");
    // The sizes are proven by now, so these pointers stay within bytes. Nothing is copied.
    file->frames = bytes + headerBytes;
    file->hashes = file->frames + h.frameBytes;
    const uint8_t* result = file->hashes + 8 * (size_t)h.hashCount;
    file->result.outcome = result[0];
    file->result.runTimeMs = (int32_t)GetU32(result + 1);
    file->result.zombiesKilled = (int32_t)GetU32(result + 5);
    if (file->result.outcome > ReplayLeft) {
        snprintf(text, sizeof text, "unreadable: unknown result %u", file->result.outcome);
        return Fail(why, whySize, text);
    }
    return true;
}

// ---- Frames

static uint32_t ZigZag(uint32_t v) { return (v << 1) ^ (uint32_t)-(int32_t)(v >> 31); }
// Zigzag puts the sign in the lowest bit so that small negative numbers stay short: -2 is stored
// as 3, and 3 gives 1 ^ 0xffffffff = -2 again.
static uint32_t UnZigZag(uint32_t v) { return (v >> 1) ^ (uint32_t)-(int32_t)(v & 1); }

static size_t PutVarint(uint8_t* out, uint32_t v) {
    size_t n = 0;
    while (v >= 0x80) {
        // The cast keeps the low seven bits, and the top bit says more follow: 300 becomes 0xAC
        // 0x02. A 32-bit value takes up to five bytes.
        out[n++] = (uint8_t)(v | 0x80);
        v >>= 7;
    }
    out[n++] = (uint8_t)v;
    return n;
}

// At most five bytes, the last adding no bits beyond 32.
static bool GetVarint(ReplayDecoder* d, uint32_t* v) {
    uint32_t value = 0;
    for (int i = 0; i < 5; i++) {
        if (d->at >= d->size) return false;
        uint8_t b = d->bytes[d->at++];
        // The fifth byte is shifted by 28, which leaves room for four bits; the test also refuses
        // a continuation bit there.
        if (i == 4 && b > 0x0f) return false;
        value |= (uint32_t)(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) {
            *v = value;
            return true;
        }
    }
    return false;
}

// A button that was Pressed in the frame before reads Held now unless something changed it.
static uint8_t Aged(uint8_t phase) { return phase == 2 ? 1 : phase; }

static uint8_t* EntrySlot(ReplayInput& input, int index) {
    return index < ReplayKeyCount ? &input.keys[index] : &input.buttons[index - ReplayKeyCount];
}

static uint8_t EntryOf(const ReplayInput& input, int index) {
    return index < ReplayKeyCount ? input.keys[index] : input.buttons[index - ReplayKeyCount];
}

// The state before frame 1, from which its differences are counted: no button down, pointer and
// frame time from the header. The encoder must be given the header values that go into the file,
// or the first frames decode wrongly.
static void StartFrom(ReplayInput* input, const ReplayHeader& header) {
    memset(input, 0, sizeof *input);
    input->mouseX = header.mouseX;
    input->mouseY = header.mouseY;
    input->frameTimeMs = header.frameTimeMs;
}

void StartReplayEncoder(ReplayEncoder* encoder, const ReplayHeader& header) { StartFrom(&encoder->previous, header); }

size_t EncodeReplayFrame(ReplayEncoder* encoder, const ReplayInput& input, uint8_t* out) {
    ReplayInput& before = encoder->previous;
    // Byte 0 is kept for the flags, which are complete only at the end. The order after it is
    // pointer, changes, time, as DecodeReplayFrame reads them.
    size_t n = 1;
    uint8_t flags = 0;
    // Unsigned subtraction wraps where a signed one could overflow; the decoder adds with the same
    // wrap and gets the exact position back.
    uint32_t dx = (uint32_t)input.mouseX - (uint32_t)before.mouseX;
    uint32_t dy = (uint32_t)input.mouseY - (uint32_t)before.mouseY;
    if (dx != 0 || dy != 0) {
        if ((int32_t)dx >= -8 && (int32_t)dx <= 7 && (int32_t)dy >= -8 && (int32_t)dy <= 7) {
            flags |= PointerNibbles;
            // Both steps fit one byte when moved up by 8: dx -3 and dy 5 give 5 and 13, so 0x5D.
            out[n++] = (uint8_t)(((int32_t)dx + 8) << 4 | ((int32_t)dy + 8));
        } else {
            flags |= PointerVarints;
            n += PutVarint(out + n, ZigZag(dx));
            n += PutVarint(out + n, ZigZag(dy));
        }
    }
    // Each change: the gap in rank after the change before, and the new phase.
    uint8_t changes[2 * EntryCount + 8];
    // The buffer counts on two bytes a change, which holds while 3 * EntryCount is at most 16384,
    // the number of values a two-byte varint has.
    size_t changeBytes = 0;
    uint32_t changeCount = 0;
    int lastRank = -1;
    for (int rank = 0; rank < EntryCount; rank++) {
        int entry = Ranks.entryOfRank[rank];
        uint8_t now = EntryOf(input, entry);
        // A press that turns into a hold costs nothing, as the decoder ages it by itself. A second
        // Pressed in a row differs from the aged Held and is written.
        if (now == Aged(EntryOf(before, entry))) continue;
        // With the last change at rank 0, phase 2 at rank 3 gives (3 - 0 - 1) * 3 + 2 = 8. The
        // phase must be 0 to 2; a 3 would read as phase 0 of the next rank.
        changeBytes += PutVarint(changes + changeBytes, (uint32_t)(rank - lastRank - 1) * 3 + now);
        lastRank = rank;
        changeCount++;
    }
    if (changeCount > 0) {
        uint32_t counted = changeCount < (uint32_t)ChangesCounted ? changeCount : (uint32_t)ChangesCounted;
        flags |= (uint8_t)(counted << ChangeShift);
        if (counted == ChangesCounted) n += PutVarint(out + n, changeCount - ChangesCounted);
        // The changes were gathered aside because their count comes first and is known only after
        // the loop.
        memcpy(out + n, changes, changeBytes);
        n += changeBytes;
    }
    int32_t ft = input.frameTimeMs;
    if (ft != before.frameTimeMs) {
        if (ft > TimeInlineBase && ft <= TimeInlineBase + TimeInlineLast) {
            flags |= (uint8_t)((ft - TimeInlineBase) << TimeShift);
        } else {
            flags |= TimeVarint << TimeShift;
            n += PutVarint(out + n, ZigZag((uint32_t)ft));
        }
    }
    out[0] = flags;
    // The next frame is measured against this one, so each encoded frame has to reach the file.
    before = input;
    return n;
}

void StartReplayDecoder(ReplayDecoder* decoder, const ReplayFile& file) {
    decoder->bytes = file.frames;
    decoder->size = file.header.frameBytes;
    decoder->at = 0;
    decoder->framesRead = 0;
    StartFrom(&decoder->input, file.header);
}

// Changed entries come in rising rank, each once, each a phase a button can have.
static bool DecodeChanges(ReplayDecoder* d, uint32_t counted) {
    uint32_t count = counted;
    if (counted == ChangesCounted) {
        uint32_t more;
        // Limits the total to EntryCount, as many changes as there are entries.
        if (!GetVarint(d, &more) || more > EntryCount - ChangesCounted) return false;
        count += more;
    }
    int last = -1;
    for (uint32_t k = 0; k < count; k++) {
        uint32_t code;
        // Bounding the code before the cast keeps the rank sum small; the rank itself is checked
        // next, before it indexes the table.
        if (!GetVarint(d, &code) || code >= 3u * EntryCount) return false;
        int rank = last + 1 + (int)(code / 3);
        if (rank >= EntryCount) return false;
        *EntrySlot(d->input, Ranks.entryOfRank[rank]) = (uint8_t)(code % 3);
        last = rank;
    }
    return true;
}

// False means the bytes ran out or make no sense. The input may then be half updated and the
// position moved on, so decoding cannot resume from there.
bool DecodeReplayFrame(ReplayDecoder* d) {
    if (d->at >= d->size) return false;
    uint8_t flags = d->bytes[d->at++];
    ReplayInput& in = d->input;
    // Ageing comes before the changes, because the encoder left out each entry that merely aged.
    for (int i = 0; i < ReplayKeyCount; i++) in.keys[i] = Aged(in.keys[i]);
    for (int i = 0; i < ReplayButtonCount; i++) in.buttons[i] = Aged(in.buttons[i]);
    int pointer = flags & PointerMask;
    if (pointer == PointerNibbles) {
        if (d->at >= d->size) return false;
        uint8_t b = d->bytes[d->at++];
        in.mouseX = (int32_t)((uint32_t)in.mouseX + (uint32_t)((b >> 4) - 8));
        in.mouseY = (int32_t)((uint32_t)in.mouseY + (uint32_t)((b & 15) - 8));
    } else if (pointer == PointerVarints) {
        uint32_t dx, dy;
        if (!GetVarint(d, &dx) || !GetVarint(d, &dy)) return false;
        in.mouseX = (int32_t)((uint32_t)in.mouseX + UnZigZag(dx));
        in.mouseY = (int32_t)((uint32_t)in.mouseY + UnZigZag(dy));
    } else if (pointer != PointerSame) {
        // The fourth pointer value, 3, has no meaning in the format.
        return false;
    }
    uint32_t counted = (flags >> ChangeShift) & ChangeMask;
    if (counted > 0 && !DecodeChanges(d, counted)) return false;
    int time = flags >> TimeShift;
    if (time == TimeVarint) {
        uint32_t ft;
        if (!GetVarint(d, &ft)) return false;
        in.frameTimeMs = (int32_t)UnZigZag(ft);
    } else if (time != TimeSame) {
        in.frameTimeMs = time + TimeInlineBase;
    }
    d->framesRead++;
    return true;
}

bool CheckReplayFrames(const ReplayFile& file, char* why, size_t whySize) {
    const uint32_t headerBytes = ReplayHeaderBytesFor(file.header.formatVersion);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    while (decoder.framesRead < file.header.frameCount) {
        // Kept because a failed decode has already moved the position; the message names the byte
        // where the frame starts, counted from the start of the file by adding the header.
        uint32_t start = decoder.at;
        if (!DecodeReplayFrame(&decoder)) {
            snprintf(why, whySize, "unreadable: frame %u is malformed (at byte %u)", decoder.framesRead + 1,
                     headerBytes + start);
            return false;
        }
    }
    // The right number of frames must also use up the section exactly; leftover bytes mean
    // frameCount and frameBytes disagree.
    if (decoder.at != decoder.size) {
        snprintf(why, whySize, "unreadable: the frames end at byte %u, their section at byte %u",
                 headerBytes + decoder.at, headerBytes + decoder.size);
        return false;
    }
    return true;
}
