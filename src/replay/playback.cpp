#include "replay/playback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "maps/map_play.h"
#include "overlay/kit.h"
#include "overlay/pause_overlay.h"
#include "replay/recorder.h"
#include "replay/run_stats_feed.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "world/new_game.h"

bool ReadReplaySizedFile(const char* path, std::vector<uint8_t>* bytes, char* why, size_t whySize) {
    FILE* in = fopen(path, "rb");
    if (!in) {
        snprintf(why, whySize, "unreadable: cannot open %s: %s", path, strerror(errno));
        return false;
    }
    long size = fseek(in, 0, SEEK_END) == 0 ? ftell(in) : -1;
    bool fits = size >= 0 && (uint64_t)size <= ReplayMaxFileBytes;
    if (fits) {
        bytes->resize((size_t)size);
        rewind(in);
        fits = fread(bytes->data(), 1, bytes->size(), in) == bytes->size();
    }
    fclose(in);
    if (size < 0 || (!fits && (uint64_t)size <= ReplayMaxFileBytes)) {
        snprintf(why, whySize, "unreadable: cannot read %s", path);
        return false;
    }
    if (!fits) {
        snprintf(why, whySize, "unreadable: %ld bytes, more than any replay holds", size);
        return false;
    }
    return true;
}

bool LoadReplayFile(const char* path, std::vector<uint8_t>* bytes, ReplayFile* file, char* why, size_t whySize) {
    return ReadReplaySizedFile(path, bytes, why, whySize) && ParseReplay(bytes->data(), bytes->size(), file, why, whySize);
}

static PlayedMapState MapBeforeReplay;
static bool ReplayMapTaken;

// The carried map as the checker judges it, and whether it is the map the course hash names.
static bool PlayCarriedMap(const ReplayFile& file, char* why, size_t whySize) {
    char reason[400];
    if (!PlayMapBytes(file.map, file.mapBytes, reason, sizeof reason)) {
        bool refused = strncmp(reason, "refused", 7) == 0;
        snprintf(why, whySize, "%s: its map is %s", refused ? "invalid" : "unreadable", reason);
        return false;
    }
    if (PlayedMapIdentity() != file.header.courseHash) {
        snprintf(why, whySize, "invalid: its map (%016llx) is not the map its course hash names (%016llx)",
                 (unsigned long long)PlayedMapIdentity(), (unsigned long long)file.header.courseHash);
        return false;
    }
    return true;
}

bool TakeReplayMap(const ReplayFile& file, char* why, size_t whySize) {
    if (!ReplayMapTaken) KeepPlayedMap(&MapBeforeReplay);
    ReplayMapTaken = true;
    if (!file.map) {
        PlayShippedMap();
        return true;
    }
    return PlayCarriedMap(file, why, whySize);
}

void GiveBackReplayMap() {
    if (!ReplayMapTaken) return;
    ReplayMapTaken = false;
    PutBackPlayedMap(MapBeforeReplay);
}

bool CheckReplayOrigin(const ReplayFile& file, char* why, size_t whySize) {
    if (strncmp(file.header.gameVersion, GameVersion, sizeof file.header.gameVersion) != 0) {
        snprintf(why, whySize, "invalid: recorded with game version %.16s, this is %s", file.header.gameVersion,
                 GameVersion);
        return false;
    }
    if (file.header.courseHash != CourseHash()) {
        snprintf(why, whySize, "invalid: recorded on another map (hash %016llx, this game's %016llx)",
                 (unsigned long long)file.header.courseHash, (unsigned long long)CourseHash());
        return false;
    }
    return true;
}

bool CheckReplaySeeding(const ReplayFile& file, char* why, size_t whySize) {
    const ReplayHeader& h = file.header;
    if (h.formatVersion <= ReplayOldestFormatVersion) return true;
    if (h.randomDraws > ReplayMaxRandomDraws) {
        snprintf(why, whySize, "invalid: %llu random draws since seeding, more than any run makes (at most %llu)",
                 (unsigned long long)h.randomDraws, (unsigned long long)ReplayMaxRandomDraws);
        return false;
    }
    RandomState start;
    SeedRandomState(&start, h.seed);
    AdvanceRandomState(&start, h.randomDraws);
    if (!SameRandomState(&start, &h.random)) {
        snprintf(why, whySize,
                 "invalid: the random generator does not start from the game's own seeding (seed %u, %llu draws)",
                 h.seed, (unsigned long long)h.randomDraws);
        return false;
    }
    return true;
}

