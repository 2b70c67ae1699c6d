#include "map_facts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "replay/world_facts.h"

static const char CarriedMagic[4] = {'Q', 'M', 'A', 'P'};
static const char InputMagic[4] = {'Q', 'V', 'I', 'N'};
static const int MapRows = 100, MapColumns = 100, TileKinds = 44;
static const size_t ShownDefects = 3;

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

// The rows as the game reads them: words separated by any whitespace, the first hundred.
static std::vector<std::string> MapWords(const std::string& bytes) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= bytes.size(); i++) {
        bool end = i == bytes.size() || isspace((unsigned char)bytes[i]);
        if (!end) word += bytes[i];
        if (end && !word.empty()) words.push_back(word), word.clear();
        if (words.size() == (size_t)MapRows) break;
    }
    return words;
}

static void AddDefect(std::vector<std::string>* defects, const std::string& defect) {
    if (defects->size() < ShownDefects) defects->push_back(defect);
}

bool CheckMapFile(const std::string& bytes, CheckedMap* map, std::string* why) {
    if (bytes.size() > MaxMapFileBytes)
        return *why = "the map is larger than " + std::to_string(MaxMapFileBytes / 1024) + " kB", false;
    if (memchr(bytes.data(), 0, bytes.size())) return *why = "the map is not text", false;
    std::vector<std::string> rows = MapWords(bytes), defects;
    if (rows.size() < (size_t)MapRows) AddDefect(&defects, "it has " + std::to_string(rows.size()) + " rows, not 100");
    for (size_t y = 0; y < rows.size(); y++) {
        if (rows[y].size() != (size_t)MapColumns)
            AddDefect(&defects, "row " + std::to_string(y) + " has " + std::to_string(rows[y].size()) + " tiles, not 100");
        for (size_t x = 0; x < rows[y].size() && x < (size_t)MapColumns; x++) {
            char c = rows[y][x];
            if (c < 'A' || c >= 'A' + TileKinds)
                AddDefect(&defects, "row " + std::to_string(y) + ", column " + std::to_string(x) + " is no tile");
        }
    }
    if (!defects.empty()) {
        *why = defects[0];
        for (size_t i = 1; i < defects.size(); i++) *why += "; " + defects[i];
        return false;
    }
    uint64_t hash = 1469598103934665603ull;
    for (const std::string& row : rows) HashBytes(hash, row.data(), row.size());
    *map = CheckedMap{MapIdentityText(hash), "", ""};
    return true;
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
