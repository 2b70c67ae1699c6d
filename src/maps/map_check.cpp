/*
 * Judges a map in four passes that all add to one report: its text, the rectangles of its tiles,
 * the player's start and the room for zombies. The last two rest on precomputed masks, which tell
 * for a tile and its place among a cell's neighbours which pixels it blocks; combining them gives
 * a cell's blocked pixels as 50 rows of bits. No pass stops the others, so the tiles must be
 * filled in with valid mask indexes even when the text is defective.
 */
#include "maps/map_check.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// In map pixels, 50 to a cell: 2988 / 50 gives column 59 and 3852 / 50 gives row 77. These must
// agree with MapStartColumn and MapStartRow.
static const float StartX = 2988, StartY = 3852;

// Keeps the first MapReportRoom defects and counts the rest, so defectCount can exceed kept. Text
// too long for the defect is cut off.
static void Defect(MapReport* report, int kind, int row, int column, const char* format, ...) {
    if (report->kept < MapReportRoom) {
        MapDefect& d = report->defects[report->kept++];
        d.kind = kind, d.row = row, d.column = column;
        va_list args;
        va_start(args, format);
        vsnprintf(d.text, sizeof d.text, format, args);
        va_end(args);
    }
    report->defectCount++;
}

static void CheckText(const MapFile& map, MapReport* report) {
    if (map.rowCount < MapCells)
        Defect(report, DefectRowCount, map.rowCount, -1, "row %d: missing; the map has %d rows and needs 100", map.rowCount,
               map.rowCount);
    for (int y = 0; y < map.rowCount; y++) {
        int length = map.rowLength[y];
        // A row of 98 characters is reported at column 98, where it ends; one of 103 at column
        // 100, the first character too many.
        if (length != MapCells)
            Defect(report, DefectRowLength, y, length < MapCells ? length : MapCells,
                   "row %d: %d characters; a row needs 100", y, length);
        for (int x = 0; x < MapCells && x < length; x++) {
            int c = map.characters[x][y];
            if (TileForCharacter(c) >= 0) continue;
            // Spaces and control characters would not show between quotes, so they are reported by
            // code, a space as 32.
            if (isgraph(c)) Defect(report, DefectCharacter, y, x, "row %d, column %d: '%c' is not a tile ('A' to 'l')", y, x, c);
            else Defect(report, DefectCharacter, y, x, "row %d, column %d: character code %d is not a tile ('A' to 'l')", y, x, c);
        }
    }
}

// Past the 50th, a cell's rectangles never exist: part of its water or walls would be missing.
static void CheckTileRects(const MapFile& map, const MapMasks& masks, MapReport* report) {
    for (int y = 0; y < MapCells; y++) {
        for (int x = 0; x < MapCells; x++) {
            int t = map.tiles[x][y];
            if (masks.totalRects[t] <= MapCellRoom) continue;
            Defect(report, DefectTileRects, y, x, "row %d, column %d: tile '%c' (%d) makes %d rectangles, more than the %d a cell holds",
                   y, x, TileCharacter(t), t, masks.totalRects[t], MapCellRoom);
        }
    }
}

// The nine cells around and including (x, y) are walked row by row: n = 0 is the north-west one, 4
// the cell itself, 5 the eastern one. Neighbours off the map block nothing.
void MapCellBlockedRows(const MapFile& map, const MapMasks& masks, int x, int y, uint64_t rows[50]) {
    // The parameter is really a pointer, so sizeof rows would not give the array's size.
    memset(rows, 0, 50 * sizeof rows[0]);
    for (int n = 0; n < MapNeighbours; n++) {
        int nx = x + n % 3 - 1, ny = y + n / 3 - 1;
        if (nx < 0 || ny < 0 || nx >= MapCells || ny >= MapCells || !masks.reaches[map.tiles[nx][ny]][n]) continue;
        const uint64_t* blocked = masks.blocked[map.tiles[nx][ny]][n];
        for (int py = 0; py < 50; py++) rows[py] |= blocked[py];
    }
}