// Each frame starts at least 16 ms after the one before, and its length is measured somewhere
// inside it; so the measurements of k frames in a row span at least 16 (k - 1) ms. The page paces
// its frames by the browser's animation-frame times rather than the game's clock, so there a
// frame can start up to one frame's worth earlier by the game's clock: one frame of slack, the
// same for every recording, which a run can never gain more than 16 ms from in all.
bool CheckReplayPacing(const ReplayFile& file, char* why, size_t whySize) {
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    long long spent = 0, best = 0;  // best: the highest of (time spent - 16 ms per frame) so far
    uint32_t bestAt = 0;
    for (uint32_t frame = 1; frame <= file.header.frameCount; frame++) {
        if (!DecodeReplayFrame(&decoder)) return true;  // the frame check tells what is wrong there
        spent += decoder.input.frameTimeMs;
        long long slack = spent - (long long)ReplayMinFrameMs * frame;
        if (slack < best - 2 * ReplayMinFrameMs) {
            snprintf(why, whySize, "invalid: frames %u to %u ran faster than the game's pacing allows", bestAt + 1,
                     frame);
            return false;
        }
        if (slack >= best) {
            best = slack;
            bestAt = frame;
        }
    }
    return true;
}

void StartPlayback(const ReplayFile& file) {
    const ReplayHeader& h = file.header;
    ReplayPlayingBack = true;
    PutBackCarriedState(h);
    FrameTimeMs = h.frameTimeMs;
    FrameTimeScale = h.frameTimeScale;
    PreviousFrameTicks = h.previousFrameTicks;
    memset(KeyState, 0, sizeof KeyState);
    memset(MouseButtonState, 0, sizeof MouseButtonState);
    MouseX = h.mouseX;
    MouseY = h.mouseY;
    ScreenState = NewGame;
    OverlayOpenness = 0;
    OverlayRequested = 0;
    QuitRequested = 0;
    // The recorded game had drawn frames before it; its pointer was showing from the start.
    PointerPrimed = 1;
}

void ApplyReplayInput(const ReplayInput& input) {
    for (int i = 0; i < ReplayKeyCount; i++) KeyState[i] = input.keys[i];
    for (int i = 0; i < ReplayButtonCount; i++) MouseButtonState[i] = input.buttons[i];
    MouseX = input.mouseX;
    MouseY = input.mouseY;
}

// The screen step with nothing drawn: only what moves the game on.
static void RunScreenUndrawn() {
    if (ScreenState == NewGame) {
        SetUpNewGame();
        ScreenState = Playing;
    } else if (ScreenState == Playing) {
        UpdateGame();
    }
    UpdateFrameTimeScale();
}

// A click on the third overlay button (same row arithmetic and hit area as the overlay's) is
// taken as a held button: it would only have saved a picture.
static void HoldScreenshotClick() {
    double o = OverlayOpenness;
    int y = (int)((100 - o) / 100 * 595 + o / 100 * 115) + 100;
    bool onButton = MouseX > 156 && MouseX < 483 && MouseY > y - 21 && MouseY < y + 21;
    if (onButton && MouseButtonState[SDL_BUTTON_LEFT] == Pressed) MouseButtonState[SDL_BUTTON_LEFT] = Held;
}

void RunGameFrame(int frameTimeMs, bool draw) {
    if (OverlayOpenness == 0) {
        if (draw) {
            RunScreen();
        } else {
            RunScreenUndrawn();
        }
    }
    FrameTimeMs = frameTimeMs;
    // A closed overlay that Escape does not open changes nothing but the picture.
    if (!draw && OverlayOpenness == 0 && KeyState[SDLK_ESCAPE] != Pressed) return;
    AnimateOverlay();
    if (OverlayOpenness != 0) {
        if (draw) ReadOverlayClock();
        HoldScreenshotClick();
        RunOverlayButtons();
        if (draw) DrawOverlayPanel();
    }
    if (draw) DrawKitCursor();
}

int CurrentOutcome() {
    if (ScreenState == MainMenu) return CountZombies() == 0 ? ReplayWon : ReplayLost;
    if (QuitRequested) return ReplayLeft;
    return ReplayUnfinished;
}

void DescribeReplayResult(int outcome, int runTimeMs, int killed, uint32_t frames, char* text, size_t size) {
    snprintf(text, size, "%s in %s, %d killed, %u frames", ReplayOutcomeName(outcome), FormatRunTime(runTimeMs).c_str(),
             killed, frames);
}

// A window closed mid-game leaves no trace in the input: a run still going at its end was left.
static bool SameOutcome(int recorded, int replayed) {
    return recorded == replayed || (recorded == ReplayLeft && replayed == ReplayUnfinished);
}

