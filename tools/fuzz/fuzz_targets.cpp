#include "fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../../tests/support/terrain_reference.h"
#include "frontend/run_timer.h"
#include "png_file.h"
#include "world/terrain.h"
#include "world/tile_map.h"

void PrepareFuzzFolder() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    if (!WriteTerrainFixture(7)) abort();
}

static void WriteFile(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) abort();
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}

// Every cell must hold a valid tile and every bin stay within its cap.
static void CheckWorld() {
    for (int y = 0; y < MapHeight; y++) {
        for (int x = 0; x < MapWidth; x++) {
            if (TileMap[x][y] < 0 || TileMap[x][y] > 43) abort();
            if (TerrainBins.count[x][y] < 0 || TerrainBins.count[x][y] > 50) abort();
        }
    }
}

int FuzzMapFile(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    WriteFile("Media/Game/map.dat", data, size);
    ClearTerrain();
    FillTileAtlasRects();
    ReadMap();
    BuildTerrain();
    CheckWorld();
    ClearTerrain();
    return 0;
}

int FuzzBestTimeFile(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    WriteFile("besttime.dat", data, size);
    LoadBestTime();
    if (BestTimeMs < 0 || RunTimeMs != 0) abort();
    return 0;
}

// The first bytes choose the picture's size and kind; the rest are its pixels, repeated.
static SDL_Surface* MakeMaskPicture(const uint8_t* data, size_t size, int* kind) {
    if (size < 5) return nullptr;
    int w = 1 + data[0], h = 1 + (data[1] | data[2] << 8) % 640;
    *kind = data[3] % 3;
    int bits = *kind == 0 ? 8 : (*kind == 1 ? 24 : 32);
    SDL_Surface* picture = *kind == 2
        ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000)
        : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0, 0, 0, 0);
    if (!picture) return nullptr;
    const uint8_t* pixels = data + 4;
    size_t count = size - 4;
    Uint8* out = (Uint8*)picture->pixels;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < picture->pitch; x++) out[y * picture->pitch + x] = pixels[(y * picture->pitch + x) % count];
    }
    if (*kind == 0) {
        SDL_Color palette[256];
        for (int i = 0; i < 256; i++) palette[i] = {(Uint8)(i * 37), (Uint8)(i * 91), (Uint8)(255 - i), 0};
        palette[255] = {255, 255, 255, 0};
        SDL_SetColors(picture, palette, 0, 256);
    }
    return picture;
}

int FuzzMaskPicture(const uint8_t* data, size_t size) {
    PrepareFuzzFolder();
    int kind = 0;
    SDL_Surface* picture = MakeMaskPicture(data, size, &kind);
    if (!picture) return 0;
    for (int layer = Ground; layer <= Wall; layer++) {
        if (kind == 2) {
            WritePngSurface(TerrainMaskPaths[layer], picture);
        } else {
            SDL_SaveBMP(picture, TerrainMaskPaths[layer]);
        }
    }
    SDL_FreeSurface(picture);
    ClearTerrain();
    FillTileAtlasRects();
    ReadMap();
    BuildTerrain();
    CheckWorld();
    ClearTerrain();
    return 0;
}