// Needs px and py from 0 to 49. It works out the whole cell for one pixel, so to test many pixels
// call MapCellBlockedRows once.
bool IsMapPixelBlocked(const MapFile& map, const MapMasks& masks, int x, int y, int px, int py) {
    uint64_t rows[50];
    MapCellBlockedRows(map, masks, x, y, rows);
    return rows[py] >> px & 1;
}

static void CheckStart(const MapFile& map, const MapMasks& masks, MapReport* report) {
    // The start's place within its cell, here pixel (38, 2).
    int px = (int)StartX % 50, py = (int)StartY % 50;
    if (IsMapPixelBlocked(map, masks, MapStartColumn, MapStartRow, px, py))
        Defect(report, DefectStart, MapStartRow, MapStartColumn,
               "row %d, column %d: the player's start (%g, %g) touches water or wall within %g pixels", MapStartRow,
               MapStartColumn, StartX, StartY, MapBodyRadius);
}

// Whether any water or wall of the cell or its neighbours reaches into the cell.
static bool ReachesCell(const MapFile& map, const MapMasks& masks, int x, int y) {
    for (int n = 0; n < MapNeighbours; n++) {
        int nx = x + n % 3 - 1, ny = y + n / 3 - 1;
        if (nx >= 0 && ny >= 0 && nx < MapCells && ny < MapCells && masks.reaches[map.tiles[nx][ny]][n]) return true;
    }
    return false;
}

static void CheckSpawnRoom(const MapFile& map, const MapMasks& masks, MapReport* report) {
    // The low 50 bits of a row, one for each pixel column; the upper 14 bits are no pixels and
    // must not be counted.
    const uint64_t allColumns = ((uint64_t)1 << 50) - 1;
    for (int y = 0; y < MapCells; y++) {
        for (int x = 0; x < MapCells; x++) {
            uint64_t rows[50];
            int free = 0;
            // With nothing reaching in, all 50 * 50 = 2500 pixels are free and the masks need not
            // be combined.
            if (!ReachesCell(map, masks, x, y)) {
                report->freePositions += 2500;
                report->roomyCells++;
                continue;
            }
            MapCellBlockedRows(map, masks, x, y, rows);
            for (int py = 0; py < 50; py++) free += 50 - __builtin_popcountll(rows[py] & allColumns);
            report->freePositions += free;
            report->roomyCells += free > 0;
        }
    }
    // Fewer than 40 roomy cells hold at most 39 * 2500 = 97500 positions and would fail the second
    // test too, so this order only decides which message is given.
    if (report->roomyCells < MapSpawnCellsNeeded)
        Defect(report, DefectSpawnRoom, -1, -1, "only %d cells have room for a zombie; %d zombies need at least %d",
               report->roomyCells, (int)MapZombies, (int)MapSpawnCellsNeeded);
    else if (report->freePositions < MapSpawnPositionsNeeded)
        Defect(report, DefectSpawnRoom, -1, -1, "only %d positions are free for a zombie; the map needs at least %d",
               report->freePositions, (int)MapSpawnPositionsNeeded);
}

bool CheckMap(const MapFile& map, const MapMasks& masks, MapReport* report) {
    // The passes add to the counts, so they must start from zero.
    memset(report, 0, sizeof *report);
    CheckText(map, report);
    CheckTileRects(map, masks, report);
    CheckStart(map, masks, report);
    CheckSpawnRoom(map, masks, report);
    return report->defectCount == 0;
}

// snprintf returns the length it wanted, so once the text is cut off, at reaches size and nothing
// more is added. Three defects with shown = 2 give "3 defects: first; second; ...".
void DescribeMapDefects(const MapReport& report, int shown, char* out, size_t size) {
    int at = snprintf(out, size, "%d defect%s", report.defectCount, report.defectCount == 1 ? "" : "s");
    for (int k = 0; k < report.kept && k < shown && at >= 0 && (size_t)at < size; k++)
        at += snprintf(out + at, size - at, "%s%s", k == 0 ? ": " : "; ", report.defects[k].text);
    if (report.defectCount > shown && at >= 0 && (size_t)at < size) snprintf(out + at, size - at, "; ...");
}