// What every verdict checks before a frame is played: the frames decode, the replay's own map
// plays, the game and seeding are this game's, the pacing is possible.
static bool CheckBeforePlaying(const ReplayFile& file, char* line, size_t lineSize) {
    return CheckReplayFrames(file, line, lineSize) && TakeReplayMap(file, line, lineSize) &&
           CheckReplayOrigin(file, line, lineSize) && CheckReplaySeeding(file, line, lineSize) &&
           CheckReplayPacing(file, line, lineSize);
}

// Plays every recorded frame, comparing the world hashes the file holds when `hashed` (a run
// carried to another version of its map has none that hold there), gathering its figures when
// asked, and counts the zombies killed; false with the verdict line.
static bool PlayFrames(const ReplayFile& file, bool hashed, RunStatsBuilder* stats, int* killed, char* line,
                       size_t lineSize) {
    const uint32_t frames = file.header.frameCount;
    StartPlayback(file);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    int zombiesAtStart = 0;
    for (uint32_t frame = 1; frame <= frames; frame++) {
        DecodeReplayFrame(&decoder);
        ApplyReplayInput(decoder.input);
        bool updates = stats && OverlayOpenness == 0 && ScreenState == Playing;
        RunGameFrame(decoder.input.frameTimeMs, false);
        if (frame == 1) zombiesAtStart = CountZombies();
        if (frame == 1 && stats) StartRunStatsFeed(stats);
        if (updates) FeedRunStats(stats);
        int slot = ReplayHashSlot(frame);
        bool last = frame == frames;
        if (hashed && slot >= 0) {
            uint64_t recorded = ReplayHashAt(file, (uint32_t)slot), replayed = QuickWorldHash();
            if (recorded != replayed) {
                snprintf(line, lineSize, "invalid: world differs at frame %u (recorded %016llx, replayed %016llx)",
                         frame, (unsigned long long)recorded, (unsigned long long)replayed);
                return false;
            }
        }
        if (!last && CurrentOutcome() != ReplayUnfinished) {
            snprintf(line, lineSize, "invalid: the game ended at frame %u, the recording goes on to frame %u", frame,
                     frames);
            return false;
        }
    }
    uint64_t endRecorded = ReplayHashAt(file, file.header.hashCount - 1), endReplayed = WorldHash();
    if (hashed && endRecorded != endReplayed) {
        snprintf(line, lineSize, "invalid: world differs at frame %u (recorded %016llx, replayed %016llx)", frames,
                 (unsigned long long)endRecorded, (unsigned long long)endReplayed);
        return false;
    }
    *killed = zombiesAtStart - CountZombies();
    return true;
}

// The verdict on the replay's own map, gathering its figures on the way when asked.
static bool VerifyOnItsMap(const ReplayFile& file, char* line, size_t lineSize, RunStatsBuilder* stats) {
    int killed = 0;
    if (!CheckBeforePlaying(file, line, lineSize) || !PlayFrames(file, true, stats, &killed, line, lineSize))
        return false;
    const uint32_t frames = file.header.frameCount;
    const ReplayResult& r = file.result;
    int outcome = CurrentOutcome();
    char claimed[128], found[128];
    DescribeReplayResult(r.outcome, r.runTimeMs, r.zombiesKilled, frames, claimed, sizeof claimed);
    if (!SameOutcome(r.outcome, outcome) || r.runTimeMs != RunTimeMs || r.zombiesKilled != killed) {
        DescribeReplayResult(outcome, RunTimeMs, killed, frames, found, sizeof found);
        snprintf(line, lineSize, "invalid: recorded as %s, replays as %s", claimed, found);
        return false;
    }
    snprintf(line, lineSize, "valid: %s", claimed);
    return true;
}

bool PlayCarriedReplay(const ReplayFile& file, ReplayResult* result, char* line, size_t lineSize,
                       RunStatsBuilder* stats) {
    int killed = 0;
    bool played =
        CheckBeforePlaying(file, line, lineSize) && PlayFrames(file, false, stats, &killed, line, lineSize);
    if (played) {
        *result = ReplayResult{(uint8_t)CurrentOutcome(), RunTimeMs, killed};
        char found[128];
        DescribeReplayResult(result->outcome, result->runTimeMs, killed, file.header.frameCount, found, sizeof found);
        snprintf(line, lineSize, "valid: %s, played on this version of its map", found);
    }
    if (stats) StopRunStatsFeed(stats, played ? result->outcome : CurrentOutcome(), file.header.frameCount);
    GiveBackReplayMap();
    return played;
}

bool VerifyReplay(const ReplayFile& file, char* line, size_t lineSize, RunStatsBuilder* stats) {
    bool valid = VerifyOnItsMap(file, line, lineSize, stats);
    if (stats) StopRunStatsFeed(stats, valid ? file.result.outcome : CurrentOutcome(), file.header.frameCount);
    GiveBackReplayMap();
    return valid;
}
