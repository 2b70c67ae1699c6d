/*
 * Joins the editor's grid and words to the game's map code, for reading and writing files,
 * checking, designing, drawing a picture and test play. ToMapFile and FromMapFile convert between
 * EditedMap and MapFile, and the functions that handle a map build on them. A failure to read,
 * write, design or play comes back as false with the reason in why; the checker reports its own as
 * a defect. Working structures are static and reused, so two threads must not call the same
 * function at once.
 */
#include "editor/map_access.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maps/map_check.h"
#include "maps/map_designer.h"
#include "maps/map_file.h"
#include "maps/map_picture.h"
#include "maps/map_play.h"
#include "png_file.h"
#include "shell/files.h"

// The side of a map's picture, in pixels: ten a cell.
static const int PictureSide = 1000;
// The largest replay kept beside a map.
static const long LargestReplayBytes = 64L << 20;

// A small file's bytes, "" when it cannot be read or is too large.
static std::string ReadFileWhole(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && (long)bytes.size() <= LargestReplayBytes) bytes.append(buffer, n);
    fclose(file);
    // The loop stops once it is past 64 MiB; what was read by then is dropped, so too large a file
    // gives an empty string, not its first part.
    if ((long)bytes.size() > LargestReplayBytes) bytes.clear();
    return bytes;
}

static void ToMapFile(const EditedMap& edited, MapFile* map) {
    ClearMapFile(map);
    for (int x = 0; x < GridCells; x++)
        for (int y = 0; y < GridCells; y++) SetMapTile(map, x, y, edited.grid.tile[x][y]);
    SetMapWords(map->name, sizeof map->name, edited.name.c_str(), edited.name.size());
    SetMapWords(map->author, sizeof map->author, edited.author.c_str(), edited.author.size());
    SetMapWords(map->description, sizeof map->description, edited.description.c_str(), edited.description.size());
}

static void FromMapFile(const MapFile& map, EditedMap& edited) {
    // Copies the bytes straight across, so both arrays need the same size and the same [x][y]
    // order.
    memcpy(edited.grid.tile, map.tiles, sizeof edited.grid.tile);
    edited.name = map.name, edited.author = map.author, edited.description = map.description;
}

bool ReadEditedMap(const char* path, EditedMap& edited, std::string& why) {
    static MapFile map;
    char reason[160];
    if (!ReadMapFile(path, &map, reason, sizeof reason)) {
        why = std::string(path) + ": " + reason;
        return false;
    }
    // A map the checker refuses still opens, to be mended; a file without one whole row of
    // tiles is no map at all.
    bool wholeRow = false;
    for (int y = 0; y < map.rowCount && !wholeRow; y++) wholeRow = map.rowLength[y] == MapCells;
    if (!wholeRow) {
        why = std::string(path) + ": not a map (no row of 100 tiles)";
        return false;
    }
    FromMapFile(map, edited);
    int firstShort = -1, shortRows = 0;
    for (int y = 0; y < MapCells; y++) {
        // rowCount is tested first, so rows missing at the end count as short without their
        // lengths being read. A map of 98 full rows gives shortRows 2 and firstShort 98.
        if (y < map.rowCount && map.rowLength[y] == MapCells) continue;
        if (firstShort < 0) firstShort = y;
        shortRows++;
    }
    // Emptied because edited may still carry the note of an earlier map.
    edited.mended.clear();
    if (shortRows > 0)
        edited.mended = std::to_string(shortRows) + " rows from row " + std::to_string(firstShort) +
                        " were short or missing: grass is laid where tiles were missing";
    return true;
}

std::string EditedMapText(const EditedMap& edited) {
    static MapFile map;
    ToMapFile(edited, &map);
    return WriteMapBytes(map);
}

bool WriteEditedMap(const char* path, const EditedMap& edited, std::string& why) {
    static MapFile map;
    ToMapFile(edited, &map);
    if (WriteMapFile(path, map)) return true;
    why = std::string("cannot write ") + path + "; the file on disk is as it was";
    return false;
}

bool CheckEditedGrid(const TileGrid& grid, std::vector<MarkedDefect>& defects) {
    static MapMasks masks;
    static int masksLoaded = 0;  // 1 loaded, -1 could not be
    static char masksWhy[160];
    defects.clear();
    // Loading is tried once: the outcome stays in masksLoaded, and after a failure later calls
    // give the same reason from masksWhy.
    if (masksLoaded == 0) masksLoaded = LoadMapMasks(&masks, masksWhy, sizeof masksWhy) ? 1 : -1;
    if (masksLoaded < 0) {
        // Column and row are -1 because this defect belongs to no cell.
        defects.push_back({-1, -1, std::string("the checker has no masks: ") + masksWhy});
        return false;
    }
    static EditedMap edited;
    static MapFile map;
    static MapReport report;
    // Only the grid is set, so the map is checked without its name, author and description.
    edited.grid = grid;
    ToMapFile(edited, &map);
    bool playable = CheckMap(map, masks, &report);
    for (int k = 0; k < report.kept; k++) {
        const MapDefect& d = report.defects[k];
        defects.push_back({d.column, d.row, d.text});
    }
    return playable;
}

bool DesignEditedMap(unsigned seed, EditedMap& edited, std::string& why) {
    static MapFile map;
    char reason[160];
    // edited is written only after success, so a failed design leaves the caller's map as it was.
    if (!DesignMap(seed, &map, reason, sizeof reason)) {
        why = reason;
        return false;
    }
    FromMapFile(map, edited);
    return true;
}

bool WriteMapPicture(const char* path, const TileGrid& grid, std::string& why) {
    static TilePixels tiles;
    static bool tilesLoaded = false;
    char reason[160];
    // Unlike the checker's masks, tiles that fail to load are tried again on the next call, as
    // tilesLoaded is set only after success.
    if (!tilesLoaded && !LoadTilePixels(&tiles, reason, sizeof reason)) {
        why = reason;
        return false;
    }
    tilesLoaded = true;
    static EditedMap edited;
    static MapFile map;
    edited.grid = grid;
    ToMapFile(edited, &map);
    MapPicture picture;
    DrawMapPicture(map, tiles, PictureSide, PictureSide, &picture);
    if (WritePngRgba(path, picture.w, picture.h, picture.rgba.data())) return true;
    why = std::string("cannot write ") + path;
    return false;
}

bool PlayMapInGame(const EditedMap& edited, std::string& why) {
    // Made from the map in memory, so changes not yet saved are played too.
    std::string bytes = EditedMapText(edited);
    char reason[400];
    if (PlayMapBytes((const uint8_t*)bytes.data(), bytes.size(), reason, sizeof reason)) return true;
    why = std::string("cannot test play: ") + reason;
    return false;
}

void StopPlayingMap() { PlayShippedMap(); }

bool KeepPlayedReplay(const std::string& path) {
    std::string bytes = ReadFileWhole(PlayerFilePath("lastrun.qreplay"));
    // An empty replay, whether absent, unreadable or too large, stops before the write, so a file
    // already at path is not replaced by nothing.
    return !bytes.empty() && WriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
}
