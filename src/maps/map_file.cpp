/*
 * Converts between a map's text form and the MapFile grid. Reading runs from a path to raw bytes,
 * then to the rows, and then to the words found after the last row. Writing runs back from the
 * tiles and words to one string that replaces the file atomically. Reading keeps both the
 * characters as written and the tiles they stand for, but writing uses the tiles alone, so an
 * unknown character comes back as tile 0's character.
 */
#include "maps/map_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "maps/tile_kinds.h"
#include "shell/files.h"

static const char* const WordKeys[3] = {"name:", "author:", "description:"};

void ClearMapFile(MapFile* map) {
    memset(map, 0, sizeof *map);
    for (int y = 0; y < MapCells; y++) {
        for (int x = 0; x < MapCells; x++) SetMapTile(map, x, y, TileGrass);
        map->rowLength[y] = MapCells;
    }
    map->rowCount = MapCells;
}

void SetMapTile(MapFile* map, int x, int y, int t) {
    // A cell or tile out of range is ignored without a report, so callers may paint over the map's
    // edge.
    if (x < 0 || y < 0 || x >= MapCells || y >= MapCells || t < 0 || t >= TileCount) return;
    map->tiles[x][y] = (uint8_t)t;
    map->characters[x][y] = (uint8_t)TileCharacter(t);
}

// The length of the UTF-8 character starting at text[0] (at most `left` bytes), 0 when broken.
static size_t Utf8Length(const uint8_t* text, size_t left) {
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 14, so 3.
    // A stray continuation byte such as 0x80 matches none and gives 0.
    size_t need = text[0] < 0x80 ? 1 : (text[0] >> 5) == 6 ? 2 : (text[0] >> 4) == 14 ? 3 : (text[0] >> 3) == 30 ? 4 : 0;
    if (need == 0 || need > left) return 0;
    for (size_t i = 1; i < need; i++)
        if ((text[i] & 0xc0) != 0x80) return 0;
    return need;
}

// The field needs room for fieldBytes + 1 bytes, since the terminator comes on top of the bound.
void SetMapWords(char* field, size_t fieldBytes, const char* text, size_t length) {
    const uint8_t* in = (const uint8_t*)text;
    size_t at = 0, out = 0;
    while (at < length) {
        size_t n = Utf8Length(in + at, length - at);
        const char* piece = (const char*)in + at;
        if (n == 0 || (n == 1 && (in[at] < 0x20 || in[at] == 0x7f))) piece = n == 0 ? "?" : " ", n = 1;
        // Stopping here keeps characters whole: with 47 of 48 bytes used, a two-byte character is
        // dropped, not split.
        if (out + n > fieldBytes) break;
        memcpy(field + out, piece, n);
        out += n;
        at += piece == (const char*)in + at ? n : 1;
    }
    while (out > 0 && field[out - 1] == ' ') out--;
    field[out] = 0;
}

static bool IsMapSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The rows as the game reads them: the first 100 words, each row from its word's first 100
// characters; returns where the last row ended.
static size_t ReadRows(const uint8_t* bytes, size_t size, MapFile* map) {
    size_t at = 0;
    for (int y = 0; y < MapCells; y++) {
        while (at < size && IsMapSpace(bytes[at])) at++;
        size_t start = at;
        while (at < size && !IsMapSpace(bytes[at])) at++;
        // The full length is kept even beyond 100, although only the first 100 characters reach
        // the grid.
        map->rowLength[y] = (int)(at - start);
        // Words run out only at the end of the bytes, so the rows present have no gaps and the
        // last one found gives the count.
        if (at > start) map->rowCount = y + 1;
        for (int x = 0; x < MapCells; x++) {
            uint8_t c = start + x < at ? bytes[start + x] : 0;
            // An unknown character plays as tile 0, while the character itself stays beside it for
            // the checker.
            int tile = TileForCharacter(c);
            map->characters[x][y] = c;
            map->tiles[x][y] = (uint8_t)(tile < 0 ? 0 : tile);
        }
    }
    return at;
}

