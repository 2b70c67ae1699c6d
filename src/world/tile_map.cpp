#include "world/tile_map.h"

#include <cctype>
#include <cstdio>

int MapWidth = 0, MapHeight = 0;
int TileMap[100][100];
SDL_Rect TileAtlasRects[44];

enum { TileCount = 44, AtlasColumns = 4, SlotPitch = 52, SlotSize = 50, MaxRowLength = 100 };

void FillTileAtlasRects() {
    for (int t = 0; t < TileCount; t++) {
        SDL_Rect& r = TileAtlasRects[t];
        r.x = (Sint16)(1 + SlotPitch * (t % AtlasColumns));
        r.y = (Sint16)(1 + SlotPitch * (t / AtlasColumns));
        r.w = SlotSize;
        r.h = SlotSize;
    }
}

// Reads the next whitespace-separated word, keeping at most MaxRowLength characters of it;
// returns how many were kept (0 at the end of the file).
static int ReadWord(FILE* file, char* word) {
    int c = fgetc(file);
    while (c != EOF && isspace(c)) c = fgetc(file);
    int length = 0;
    for (; c != EOF && !isspace(c); c = fgetc(file)) {
        if (length < MaxRowLength) word[length++] = (char)c;
    }
    return length;
}

// Anything that is not one of the 44 tile characters falls back to tile 0, so every cell
// always names a real atlas slot.
static int TileForCharacter(char c) {
    int tile = (signed char)c - 'A';
    return tile >= 0 && tile < TileCount ? tile : 0;
}

void ReadMap() {
    MapWidth = 100;
    MapHeight = 100;
    // Binary: Windows' text mode would end the map at a Ctrl-Z byte.
    FILE* file = fopen("Media/Game/map.dat", "rb");
    char word[MaxRowLength];
    for (int y = 0; y < MapHeight; y++) {
        int length = file ? ReadWord(file, word) : 0;
        for (int x = 0; x < MapWidth; x++) TileMap[x][y] = x < length ? TileForCharacter(word[x]) : 0;
    }
    if (file) fclose(file);
}

int LimitCell(float cell, int cells) {
    int last = (cells < 100 ? cells : 100) - 1;
    if (!(cell >= 1) || last < 1) return 0;
    if (cell >= (float)last) return last;
    return (int)cell;
}
