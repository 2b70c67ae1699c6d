// The one judge of whether a map can be played. Every defect is named by row and column
// (counting from 0): a file that is not 100 rows of 100 tile characters, a tile whose masks
// make more rectangles than a cell holds, a player start that a body would find in water or
// wall, too little free ground for the zombies. Judged from the masks worked out once, so a
// whole map takes well under a frame and the editor can check as the map maker paints.
#pragma once
#include <cstddef>

#include "maps/map_file.h"
#include "maps/map_masks.h"

enum MapDefectKind {
    DefectRowCount,   // fewer than 100 rows (row: the first missing one)
    DefectRowLength,  // a row not 100 characters long (column: where it ends, or 100)
    DefectCharacter,  // a character that names no tile
    DefectTileRects,  // a cell whose tile makes more rectangles than a cell holds
    DefectStart,      // the player's start touches water or wall
    DefectSpawnRoom,  // too little free ground for the zombies (row and column -1)
};

struct MapDefect {
    int kind;         // a MapDefectKind
    int row, column;  // where, -1 when the defect has no one place
    char text[120];   // one line, e.g. "row 3, column 7: '?' is not a tile ('A' to 'l')"
};

enum {
    MapReportRoom = 200,        // defects kept in a report; the rest are only counted
    MapStartColumn = 59,        // the player's cell
    MapStartRow = 77,
    MapZombies = 1000,
    MapSpawnCellsNeeded = 40,   // 1000 zombies at most 25 to a cell
    // Free whole-pixel positions needed: a hundredth of the map, so that placing 1000 zombies
    // takes about 100,000 draws at worst, a few milliseconds.
    MapSpawnPositionsNeeded = 250000,
};

struct MapReport {
    int defectCount;                    // every defect found
    int kept;                           // those in defects, the first ones found
    MapDefect defects[MapReportRoom];
    int freePositions;                  // whole-pixel positions a zombie may spawn on
    int roomyCells;                     // cells holding at least one of them
};

// Judges the map; true when it can be played (no defect).
bool CheckMap(const MapFile& map, const MapMasks& masks, MapReport* report);
// The first few defects in one line ("3 defects: row 1, ...; row 2, ...; ..."), for refusals.
void DescribeMapDefects(const MapReport& report, int shown, char* out, size_t size);
// The pixels of cell (x, y) from which a body of the radius touches water or wall, as the
// game's own test finds them on that map: bit px of rows[py].
void MapCellBlockedRows(const MapFile& map, const MapMasks& masks, int x, int y, uint64_t rows[50]);
// Whether a body of the radius centred on pixel (px, py) of cell (x, y) touches water or wall,
// as the game's own test finds it on that map.
bool IsMapPixelBlocked(const MapFile& map, const MapMasks& masks, int x, int y, int px, int py);