// The words after the rows: lines starting with one of the keys; the first of each counts.
static void ReadWords(const uint8_t* bytes, size_t size, size_t at, MapFile* map) {
    char* fields[3] = {map->name, map->author, map->description};
    const size_t bounds[3] = {MapNameBytes, MapAuthorBytes, MapDescriptionBytes};
    while (at < size) {
        size_t end = at;
        while (end < size && bytes[end] != '\n') end++;
        while (at < end && (bytes[at] == ' ' || bytes[at] == '\t')) at++;
        for (int k = 0; k < 3; k++) {
            size_t keyLength = strlen(WordKeys[k]);
            // A filled field marks its key as taken. A key with an empty value leaves the field
            // empty, so a later line with that key can still fill it.
            if (fields[k][0] || end - at < keyLength || memcmp(bytes + at, WordKeys[k], keyLength) != 0) continue;
            size_t from = at + keyLength, to = end;
            while (from < to && bytes[from] == ' ') from++;
            if (to > from && bytes[to - 1] == '\r') to--;
            SetMapWords(fields[k], bounds[k], (const char*)bytes + from, to - from);
        }
        // This may step one past size when the last line has no line end; the loop's test then
        // stops it.
        at = end + 1;
    }
}

bool ReadMapBytes(const uint8_t* bytes, size_t size, MapFile* map, char* why, size_t whySize) {
    // Clearing first leaves the words empty, which ReadWords relies on to see which keys are still
    // open.
    memset(map, 0, sizeof *map);
    if (size == 0) return snprintf(why, whySize, "empty, not a map"), false;
    if (size > MapMaxFileBytes)
        return snprintf(why, whySize, "%zu bytes, more than a map's %d", size, (int)MapMaxFileBytes), false;
    // A zero in the bytes would look the same as the 0 that marks cells past a row's end.
    if (memchr(bytes, 0, size)) return snprintf(why, whySize, "binary, not a map (it holds a zero byte)"), false;
    size_t end = ReadRows(bytes, size, map);
    ReadWords(bytes, size, end, map);
    return true;
}

bool ReadMapFileBytes(const char* path, std::string* bytes, char* why, size_t whySize) {
    struct stat info;
    if (stat(path, &info) != 0) return snprintf(why, whySize, "cannot be opened"), false;
    // Tested before opening, because opening a named pipe could wait for a writer.
    if (!S_ISREG(info.st_mode)) return snprintf(why, whySize, "not a plain file"), false;
    if (info.st_size > MapMaxFileBytes)
        return snprintf(why, whySize, "%lld bytes, more than a map's %d", (long long)info.st_size, (int)MapMaxFileBytes),
               false;
    FILE* file = fopen(path, "rb");
    if (!file) return snprintf(why, whySize, "cannot be opened"), false;
    // One byte more than a map may hold: a file that grew since reads as too large.
    bytes->resize(MapMaxFileBytes + 1);
    // Up to 65537 bytes are asked for; getting them all makes ReadMapBytes refuse the map by its
    // size.
    size_t size = fread(&(*bytes)[0], 1, bytes->size(), file);
    bool failed = ferror(file) != 0;
    fclose(file);
    bytes->resize(size);
    if (failed) return snprintf(why, whySize, "cannot be read"), false;
    return true;
}

bool ReadMapFile(const char* path, MapFile* map, char* why, size_t whySize) {
    std::string bytes;
    return ReadMapFileBytes(path, &bytes, why, whySize) &&
           ReadMapBytes((const uint8_t*)bytes.data(), bytes.size(), map, why, whySize);
}

std::string MapRowsText(const MapFile& map) {
    std::string text;
    text.reserve(MapCells * (MapCells + 1));
    for (int y = 0; y < MapCells; y++) {
        for (int x = 0; x < MapCells; x++) text += TileCharacter(map.tiles[x][y]);
        text += '\n';
    }
    return text;
}

std::string WriteMapBytes(const MapFile& map) {
    std::string text = MapRowsText(map);
    const char* fields[3] = {map.name, map.author, map.description};
    for (int k = 0; k < 3; k++) {
        if (!fields[k][0]) continue;
        text += WordKeys[k];
        text += ' ';
        // Words set through SetMapWords hold no line end, so each field stays on its own line and
        // reads back.
        text += fields[k];
        text += '\n';
    }
    return text;
}

bool WriteMapFile(const char* path, const MapFile& map) {
    std::string bytes = WriteMapBytes(map);
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}
