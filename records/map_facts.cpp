#include "map_facts.h"

#include <cstdio>
#include <cstring>

#include "maps/map_check.h"
#include "maps/map_file.h"
#include "maps/map_identity.h"
#include "maps/map_masks.h"
#include "maps/map_picture.h"
#include "png_bytes.h"

static const char CarriedMagic[4] = {'Q', 'M', 'A', 'P'};
static const char InputMagic[4] = {'Q', 'V', 'I', 'N'};
static const int ShownDefects = 3;

std::string MapIdentityText(uint64_t courseHash) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)courseHash);
    return text;
}

static void PutU32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out->push_back((char)(value >> (8 * i) & 0xFF));
}

static uint32_t GetU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= (uint32_t)(uint8_t)bytes[at + i] << (8 * i);
    return value;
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

// A magic word, a length and that many bytes ahead of the rest: false when it is not whole.
static bool SplitFramed(const std::string& bytes, size_t at, std::string* first, std::string* rest) {
    if (bytes.size() < at + 4) return false;
    uint32_t length = GetU32(bytes, at);
    if (length > bytes.size() - at - 4) return false;
    *first = bytes.substr(at + 4, length);
    *rest = bytes.substr(at + 4 + length);
    return true;
}

int CarriedMap(const std::string& bytes, std::string* map, std::string* replay, std::string* why) {
    if (bytes.size() < 4 || memcmp(bytes.data(), CarriedMagic, 4) != 0) return 0;
    if (!SplitFramed(bytes, 4, map, replay)) return *why = "the map it carries is cut short", -1;
    return 1;
}

std::string ReplayCarryingMap(const std::string& map, const std::string& replay) {
    std::string out(CarriedMagic, 4);
    PutU32(&out, (uint32_t)map.size());
    return out + map + replay;
}

std::string VerifierInput(const RunClaim& claim) {
    if (claim.mapBytes.empty()) return claim.bytes;
    std::string out(InputMagic, 4);
    out.push_back(claim.carried ? 1 : 0);
    PutU32(&out, (uint32_t)claim.mapBytes.size());
    return out + claim.mapBytes + claim.bytes;
}

bool ReadVerifierInput(const std::string& input, std::string* map, bool* carried, std::string* replay) {
    map->clear();
    *carried = false;
    if (input.size() < 4 || memcmp(input.data(), InputMagic, 4) != 0) return *replay = input, true;
    if (input.size() < 5) return false;
    *carried = input[4] != 0;
    return SplitFramed(input, 5, map, replay) && !map->empty();
}
