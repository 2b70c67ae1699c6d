// quorb-mapcheck: checks a map file against the terrain masks under GAME_FOLDER/Media (the
// folder the game starts from, the current one by default) before the game gets it: the
// shipped Media/Game/map.dat, or the file given with --map. Every defect is reported with its
// row and column, and any defect makes the exit status 1. Rows and columns count from 0.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "maps/map_check.h"
#include "maps/map_identity.h"

static const char* const ShippedMapPath = "Media/Game/map.dat";

static int Usage() {
    fprintf(stderr, "usage: quorb-mapcheck [--map FILE] [GAME_FOLDER]   (the folder holding Media/)\n");
    return 2;
}

// The masks' own notes: tiles that would overflow a cell but that this map never shows.
static void NoteUnusedOverflows(const MapFile& map, const MapMasks& masks) {
    bool used[TileCount] = {};
    for (int y = 0; y < MapCells; y++)
        for (int x = 0; x < MapCells; x++) used[map.tiles[x][y]] = true;
    for (int t = 0; t < TileCount; t++)
        if (masks.totalRects[t] > MapCellRoom && !used[t])
            printf("quorb-mapcheck: note: tile '%c' (%d) makes %d rectangles, but the map does not use it\n", TileCharacter(t), t,
                   masks.totalRects[t]);
}

int main(int argc, char** argv) {
    const char* mapPath = nullptr;
    const char* folder = ".";
    for (int at = 1; at < argc; at++) {
        if (strcmp(argv[at], "--map") == 0 && at + 1 < argc) mapPath = argv[++at];
        else if (argv[at][0] != '-' && strcmp(folder, ".") == 0) folder = argv[at];
        else return Usage();
    }
    // A map given is named from where the checker was started, before entering the folder.
    std::string path = mapPath ? mapPath : ShippedMapPath;
    static MapFile map;
    char why[200];
    bool read = ReadMapFile(mapPath ? mapPath : (std::string(folder) + "/" + ShippedMapPath).c_str(), &map, why, sizeof why);
    if (chdir(folder) != 0) {
        fprintf(stderr, "quorb-mapcheck: cannot enter %s\n", folder);
        return 2;
    }
    static MapMasks masks;
    char masksWhy[200];
    bool masksLoaded = LoadMapMasks(&masks, masksWhy, sizeof masksWhy);
    if (!read) fprintf(stderr, "quorb-mapcheck: %s: %s\n", path.c_str(), why);
    if (!masksLoaded) fprintf(stderr, "quorb-mapcheck: %s\n", masksWhy);
    if (!read || !masksLoaded) return 1;
    static MapReport report;
    bool sound = CheckMap(map, masks, &report);
    for (int k = 0; k < report.kept; k++) fprintf(stderr, "quorb-mapcheck: %s\n", report.defects[k].text);
    if (report.defectCount > report.kept)
        fprintf(stderr, "quorb-mapcheck: ... and %d more\n", report.defectCount - report.kept);
    NoteUnusedOverflows(map, masks);
    printf("quorb-mapcheck: spawn room: %d free positions in %d of %d cells\n", report.freePositions, report.roomyCells,
           MapCells * MapCells);
    if (!sound) {
        fprintf(stderr, "quorb-mapcheck: %d defect%s in %s\n", report.defectCount, report.defectCount == 1 ? "" : "s",
                path.c_str());
        return 1;
    }
    printf("quorb-mapcheck: %s is sound (map %016llx%s%s)\n", path.c_str(), (unsigned long long)MapIdentity(map),
           map.name[0] ? ", " : "", map.name);
    return 0;
}
