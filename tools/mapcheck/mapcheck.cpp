// quorb-mapcheck: checks the map file and the terrain masks under GAME_FOLDER/Media (the
// folder the game starts from, the current one by default) before the game gets them. Every
// defect is reported with its row and column, and any defect makes the exit status 1:
// a map that is not 100 rows of 100 tile characters ('A' to 'l'), a tile whose three masks
// make more rectangles than a cell holds, a player start that touches water or wall, and too
// little free ground for the zombies to spawn on. Rows and columns count from 0.
#include <SDL_image.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/collision.h"
#include "world/terrain.h"
#include "world/tile_map.h"

static const char* const MapPath = "Media/Game/map.dat";
static const int TileCount = 44, CellRoom = 50;
// The player's start and the radius every body and every spawn is tested with.
static const float StartX = 2988, StartY = 3852, BodyRadius = 12;
// 1000 zombies, at most 25 to a cell: they need room in at least this many cells.
static const int SpawnCellsNeeded = 40;
// Spawn room is sampled every few pixels; every pixel would take too long for the build.
static const int SpawnSampleStep = 5;
static const int ShownDefects = 100;

static int DefectCount = 0;

static void Defect(const char* format, ...) {
    if (DefectCount++ >= ShownDefects) return;
    va_list args;
    va_start(args, format);
    fprintf(stderr, "quorb-mapcheck: ");
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
}

// The map's rows as the game reads them: words separated by any whitespace.
static bool ReadRows(std::vector<std::string>& rows) {
    FILE* file = fopen(MapPath, "rb");  // as the game reads it
    if (!file) return false;
    std::string word;
    for (int c = fgetc(file);; c = fgetc(file)) {
        if (c == EOF || isspace(c)) {
            if (!word.empty()) rows.push_back(word);
            word.clear();
            if (c == EOF) break;
        } else {
            word += (char)c;
        }
    }
    fclose(file);
    return true;
}

static bool IsTileCharacter(char c) { return c >= 'A' && c < 'A' + TileCount; }

// Checks the number of rows, their lengths and their characters; true when all are sound.
static bool CheckMapText(const std::vector<std::string>& rows) {
    int before = DefectCount;
    if (rows.size() != 100) Defect("%s has %zu rows; it needs 100", MapPath, rows.size());
    for (size_t y = 0; y < rows.size(); y++) {
        const std::string& row = rows[y];
        if (row.size() != 100) Defect("row %zu: %zu characters; a row needs 100", y, row.size());
        for (size_t x = 0; x < row.size(); x++) {
            if (IsTileCharacter(row[x])) continue;
            if (isgraph((unsigned char)row[x])) Defect("row %zu, column %zu: '%c' is not a tile ('A' to 'l')", y, x, row[x]);
            else Defect("row %zu, column %zu: character code %d is not a tile ('A' to 'l')", y, x, (unsigned char)row[x]);
        }
    }
    return DefectCount == before;
}

// Adds up, for every tile, the rectangles its slot makes in the three masks, as the terrain
// build covers them; false when a mask cannot be used.
static bool CountTileRects(int* total) {
    bool ok = true;
    FillTileAtlasRects();
    for (int layer = Ground; layer <= Wall; layer++) {
        SDL_Surface* mask = IMG_Load(TerrainMaskPaths[layer]);
        if (!mask) {
            Defect("cannot load %s", TerrainMaskPaths[layer]);
            ok = false;
            continue;
        }
        if (mask->w < 207 || mask->h < 571) {
            Defect("%s is %d by %d pixels; the 44 tile slots need at least 207 by 571", TerrainMaskPaths[layer], mask->w,
                   mask->h);
            ok = false;
        }
        Uint32 white = SDL_MapRGB(mask->format, 255, 255, 255);
        SlotRect scratch[CellRoom];
        for (int t = 0; t < TileCount; t++)
            total[t] += CoverMaskSlot(mask, white, TileAtlasRects[t].x, TileAtlasRects[t].y, scratch, CellRoom);
        SDL_FreeSurface(mask);
    }
    return ok;
}

