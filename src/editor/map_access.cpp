#include "editor/map_access.h"

#include <cstdio>

#include "shell/files.h"

static const long LargestMapFile = 1 << 20;

bool ReadEditedMap(const char* path, EditedMap& map, std::string& why) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        why = std::string("cannot read ") + path;
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && (long)text.size() <= LargestMapFile) text.append(buffer, n);
    fclose(file);
    if ((long)text.size() > LargestMapFile) {
        why = std::string(path) + " is too large to be a map";
        return false;
    }
    size_t at = 0;
    for (int y = 0; y < GridCells; y++) {
        while (at < text.size() && isspace((unsigned char)text[at])) at++;
        for (int x = 0; x < GridCells; x++, at++) {
            if (at >= text.size() || text[at] < 'A' || text[at] > 'l') {
                why = std::string(path) + " is not a map: row " + std::to_string(y) + " is not 100 tiles";
                return false;
            }
            map.grid.tile[x][y] = (uint8_t)(text[at] - 'A');
        }
    }
    return true;
}

std::string EditedMapText(const EditedMap& map) {
    std::string text;
    for (int y = 0; y < GridCells; y++) {
        for (int x = 0; x < GridCells; x++) text += (char)('A' + map.grid.tile[x][y]);
        text += '\n';
    }
    return text;
}

bool WriteEditedMap(const char* path, const EditedMap& map, std::string& why) {
    std::string text = EditedMapText(map);
    if (WriteFileAtomically(path, text.data(), text.size())) return true;
    why = std::string("cannot write ") + path + "; the file on disk is as it was";
    return false;
}

bool CheckEditedGrid(const TileGrid&, std::vector<MarkedDefect>& defects) {
    defects.clear();
    return true;
}

bool DesignEditedGrid(unsigned, TileGrid& grid) {
    FillGrid(grid, 0);
    return false;
}

bool WriteMapPicture(const char* path, const TileGrid&, std::string& why) {
    why = std::string("cannot write ") + path;
    return false;
}

bool PlayMapInGame(const TileGrid&, std::string& why) {
    why = "test play needs the map library";
    return false;
}
