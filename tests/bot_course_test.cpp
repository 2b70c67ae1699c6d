// The bot's whole games on the generated media, held frame by frame against the courses kept in
// tests/courses: the world hash after every 60th frame and at the end, so that any change to the
// game's update, set-up or drawing that computes anything differently fails here, naming the
// first frame where the world left its kept course. Replays recorded by an earlier build of the
// game (tests/replays) must still verify.
//
// A changed course is written into the build folder (courses-observed/) in the kept files'
// form; only a deliberate change of the game's rules may replace the kept file with it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "shell/race_hooks.h"
#include "test_support.h"

enum { HashEvery = 60 };

// The sanitizers make a frame some ten times dearer: there each game is followed through its
// first stretch only, the ordinary build plays every game to its end.
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED_BUILD 1
#endif
#endif
#ifdef SANITIZED_BUILD
static const long FrameLimit = 1800, DrawnFrameLimit = 600;
#else
static const long FrameLimit = 200000, DrawnFrameLimit = 200000;
#endif

// What the kept course of one game holds, line by line.
struct Course {
    std::vector<std::string> lines;
};

static Course Observed;
static long FramesUpdated = 0;
static bool HashPictures = false;

// A hash of the screen as it stands: the picture of the frame drawn last.
static Uint64 ScreenHash() {
    Uint64 hash = 1469598103934665603ull;
    LockPixels(ScreenSurface);
    for (int y = 0; y < ScreenSurface->h; y++) {
        HashBytes(hash, (const Uint8*)ScreenSurface->pixels + y * ScreenSurface->pitch,
                  ScreenSurface->w * ScreenSurface->format->BytesPerPixel);
    }
    UnlockPixels(ScreenSurface);
    return hash;
}

static std::string Hex(Uint64 value) {
    char text[20];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

// At the end of every update: the world after that frame, and the picture of the frame before
// (the update runs before its own frame is drawn).
static void NoteFrame() {
    FramesUpdated++;
    if (FramesUpdated % HashEvery != 0) return;
    std::string line = "frame " + std::to_string(FramesUpdated) + " world " + Hex(WorldHash());
    if (HashPictures) line += " picture-before " + Hex(ScreenHash());
    Observed.lines.push_back(line);
}

static Course PlayCourse(unsigned seed, bool draw) {
    Observed = Course();
    FramesUpdated = 0;
    HashPictures = draw;
    RaceHooks.gameUpdated = NoteFrame;
    AutoplayOptions options;
    options.seed = seed;
    options.draw = draw;
    options.checkEveryFrame = false;
    options.frameLimit = draw ? DrawnFrameLimit : FrameLimit;
    Observed.lines.push_back("course " + Hex(CourseHash()) + " seed " + std::to_string(seed) +
                             (draw ? " drawn" : " undrawn"));
    GameSummary game = PlayGame(options);
    RaceHooks.gameUpdated = nullptr;
    if (game.frames == options.frameLimit) return Observed;  // cut short: no end to compare
    std::string end = "end " + std::to_string(game.frames) + " world " + Hex(WorldHash()) + " " +
                      (game.won ? "won" : game.lost ? "lost" : "unfinished") + " " + std::to_string(game.runTimeMs) +
                      " ms " + std::to_string(game.zombiesLeft) + " left";
    if (draw) end += " picture " + Hex(ScreenHash());
    Observed.lines.push_back(end);
    return Observed;
}

static std::string CourseName(unsigned seed, bool draw) {
    return "seed-" + std::to_string(seed) + (draw ? "-drawn" : "") + ".txt";
}

static Course ReadCourse(const std::string& path) {
    Course course;
    std::istringstream text(ReadFileBytes(path));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line[0] != '#') course.lines.push_back(line);
    }
    return course;
}

static void WriteObserved(const std::string& name, const Course& course) {
    std::string folder = BuildDir() + "/courses-observed";
    std::string text;
    for (const std::string& line : course.lines) text += line + "\n";
    WriteTextFile(folder + "/" + name, text);
}

// The first line where the two differ, "" when they are the same; a course cut short is held
// against as much of the kept one.
static std::string FirstDifference(const Course& kept, const Course& seen, bool cutShort) {
    size_t lines = cutShort ? seen.lines.size() : std::max(kept.lines.size(), seen.lines.size());
    for (size_t i = 0; i < lines; i++) {
        std::string a = i < kept.lines.size() ? kept.lines[i] : "(nothing)";
        std::string b = i < seen.lines.size() ? seen.lines[i] : "(nothing)";
        if (a != b) return "kept:     " + a + "\nreplayed: " + b;
    }
    return "";
}

// sdl12-compat blits with SDL 2's own routines, whose pictures are not the original library's,
// which the kept courses were drawn with: there the drawn game holds its world and not its pictures.
static bool PicturesHeld() { return SDL_Linked_Version()->patch < 50; }

// The course with every picture's hash taken off its lines.
static void DropPictures(Course* course) {
    for (std::string& line : course->lines) {
        size_t at = line.find(" picture");
        if (at != std::string::npos) line.erase(at);
    }
}

class BotCourseTest : public ::testing::TestWithParam<unsigned> {};

static void ExpectKeptCourse(unsigned seed, bool draw) {
    // A fresh folder: no best time of an earlier game shows in the pictures.
    if (!EnterTempDirWithMedia() || !StartAutoplay()) GTEST_SKIP() << "the media have not been generated";
    std::string name = CourseName(seed, draw);
    Course kept = ReadCourse(std::string(QUORB_SOURCE_DIR) + "/tests/courses/" + name);
    Course seen = PlayCourse(seed, draw);
    WriteObserved(name, seen);
    ASSERT_FALSE(kept.lines.empty()) << "no kept course " << name;
    // The media are generated: on others the game is another, and every frame would differ.
    ASSERT_EQ(seen.lines[0], kept.lines[0]) << "the generated media are not those the course was kept on";
    if (!PicturesHeld()) DropPictures(&kept), DropPictures(&seen);
    bool cutShort = seen.lines.back().rfind("end ", 0) != 0;
    std::string difference = FirstDifference(kept, seen, cutShort);
    EXPECT_EQ(difference, "") << "the game left its kept course (seen course in courses-observed/" << name << ")";
}

TEST_P(BotCourseTest, WholeGameKeepsItsCourse) { ExpectKeptCourse(GetParam(), false); }

INSTANTIATE_TEST_SUITE_P(Seeds, BotCourseTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// Drawing never changes the course, and the pictures are held too: the seed-1 game drawn.
TEST(BotCourseDrawnTest, DrawnGameKeepsItsCourseAndPictures) { ExpectKeptCourse(1, true); }

// ---- Replays recorded by an earlier build

TEST(KeptReplayTest, ReplaysOfAnEarlierBuildStillVerify) {
    if (!EnterTempDirWithMedia() || !StartAutoplay()) GTEST_SKIP() << "the media have not been generated";
    struct Case {
        const char* file;
        const char* verdict;
    } cases[] = {
        {"seed-3-left-at-2400.qreplay", "valid: left in "},
        {"seed-4-paused-at-900.qreplay", "valid: unfinished in "},
    };
    for (const Case& c : cases) {
        std::string verdict = VerifyReplayAt(std::string(QUORB_SOURCE_DIR) + "/tests/replays/" + c.file);
        EXPECT_EQ(verdict.rfind(c.verdict, 0), 0u) << c.file << ": " << verdict;
    }
}
