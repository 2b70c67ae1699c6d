/*
 * Carries out the verify, info and keys commands on a replay file, printing to the given stream
 * and returning 0 on success or 1 on failure. Verify starts the game headless and re-plays the
 * run, while info and keys first check that every frame decodes and then read the file without
 * starting the game here. A command that fails prints its reason on one line and stops before
 * printing any of its results.
 */
#include "replay_tool.h"

#include "headless_game.h"

#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "frontend/run_timer.h"
#include "maps/map_play.h"
#include "overlay/kit.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/settings.h"

int RunVerifyCommand(const char* path, FILE* out) {
    std::vector<uint8_t> bytes;
    ReplayFile file;
    char line[256];
    if (!LoadReplayFile(path, &bytes, &file, line, sizeof line)) {
        fprintf(out, "%s\n", line);
        return 1;
    }
    if (!StartHeadlessGame()) {
        fprintf(out, "unverified: cannot start the game headless (is Media/ in this folder?)\n");
        return 1;
    }
    // The same buffer that would hold a load error now receives the verdict, which is printed
    // whether or not the run is valid.
    bool valid = VerifyReplay(file, line, sizeof line);
    fprintf(out, "%s\n", line);
    return valid ? 0 : 1;
}

static const char* OnOff(int value) { return value ? "on" : "off"; }

// Reads a file whose every frame decodes; false after saying on out why it cannot be used.
static bool LoadWholeReplay(const char* path, std::vector<uint8_t>* bytes, ReplayFile* file, FILE* out) {
    char why[256];
    // The frames are checked only once the file has loaded, and whichever step fails leaves its
    // reason in the shared buffer.
    if (LoadReplayFile(path, bytes, file, why, sizeof why) && CheckReplayFrames(*file, why, sizeof why)) return true;
    fprintf(out, "%s\n", why);
    return false;
}

// The map a replay was played on, by its name and identity.
static void PrintMap(FILE* out) {
    const MapFile* map = PlayedMap();
    if (!map) return (void)fprintf(out, "map           the shipped map\n");
    fprintf(out, "map           %s (%016llx, carried in the file)", map->name[0] ? map->name : "unnamed",
            (unsigned long long)PlayedMapIdentity());
    if (map->author[0]) fprintf(out, ", by %s", map->author);
    fprintf(out, "\n");
}

int RunInfoCommand(const char* path, FILE* out) {
    std::vector<uint8_t> bytes;
    ReplayFile file;
    if (!LoadWholeReplay(path, &bytes, &file, out)) return 1;
    char line[512];
    // This comes before CourseHash and PrintMap, which ask about the map now in play; a file with
    // its own map is compared against that one.
    if (!TakeReplayMap(file, line, sizeof line)) {
        fprintf(out, "%s\n", line);
        return 1;
    }
    const ReplayHeader& h = file.header;
    bool sameCourse = h.courseHash == CourseHash();
    fprintf(out, "format        %u\n", h.formatVersion);
    // Printing stops after 16 characters even if no terminator has been met.
    fprintf(out, "game version  %.16s\n", h.gameVersion);
    fprintf(out, "course        %016llx (%s)\n", (unsigned long long)h.courseHash,
            !sameCourse ? "another map" : file.map ? "its own map" : "this game's map");
    if (sameCourse) PrintMap(out);
    fprintf(out, "random        position %d, first word %08x\n", h.random.rear, h.random.words[0]);
    // The oldest format has no seed or draw count to show, so those fields are printed only for
    // later ones.
    if (h.formatVersion > ReplayOldestFormatVersion) {
        fprintf(out, "seed          %u, %llu random draws since\n", h.seed, (unsigned long long)h.randomDraws);
    } else {
        fprintf(out, "seed          not recorded (format 1)\n");
    }
    fprintf(out, "options       camera zoom %s, screen overlay %s\n", OnOff(h.cameraZoomEnabled),
            OnOff(h.screenOverlayEnabled));
    fprintf(out, "aim           %.2f, %.2f\n", h.aimX, h.aimY);
    fprintf(out, "frame time    %d ms (scale %.3f, ticks %u)\n", h.frameTimeMs, h.frameTimeScale, h.previousFrameTicks);
    fprintf(out, "pointer       %d, %d\n", h.mouseX, h.mouseY);
    fprintf(out, "best time     %s\n", FormatRunTime(h.bestTimeMs).c_str());
    fprintf(out, "frames        %u (%u bytes)\n", h.frameCount, h.frameBytes);
    fprintf(out, "world hashes  %u, the last %016llx\n", h.hashCount,
            (unsigned long long)ReplayHashAt(file, h.hashCount - 1));
    DescribeReplayResult(file.result.outcome, file.result.runTimeMs, file.result.zombiesKilled, h.frameCount, line,
                         sizeof line);
    fprintf(out, "result        %s\n", line);
    return 0;
}

// A key by the settings file's name for it, or its SDL number.
static void PrintKey(FILE* out, int sym) {
    char name[32];
    if (WriteKeyName(sym, name, sizeof name)) {
        fprintf(out, "%s", name);
    } else {
        fprintf(out, "key %d", sym);
    }
}

int RunKeysCommand(const char* path, FILE* out) {
    std::vector<uint8_t> bytes;
    ReplayFile file;
    if (!LoadWholeReplay(path, &bytes, &file, out)) return 1;
    // The keys need no map played, but a damaged one is refused as everywhere.
    static MapFile map;
    char why[256];
    if (file.map && !ReadMapBytes(file.map, file.mapBytes, &map, why, sizeof why)) {
        fprintf(out, "unreadable: its map is %s\n", why);
        return 1;
    }
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    // Every key starts as up, so one already held in the first frame is reported as going down at
    // frame 1.
    bool down[ReplayKeyCount] = {};
    // Frames count from 1. LoadWholeReplay has already decoded them all once, so a false result
    // here means the end of the run, not damage.
    for (uint32_t frame = 1; DecodeReplayFrame(&decoder); frame++) {
        for (int key = 0; key < ReplayKeyCount; key++) {
            bool isDown = decoder.input.keys[key] != 0;
            // Only changes are printed: a key held through frames 3 to 5 gives a down line at 3
            // and an up line at 6. One still held when the recording ends gets no up line.
            if (isDown == down[key]) continue;
            down[key] = isDown;
            fprintf(out, "frame %u: ", frame);
            PrintKey(out, key);
            fprintf(out, isDown ? " down\n" : " up\n");
        }
    }
    return 0;
}
