// The replay file on its own: frames survive the compact encoding, the reader refuses every
// kind of bad file with one line, and the pacing check follows the frame loop's bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "replay/format.h"
#include "replay/playback.h"

static ReplayHeader SmallHeader() {
    ReplayHeader h;
    memset(&h, 0, sizeof h);
    h.formatVersion = ReplayFormatVersion;
    strcpy(h.gameVersion, "1.0");
    h.random.front = 3;
    h.random.rear = 0;
    h.frameTimeMs = 16;
    h.mouseX = 320;
    h.mouseY = 240;
    return h;
}

static ReplayInput Quiet(int frameTimeMs = 16) {
    ReplayInput in;
    memset(&in, 0, sizeof in);
    in.mouseX = 320;
    in.mouseY = 240;
    in.frameTimeMs = frameTimeMs;
    return in;
}

// A whole file from a header and frames: the hashes are numbered so that a test can tell them apart.
static std::vector<uint8_t> MakeReplay(ReplayHeader h, const std::vector<ReplayInput>& frames,
                                       ReplayResult result = {ReplayLost, 0, 0}) {
    std::vector<uint8_t> body(frames.size() * ReplayMaxFrameBytes);
    ReplayEncoder encoder;
    StartReplayEncoder(&encoder, h);
    size_t used = 0;
    for (const ReplayInput& in : frames) used += EncodeReplayFrame(&encoder, in, body.data() + used);
    h.frameCount = (uint32_t)frames.size();
    h.frameBytes = (uint32_t)used;
    h.hashCount = ReplayHashCountFor(h.frameCount);
    const size_t headerBytes = ReplayHeaderBytesFor(h.formatVersion);
    std::vector<uint8_t> file(headerBytes + used + 8 * h.hashCount + ReplayResultBytes);
    WriteReplayHeader(h, file.data());
    memcpy(file.data() + headerBytes, body.data(), used);
    for (uint32_t i = 0; i < h.hashCount; i++) WriteReplayHash(0x1000 + i, file.data() + headerBytes + used + 8 * i);
    WriteReplayResult(result, file.data() + file.size() - ReplayResultBytes);
    return file;
}

static std::string ParseError(const std::vector<uint8_t>& bytes) {
    ReplayFile file;
    char why[256] = "";
    if (!ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why)) return why;
    if (!CheckReplayFrames(file, why, sizeof why)) return why;
    return "";
}

static std::vector<ReplayInput> DecodeAll(const std::vector<uint8_t>& bytes) {
    ReplayFile file;
    char why[256];
    std::vector<ReplayInput> frames;
    if (!ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why)) return frames;
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    while (decoder.framesRead < file.header.frameCount && DecodeReplayFrame(&decoder)) frames.push_back(decoder.input);
    return frames;
}

static void ExpectSameInput(const ReplayInput& want, const ReplayInput& got, size_t frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(0, memcmp(want.keys, got.keys, sizeof want.keys));
    EXPECT_EQ(0, memcmp(want.buttons, got.buttons, sizeof want.buttons));
    EXPECT_EQ(want.mouseX, got.mouseX);
    EXPECT_EQ(want.mouseY, got.mouseY);
    EXPECT_EQ(want.frameTimeMs, got.frameTimeMs);
}

TEST(ReplayFormatTest, FramesComeBackExactlyAsRecorded) {
    std::vector<ReplayInput> frames;
    ReplayInput in = Quiet();
    frames.push_back(in);
    in.keys['w'] = 2;  // pressed
    frames.push_back(in);
    in.keys['w'] = 1;  // then held, which costs nothing
    frames.push_back(in);
    in.keys['w'] = 2;  // pressed again while held: a new press
    in.buttons[1] = 2;
    frames.push_back(in);
    in.keys['w'] = 0;
    in.buttons[1] = 0;
    in.keys[499] = 1;
    in.buttons[9] = 1;  // the last entries of both arrays
    frames.push_back(in);
    for (int key : {(int)'a', (int)'s', (int)'d', 276, 13, 300}) in.keys[key] = 2;  // more changes than the flags count
    frames.push_back(in);
    struct Move { int x, y; } moves[] = {{3, -8}, {7, 7}, {-9, 0}, {400, -300}, {-2147483647 - 1, 2147483647}, {0, 0}};
    for (Move m : moves) {
        in.mouseX = m.x;
        in.mouseY = m.y;
        frames.push_back(in);
    }
    int times[] = {17, 17, 0, 1, 9, 10, 23, 24, 30, 31, -5, 2147483647, 16};
    for (int t : times) {
        in.frameTimeMs = t;
        frames.push_back(in);
    }
    std::vector<ReplayInput> back = DecodeAll(MakeReplay(SmallHeader(), frames));
    ASSERT_EQ(back.size(), frames.size());
    for (size_t i = 0; i < frames.size(); i++) ExpectSameInput(frames[i], back[i], i);
}