// Reports each tile the map uses whose masks make more rectangles than a cell holds: the
// rectangles past the 50th would never exist, so part of its water or walls would be missing.
static void CheckTileRects(const std::vector<std::string>& rows, const int* total) {
    for (int t = 0; t < TileCount; t++) {
        if (total[t] <= CellRoom) continue;
        int uses = 0, firstX = -1, firstY = -1;
        for (size_t y = 0; y < rows.size() && y < 100; y++)
            for (size_t x = 0; x < rows[y].size() && x < 100; x++)
                if (rows[y][x] == 'A' + t && uses++ == 0) firstX = (int)x, firstY = (int)y;
        if (uses)
            Defect("row %d, column %d: tile '%c' (%d) makes %d rectangles, more than the %d a cell holds (%d cells show it)",
                   firstY, firstX, 'A' + t, t, total[t], CellRoom, uses);
        else
            printf("quorb-mapcheck: note: tile '%c' (%d) makes %d rectangles, but the map does not use it\n", 'A' + t, t,
                   total[t]);
    }
}

static void CheckStart() {
    if (IsTerrainBlocked(StartX, StartY, BodyRadius))
        Defect("row %d, column %d: the player's start (%g, %g) touches water or wall", (int)StartY / 50, (int)StartX / 50,
               StartX, StartY);
}

// Samples the whole map for positions where a zombie may spawn, as the new game tests them.
static void CheckSpawnRoom() {
    static bool cellHasRoom[100][100];
    int freeSamples = 0, samples = 0, cells = 0;
    for (int y = 0; y < MapHeight * 50; y += SpawnSampleStep) {
        for (int x = 0; x < MapWidth * 50; x += SpawnSampleStep) {
            samples++;
            if (IsTerrainBlocked((float)x, (float)y, BodyRadius)) continue;
            freeSamples++;
            if (!cellHasRoom[x / 50][y / 50]) cells++;
            cellHasRoom[x / 50][y / 50] = true;
        }
    }
    printf("quorb-mapcheck: spawn room: %d of %d positions sampled every %d pixels are free, in %d of %d cells\n",
           freeSamples, samples, SpawnSampleStep, cells, MapWidth * MapHeight);
    if (cells < SpawnCellsNeeded)
        Defect("only %d cells have room for a zombie to spawn; 1000 zombies need at least %d", cells, SpawnCellsNeeded);
}

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        fprintf(stderr, "usage: quorb-mapcheck [GAME_FOLDER]   (the folder holding Media/)\n");
        return 2;
    }
    const char* folder = argc == 2 ? argv[1] : ".";
    if (chdir(folder) != 0) {
        fprintf(stderr, "quorb-mapcheck: cannot enter %s\n", folder);
        return 2;
    }
    std::vector<std::string> rows;
    bool opened = ReadRows(rows);
    bool textSound = false;
    if (opened) textSound = CheckMapText(rows);
    else Defect("cannot open %s", MapPath);
    int total[TileCount] = {};
    bool masksSound = CountTileRects(total);
    if (opened) CheckTileRects(rows, total);
    if (textSound && masksSound) {
        ReadMap();
        BuildTerrain();
        CheckStart();
        CheckSpawnRoom();
        ClearTerrain();
    }
    if (DefectCount > ShownDefects) fprintf(stderr, "quorb-mapcheck: ... and %d more\n", DefectCount - ShownDefects);
    if (DefectCount) {
        fprintf(stderr, "quorb-mapcheck: %d defect%s in %s/Media\n", DefectCount, DefectCount == 1 ? "" : "s", folder);
        return 1;
    }
    printf("quorb-mapcheck: %s/%s is sound\n", folder, MapPath);
    return 0;
}
