/*
 * Checks and draws maps with masks and tiles loaded once, and takes maps out of replays or puts
 * them in. OpenMapFacts must succeed before CheckMapFile and MapPicturePng do any work; until then
 * they give false and an empty string. CarriedMap and VerifierInput work on the bytes alone and
 * need no loaded media.
 */
#include "map_facts.h"

#include <cstdio>
#include <cstring>

#include "maps/map_check.h"
#include "maps/map_file.h"
#include "maps/map_identity.h"
#include "maps/map_masks.h"
#include "maps/map_picture.h"
#include "png_bytes.h"
#include "replay/format.h"

static const int ShownDefects = 3;

// The zeros in front are kept, since the text is a key: 0xab gives 00000000000000ab. The buffer
// holds 16 digits and the closing zero.
std::string MapIdentityText(uint64_t courseHash) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)courseHash);
    return text;
}

// Worked out once at start: the checker judges every map from these.
static MapMasks TheMasks;
static TilePixels TheTiles;
static bool Opened = false;

bool OpenMapFacts(std::string* why) {
    char text[160];
    if (!LoadMapMasks(&TheMasks, text, sizeof text) || !LoadTilePixels(&TheTiles, text, sizeof text))
        return *why = text, false;
    Opened = true;
    return true;
}

// Reads the file as every program reads maps: false with why.
static bool ReadMap(const std::string& bytes, MapFile* map, std::string* why) {
    char text[160];
    if (bytes.size() > MaxMapFileBytes)
        return *why = "the map is larger than " + std::to_string(MaxMapFileBytes / 1024) + " kB", false;
    if (!ReadMapBytes((const uint8_t*)bytes.data(), bytes.size(), map, text, sizeof text)) return *why = text, false;
    return true;
}

bool CheckMapFile(const std::string& bytes, CheckedMap* checked, std::string* why) {
    // Each thread reuses its own map and report, so requests checked at the same time do not
    // overwrite each other's.
    static thread_local MapFile map;
    static thread_local MapReport report;
    if (!Opened) return *why = "the server cannot check maps (no masks)", false;
    if (!ReadMap(bytes, &map, why)) return false;
    if (!CheckMap(map, TheMasks, &report)) {
        char text[600];
        DescribeMapDefects(report, ShownDefects, text, sizeof text);
        return *why = text, false;
    }
    *checked = CheckedMap{MapIdentityText(MapIdentity(map)), map.name, map.description};
    return true;
}

std::string MapPicturePng(const std::string& bytes) {
    static thread_local MapFile map;
    std::string why;
    if (!Opened || !ReadMap(bytes, &map, &why)) return std::string();
    MapPicture picture;
    DrawMapPicture(map, TheTiles, MapPictureSide, MapPictureSide, &picture);
    return EncodePng(picture.w, picture.h, picture.rgba.data());
}

int CarriedMap(const std::string& bytes, std::string* map, std::string* why) {
    ReplayFile file;
    char text[160];
    if (!ParseReplay((const uint8_t*)bytes.data(), bytes.size(), &file, text, sizeof text)) return *why = text, -1;
    if (!file.map) return 0;
    // file.map points into the replay's bytes, so the map is copied out to outlive them.
    map->assign((const char*)file.map, file.mapBytes);
    return 1;
}

std::string VerifierInput(const RunClaim& claim) {
    ReplayFile file;
    char why[160];
    // A file that does not read goes as it is: the verifier names what is wrong with it.
    if (claim.mapBytes.empty() || !ParseReplay((const uint8_t*)claim.bytes.data(), claim.bytes.size(), &file, why, sizeof why))
        return claim.bytes;
    // Finds where the replay proper ends. The map's bytes follow a head of ReplayMapPartBytes, so
    // the cut is that far before file.map, which drops the head too; without a map the whole file
    // is kept.
    size_t end = file.map ? (size_t)(file.map - (const uint8_t*)claim.bytes.data()) - ReplayMapPartBytes : claim.bytes.size();
    std::string input = claim.bytes.substr(0, end);
    ReplayHeader header = file.header;
    header.flags |= ReplayFlagMap;
    MapFile map;
    // The hash is replaced only for a carried run whose map reads; any other run keeps the hash it
    // was recorded with.
    if (claim.carried && ReadMapBytes((const uint8_t*)claim.mapBytes.data(), claim.mapBytes.size(), &map, why, sizeof why))
        header.courseHash = MapIdentity(map);
    // The header is written over the old one in place, now with the map flag, so that a reader
    // expects the part appended below.
    WriteReplayHeader(header, (uint8_t*)&input[0]);
    std::string part(ReplayMapPartBytes + claim.mapBytes.size(), '\0');
    WriteReplayMapPart((const uint8_t*)claim.mapBytes.data(), (uint32_t)claim.mapBytes.size(), (uint8_t*)&part[0]);
    return input + part;
}