TEST(ReplayFormatTest, AFrameWhereNothingChangedCostsOneByte) {
    std::vector<ReplayInput> frames(100, Quiet());
    frames[0].keys['d'] = 2;
    for (size_t i = 1; i < frames.size(); i++) frames[i].keys['d'] = 1;
    std::vector<uint8_t> file = MakeReplay(SmallHeader(), frames);
    ReplayFile parsed;
    char why[256];
    ASSERT_TRUE(ParseReplay(file.data(), file.size(), &parsed, why, sizeof why)) << why;
    // The first frame names the key (a movement key: one byte); the 99 after it are one flag byte each.
    EXPECT_EQ(parsed.header.frameBytes, 2u + 99u);
}

// Offsets of the header's size fields.
enum { FrameCountAt = 200, FrameBytesAt = 204, HashCountAt = 208 };

static void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)(v >> (8 * i));
}

TEST(ReplayFormatTest, BadFilesGetOneLineAndNothingMore) {
    std::vector<ReplayInput> frames(130, Quiet());
    frames[5].keys['a'] = 2;
    const std::vector<uint8_t> good = MakeReplay(SmallHeader(), frames);
    ASSERT_EQ(ParseError(good), "");
    const size_t frameEnd = ReplayHeaderBytes + (good.size() - ReplayHeaderBytes - ReplayResultBytes - 3 * 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;  // the start of the line
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutU32(b, at, v);
        return b;
    };
    auto byte = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> versionPlusOne = good;
    versionPlusOne[4] = ReplayFormatVersion + 1;
    const Case cases[] = {
        {"empty", {}, "unreadable: truncated at byte 0"},
        {"inside the magic", cut(2), "unreadable: truncated at byte 2"},
        {"inside the header", cut(100), "unreadable: truncated at byte 100"},
        {"inside the frames", cut(ReplayHeaderBytes + 10), "unreadable: truncated at byte"},
        {"inside the hashes", cut(frameEnd + 12), "unreadable: truncated at byte"},
        {"inside the result", cut(good.size() - 3), "unreadable: truncated at byte"},
        {"one byte too many", longer, "unreadable: 1 unexpected bytes"},
        {"wrong magic", byte(0, 'X'), "unreadable: not a replay file"},
        {"garbage", std::vector<uint8_t>(500, 0xA5), "unreadable: not a replay file"},
        {"version + 1", versionPlusOne, "unreadable: format version 3, this game reads versions 1 to 2"},
        {"version 0", byte(4, 0), "unreadable: format version 0"},
        {"inside the seeding", cut(220), "unreadable: truncated at byte 220"},
        {"huge frame count", with(FrameCountAt, 0xFFFFFFFF), "unreadable: 4294967295 frames cannot fill"},
        {"huge frame bytes", with(FrameBytesAt, 0xFFFFFFFF), "unreadable: the header claims"},
        {"huge hash count", with(HashCountAt, 0xFFFFFFFF), "unreadable: the header claims"},
        {"no frames", with(FrameCountAt, 0), "unreadable: 0 frames"},
        {"hashes for other frames", with(FrameCountAt, 61), "unreadable: 3 world hashes for 61 frames"},
        {"random taps apart", with(156, 7), "unreadable: impossible random generator position"},
        {"version without an end", [&] {
             std::vector<uint8_t> b = good;
             memset(b.data() + 8, 'x', 16);
             return b;
         }(), "unreadable: the game version is not text"},
        {"unknown result", byte(good.size() - ReplayResultBytes, 9), "unreadable: unknown result 9"},
        {"frame flags out of range", byte(ReplayHeaderBytes, 3), "unreadable: frame 1 is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = ParseError(c.bytes);
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(ReplayFormatTest, FramesThatEndBeforeTheirSectionAreRefused) {
    std::vector<ReplayInput> frames(10, Quiet());
    std::vector<uint8_t> file = MakeReplay(SmallHeader(), frames);
    // Claim 9 frames: the tenth frame's byte is left over in the section.
    PutU32(file, FrameCountAt, 9);
    EXPECT_EQ(ParseError(file).rfind("unreadable: the frames end at byte", 0), 0u) << ParseError(file);
}

static std::string PacingVerdict(const std::vector<int>& times) {
    std::vector<ReplayInput> frames;
    for (int t : times) frames.push_back(Quiet(t));
    std::vector<uint8_t> bytes = MakeReplay(SmallHeader(), frames);
    ReplayFile file;
    char why[256] = "";
    EXPECT_TRUE(ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why)) << why;
    return CheckReplayPacing(file, why, sizeof why) ? "ok" : why;
}

// A frame starts at least 16 ms after the one before and is measured somewhere inside, so k
// frames in a row measure at least 16 (k - 1) ms on the desktop; the page's pacing by animation
// frames can put one frame's worth less between them: 16 (k - 2) ms is the bound, exactly.
TEST(ReplayFormatTest, PacingAllowsWhatTheFrameLoopsCanDoAndNothingFaster) {
    std::vector<int> slow(34, 15);
    slow[0] = 16;
    struct Case {
        std::vector<int> times;
        const char* verdict;
    } cases[] = {
        {{16, 16, 16, 16}, "ok"},
        {{0, 16, 16, 16}, "ok"},                 // the first measurement right after the frame began
        {{1, 31, 1, 31, 1}, "ok"},               // late and early measurements alternating
        {{200, 0, 16, 16}, "ok"},                // a slow frame buys nothing for the frames after
        {{16, 0, 0, 16, 16}, "ok"},              // two frames in no time: the most the bound allows
        {{16, 0, 0, 0, 16}, "invalid: frames 2 to 4 ran faster than the game's pacing allows"},
        {{16, 16, 5, 5, 5, 5, 16}, "invalid: frames 3 to 5 ran faster than the game's pacing allows"},
        {slow, "invalid: frames 2 to 34 ran faster than the game's pacing allows"},
        {{16, 16, -40, 16}, "invalid: frames 3 to 3 ran faster than the game's pacing allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.times));
        EXPECT_EQ(PacingVerdict(c.times), c.verdict);
    }
}

// ---- Format versions and the seeding

// A small header of a version, claiming a seed and a draw count.
static ReplayHeader SeededHeader(uint16_t version, uint32_t seed, uint64_t draws) {
    ReplayHeader h = SmallHeader();
    h.formatVersion = version;
    h.seed = seed;
    h.randomDraws = draws;
    return h;
}

static ReplayFile Parsed(const std::vector<uint8_t>& bytes) {
    ReplayFile file;
    char why[256] = "";
    EXPECT_TRUE(ParseReplay(bytes.data(), bytes.size(), &file, why, sizeof why)) << why;
    return file;
}

// Version 2 keeps the seed and the draw count whole; version 1 files, which have neither, still
// read with the same frames, their header 12 bytes shorter.
TEST(ReplayFormatTest, EachVersionReadsBackWhatWasWritten) {
    struct Case {
        const char* name;
        uint16_t version;
        uint32_t seed;
        uint64_t draws;
        size_t headerBytes;
        uint32_t seedRead;
        uint64_t drawsRead;
    } cases[] = {
        {"version 2, a fresh start", 2, 20261216u, 0, 224, 20261216u, 0},
        {"version 2, the largest numbers", 2, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull, 224, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull},
        {"version 2, a draw count past 32 bits", 2, 7, (1ull << 40) + 3, 224, 7, (1ull << 40) + 3},
        {"version 1: no seeding written or read", 1, 20261216u, 5000, 212, 0, 0},
    };
    std::vector<ReplayInput> frames(70, Quiet());
    frames[3].keys['d'] = 2;
    frames[40].mouseX = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayHeader h = SeededHeader(c.version, c.seed, c.draws);
        h.random.words[30] = 0xDEADBEEF;
        std::vector<uint8_t> bytes = MakeReplay(h, frames, {ReplayWon, 1234, 5});
        ReplayFile file = Parsed(bytes);
        EXPECT_EQ(file.header.formatVersion, c.version);
        EXPECT_EQ(file.header.seed, c.seedRead);
        EXPECT_EQ(file.header.randomDraws, c.drawsRead);
        EXPECT_EQ(file.header.random.words[30], 0xDEADBEEFu);
        EXPECT_EQ(file.header.frameCount, 70u);
        EXPECT_EQ((size_t)(file.frames - bytes.data()), c.headerBytes);
        EXPECT_EQ(file.result.runTimeMs, 1234);
        std::vector<ReplayInput> back = DecodeAll(bytes);
        ASSERT_EQ(back.size(), frames.size());
        for (size_t i = 0; i < frames.size(); i++) ExpectSameInput(frames[i], back[i], i);
    }
}

// Where a reader of the bytes finds the seeding: after version 1's fields, little-endian.
TEST(ReplayFormatTest, TheSeedingFollowsVersionOnesFields) {
    ReplayHeader h = SmallHeader();
    h.seed = 0x04030201u;
    h.randomDraws = 0x0C0B0A0908070605ull;
    h.hashCount = 0x11223344u;
    uint8_t bytes[ReplayHeaderBytes + 1];
    memset(bytes, 0xEE, sizeof bytes);
    WriteReplayHeader(h, bytes);
    const uint8_t expected[] = {0x44, 0x33, 0x22, 0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(ReplayHeaderBytes, 224);
    EXPECT_EQ(0, memcmp(bytes + 208, expected, sizeof expected));
    EXPECT_EQ(bytes[4], ReplayFormatVersion);
    EXPECT_EQ(bytes[ReplayHeaderBytes], 0xEE) << "written past the header";
}

// The generator position a header holds must be its seed advanced by its draw count.
TEST(ReplaySeedingTest, OnlyThePositionTheSeedAndDrawsLeadToPasses) {
    const char* refused = "invalid: the random generator does not start from the game's own seeding";
    struct Case {
        const char* name;
        uint16_t version;
        uint32_t seed;
        uint64_t draws;       // what the header claims
        uint32_t realSeed;
        uint64_t realDraws;   // what the position really is
        int wordChanged;      // -1 for none
        int tapsMovedBy;      // the taps moved on without the words changing
        const char* verdict;  // the start of the line, "" for passing
    } cases[] = {
        {"a fresh start", 2, 20261216u, 0, 20261216u, 0, -1, 0, ""},
        {"a later game", 2, 1, 9502, 1, 9502, -1, 0, ""},
        {"a forged word", 2, 1, 9502, 1, 9502, 17, 0, refused},
        {"forged draws", 2, 1, 9503, 1, 9502, -1, 0, refused},
        {"fewer draws claimed", 2, 1, 0, 1, 31, -1, 0, refused},
        {"a forged seed", 2, 2, 9502, 1, 9502, -1, 0, refused},
        {"taps moved on alone", 2, 1, 9502, 1, 9502, -1, 1, refused},
        {"more draws than are followed", 2, 1, ReplayMaxRandomDraws + 1, 1, 0, -1, 0,
         "invalid: 4294967297 random draws since seeding, more than any run makes"},
        {"version 1: nothing to check", 1, 0, 0, 1, 9502, 17, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayHeader h = SeededHeader(c.version, c.seed, c.draws);
        SeedRandomState(&h.random, c.realSeed);
        AdvanceRandomState(&h.random, c.realDraws);
        if (c.wordChanged >= 0) h.random.words[c.wordChanged] ^= 1;
        h.random.front = (h.random.front + c.tapsMovedBy) % 31;
        h.random.rear = (h.random.rear + c.tapsMovedBy) % 31;
        std::vector<uint8_t> bytes = MakeReplay(h, {Quiet()});
        ReplayFile file = Parsed(bytes);
        char why[256] = "";
        bool passed = CheckReplaySeeding(file, why, sizeof why);
        EXPECT_EQ(passed, c.verdict[0] == 0) << why;
        EXPECT_EQ(std::string(why).rfind(c.verdict, 0), 0u) << why;
        EXPECT_EQ(strchr(why, '\n'), nullptr);
    }
}

// The bot's mark lives in the header's word at offset 6, in both versions; a file without it has
// zeros there, as every file had before, and the mark changes nothing else the file says.
TEST(ReplayFormatTest, TheBotsMarkIsTheWordAtOffsetSix) {
    struct Case {
        const char* name;
        uint16_t version, flags;
        uint8_t low, high;
    } cases[] = {
        {"version 2 unmarked", 2, 0, 0, 0},
        {"version 2 marked", 2, ReplayFlagBot, 1, 0},
        {"version 1 marked", 1, ReplayFlagBot, 1, 0},
        {"unknown bits are kept", 2, 0x8001, 1, 0x80},
    };
    std::vector<ReplayInput> frames(3, Quiet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayHeader h = SeededHeader(c.version, 7, 0);
        h.flags = c.flags;
        std::vector<uint8_t> marked = MakeReplay(h, frames, {ReplayWon, 1234, 5});
        EXPECT_EQ(marked[6], c.low);
        EXPECT_EQ(marked[7], c.high);
        ReplayFile file = Parsed(marked);
        EXPECT_EQ(file.header.flags, c.flags);
        h.flags = 0;
        std::vector<uint8_t> plain = MakeReplay(h, frames, {ReplayWon, 1234, 5});
        marked[6] = marked[7] = 0;
        EXPECT_EQ(marked, plain) << "the mark changed more than its own word";
    }
}
