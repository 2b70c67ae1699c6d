/*
 * Holds which map a new game plays: the shipped one, or one given as a file or as bytes. A given
 * map is read into Candidate, judged against the masks, and only then copied into Given, so a
 * refused map leaves the current one in place. Accepting installs the hook through which the new
 * game's grid is filled, after a look at whether the file has changed. KeepPlayedMap and
 * PutBackPlayedMap bracket a temporary change of map.
 */
#include "maps/map_play.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/run_timer.h"
#include "maps/map_check.h"
#include "maps/map_identity.h"
#include "shell/files.h"
#include "shell/map_hooks.h"
#include "world/tile_map.h"

static PlayedMapState Given;
static bool Lent;  // a replay's map is played for now: the player's folder stays
// Overwritten by each reading, so Accept must follow the judging of the same map before another is
// read.
static MapFile Candidate;
static MapReport Report;

static const MapMasks* Masks(char* why, size_t whySize) {
    static MapMasks masks;
    static bool loaded = false;
    // Only success is remembered; a failed load is tried again at the next call.
    if (!loaded) loaded = LoadMapMasks(&masks, why, whySize);
    return loaded ? &masks : nullptr;
}

// Judges the candidate read; false with the reason.
static bool Judge(char* why, size_t whySize) {
    const MapMasks* masks = Masks(why, whySize);
    if (!masks) return false;
    if (CheckMap(Candidate, *masks, &Report)) return true;
    char defects[400];
    DescribeMapDefects(Report, 3, defects, sizeof defects);
    snprintf(why, whySize, "refused: %s", defects);
    return false;
}

// Declared early because Accept hooks it, while it reaches Accept itself through RefreshPlayedMap.
static void ReadPlayedMap();

// The player's own files of a map live apart from every other map's.
static void TakePlayerFolder(uint64_t identity, bool given) {
    if (Lent) return;
    char folder[sizeof PlayerMapFolder] = "";
    // Identity 0xab gives "maps/00000000000000ab/"; the shipped map has the empty folder name.
    if (given) snprintf(folder, sizeof folder, "maps/%016llx/", (unsigned long long)identity);
    // The same map accepted again keeps its folder, and the best time is not loaded again.
    if (strcmp(folder, PlayerMapFolder) == 0) return;
    snprintf(PlayerMapFolder, sizeof PlayerMapFolder, "%s", folder);
    LoadBestTime();
}

// The file's bytes are left to the callers, which set or clear them afterwards. The path may be
// Given.path itself, as when refreshing.
static void Accept(const std::string& path) {
    Given.active = true;
    Given.map = Candidate;
    Given.identity = MapIdentity(Candidate);
    Given.path = path;
    MapHooks.readMap = ReadPlayedMap;
    TakePlayerFolder(Given.identity, true);
}

// Judges a file's bytes; false with the reason.
static bool JudgeBytes(const std::string& bytes, char* why, size_t whySize) {
    return ReadMapBytes((const uint8_t*)bytes.data(), bytes.size(), &Candidate, why, whySize) && Judge(why, whySize);
}

bool PlayMapFile(const char* path, char* why, size_t whySize) {
    std::string bytes;
    if (!ReadMapFileBytes(path, &bytes, why, whySize) || !JudgeBytes(bytes, why, whySize)) return false;
    Accept(path);
    Given.fileBytes = bytes;
    return true;
}

// The path from the root, so that the file is found again whatever folder the game works in.
static std::string FullPath(const char* path) {
#ifdef _WIN32
    char full[4096];
    return _fullpath(full, path, sizeof full) ? std::string(full) : std::string(path);
#else
    char* full = realpath(path, nullptr);
    // A path that cannot be resolved is kept as given, so the reading that follows reports the
    // reason.
    std::string kept = full ? full : path;
    free(full);
    return kept;
#endif
}

bool PlayLaunchMap(const char* path, const char* program) {
    std::string full = FullPath(path);
    char why[512];
    if (PlayMapFile(full.c_str(), why, sizeof why)) return true;
    fprintf(stderr, "%s: %s: %s\n", program, path, why);
    return false;
}

bool PlayMapBytes(const uint8_t* bytes, size_t size, char* why, size_t whySize) {
    if (!ReadMapBytes(bytes, size, &Candidate, why, whySize) || !Judge(why, whySize)) return false;
    // The empty path tells RefreshPlayedMap that there is no file to look at again.
    Accept("");
    Given.fileBytes.clear();
    return true;
}

void PlayShippedMap() {
    Given.active = false;
    Given.path.clear();
    MapHooks.readMap = nullptr;
    TakePlayerFolder(0, false);
}

const MapFile* PlayedMap() { return Given.active ? &Given.map : nullptr; }

uint64_t PlayedMapIdentity() {
    // Zero means not worked out yet; the shipped map is hashed once and that answer is kept for
    // the whole run.
    static uint64_t shipped = 0;
    if (Given.active) return Given.identity;
    if (!shipped) shipped = ShippedMapIdentity();
    return shipped;
}

std::string PlayedMapBytes() { return Given.active ? WriteMapBytes(Given.map) : std::string(); }

bool RefreshPlayedMap() {
    if (!Given.active || Given.path.empty()) return false;
    std::string bytes;
    char why[512];
    bool read = ReadMapFileBytes(Given.path.c_str(), &bytes, why, sizeof why);
    // Comparing bytes spares unchanged files the parsing and checking at each new game.
    if (read && bytes == Given.fileBytes) return false;
    if (!read || !JudgeBytes(bytes, why, sizeof why)) {
        fprintf(stderr, "quorb: %s changed and is %s; the map checked before plays on\n", Given.path.c_str(), why);
        // A changed file is told once; one that cannot be read is told at every new game.
        if (read) Given.fileBytes = bytes;
        return false;
    }
    // Taken before Accept overwrites it, to tell a change in play from a change of words.
    uint64_t before = Given.identity;
    Accept(Given.path);
    Given.fileBytes = bytes;
    // A new name or description is taken over, but the identity stays, so this reports no change.
    if (Given.identity == before) return false;
    fprintf(stderr, "quorb: %s changed; this game plays it (map %016llx)\n", Given.path.c_str(),
            (unsigned long long)Given.identity);
    return true;
}

// The new game's map: the one given, looked at again first.
static void ReadPlayedMap() {
    // This comes before the copy, because it may replace Given.map.
    RefreshPlayedMap();
    MapWidth = MapHeight = MapCells;
    for (int y = 0; y < MapCells; y++)
        for (int x = 0; x < MapCells; x++) TileMap[x][y] = Given.map.tiles[x][y];
    MakePlayerMapFolder();
}

void KeepPlayedMap(PlayedMapState* keep) {
    *keep = Given;
    // Until the map is put back, accepting another or the shipped one leaves PlayerMapFolder
    // alone.
    Lent = true;
}

void PutBackPlayedMap(const PlayedMapState& keep) {
    Given = keep;
    // The hook is not part of the kept state, so it is worked out again from whether a map was
    // given.
    MapHooks.readMap = Given.active ? ReadPlayedMap : nullptr;
    Lent = false;
}
