// The terrain build done the slow, obvious way (every pixel of every cell's slot, for every
// layer), a generated map with masks to run it on, and a copy of the bins to compare builds.
// Shared by the terrain tests and the terrain benchmark, so header only.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "png_file.h"
#include "shell/pixels.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// Builds one cell's rectangles of one layer pixel by pixel.
inline void LiteralBuildCell(SDL_Surface* mask, Uint32 white, int layer, int cx, int cy) {
    int sx = TileAtlasRects[TileMap[cx][cy]].x, sy = TileAtlasRects[TileMap[cx][cy]].y;
    bool set[50][50];
    for (int py = 0; py < 50; py++) {
        for (int px = 0; px < 50; px++) {
            int x = sx + px, y = sy + py;
            bool inside = x >= 0 && x < mask->w && y >= 0 && y < mask->h;
            set[py][px] = inside && GetPixel(mask, x, y) == white;
        }
    }
    for (int py = 0; py < 50; py++) {
        for (int px = 0; px < 50; px++) {
            if (!set[py][px]) continue;
            int w = 0;
            while (px + w < 50 && set[py][px + w]) set[py][px + w++] = false;
            int h = 1;
            for (int r = py + 1; r < 50; r++, h++) {
                bool whole = true;
                for (int i = 0; i < w; i++) whole = whole && set[r][px + i];
                if (!whole) break;
                for (int i = 0; i < w; i++) set[r][px + i] = false;
            }
            AddTerrainRect(cx, cy, layer, 50.0f * cx + px, 50.0f * cy + py, (float)w, (float)h);
        }
    }
}

// BuildTerrain as a scan of 75 million pixels: the reference the fast build must match.
inline void LiteralBuildTerrain() {
    for (int layer = Ground; layer <= Wall; layer++) {
        SDL_Surface* mask = IMG_Load(TerrainMaskPaths[layer]);
        if (!mask) continue;
        Uint32 white = SDL_MapRGB(mask->format, 255, 255, 255);
        LockPixels(mask);
        for (int cy = 0; cy < MapHeight; cy++) {
            for (int cx = 0; cx < MapWidth; cx++) LiteralBuildCell(mask, white, layer, cx, cy);
        }
        UnlockPixels(mask);
        SDL_FreeSurface(mask);
    }
}

// Every cell's rectangles, rows outside and columns inside, each list in its order.
typedef std::vector<std::vector<TerrainRect>> TerrainCopy;

inline TerrainCopy CopyTerrain() {
    TerrainCopy copy(10000);
    for (int cy = 0; cy < 100; cy++) {
        for (int cx = 0; cx < 100; cx++) {
            for (int k = 0; k < TerrainBins.count[cx][cy]; k++) copy[cy * 100 + cx].push_back(*TerrainBins.rects[cx][cy][k]);
        }
    }
    return copy;
}

// "" when both hold the same rectangles in the same order, else where they first differ.
inline std::string FirstTerrainDifference(const TerrainCopy& a, const TerrainCopy& b) {
    char where[160];
    for (int cell = 0; cell < 10000; cell++) {
        const std::vector<TerrainRect>& ra = a[cell];
        const std::vector<TerrainRect>& rb = b[cell];
        for (size_t k = 0; k < ra.size() || k < rb.size(); k++) {
            bool same = k < ra.size() && k < rb.size() && ra[k].layer == rb[k].layer && ra[k].x == rb[k].x &&
                        ra[k].y == rb[k].y && ra[k].w == rb[k].w && ra[k].h == rb[k].h;
            if (same) continue;
            snprintf(where, sizeof where, "cell (%d, %d) entry %d of %d / %d", cell % 100, cell / 100, (int)k,
                     (int)ra.size(), (int)rb.size());
            return where;
        }
    }
    return "";
}

// A small deterministic random source, so fixtures are the same on every run.
struct FixtureRandom {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// An RGBA picture in memory, painted and then written as PNG.
struct FixturePicture {
    int w, h;
    std::vector<uint8_t> rgba;
    void Fill(int x, int y, int fw, int fh, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (int py = y; py < y + fh && py < h; py++) {
            for (int px = x; px < x + fw && px < w; px++) {
                uint8_t* p = &rgba[((size_t)py * w + px) * 4];
                p[0] = r, p[1] = g, p[2] = b, p[3] = a;
            }
        }
    }
};

// Paints one slot of a mask in one of several styles: empty, full, a few blocks, or (unless
// blocky, the kind of terrain a real map has) noise or a fine pattern of more than 50
// rectangles; with stray near-white and half-transparent white.
inline void PaintFixtureSlot(FixturePicture& mask, int sx, int sy, FixtureRandom& random, bool blocky) {
    switch (random.Next(blocky ? 3 : 6)) {
    case 0: break;
    case 1: mask.Fill(sx, sy, 50, 50, 255, 255, 255, 255); break;
    case 2:
        for (int n = 1 + random.Next(8); n > 0; n--) {
            mask.Fill(sx + random.Next(50), sy + random.Next(50), 1 + random.Next(30), 1 + random.Next(30), 255, 255, 255, 255);
        }
        break;
    case 3:
        for (int n = random.Next(400); n > 0; n--) mask.Fill(sx + random.Next(50), sy + random.Next(50), 1, 1, 255, 255, 255, 255);
        break;
    case 4:
        for (int i = 0; i < 50; i += 2) mask.Fill(sx + random.Next(50), sy + i, 1 + random.Next(5), 1, 255, 255, 255, 255);
        break;
    default:
        for (int i = 0; i < 50; i += 3) mask.Fill(sx + i, sy, 1, 50, 255, 255, 255, 255);
        break;
    }
    mask.Fill(sx + random.Next(50), sy + random.Next(50), 3, 3, 255, 254, 255, 255);
    mask.Fill(sx + random.Next(50), sy + random.Next(50), 3, 3, 255, 255, 255, 128);
}

// Writes "Media/Game/map.dat" (all 44 tiles at random) and the three mask pictures below the
// current folder; white is also painted between the slots, where nothing may read it.
inline bool WriteTerrainFixture(uint32_t seed, bool blocky = false) {
    FixtureRandom random = {seed};
    mkdir("Media", 0755);
    mkdir("Media/Game", 0755);
    mkdir("Media/Game/tiles", 0755);
    std::string map;
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) map += (char)('A' + random.Next(44));
        map += '\n';
    }
    FILE* file = fopen("Media/Game/map.dat", "w");
    if (!file) return false;
    fputs(map.c_str(), file);
    fclose(file);
    FillTileAtlasRects();
    for (int layer = Ground; layer <= Wall; layer++) {
        FixturePicture mask = {208, 572, std::vector<uint8_t>(208 * 572 * 4, 0)};
        mask.Fill(0, 0, 208, 572, 0, 0, 0, 255);
        for (int i = 0; i < 5; i++) mask.Fill(52 * i, 0, 1, 572, 255, 255, 255, 255);
        for (int t = 0; t < 44; t++) PaintFixtureSlot(mask, TileAtlasRects[t].x, TileAtlasRects[t].y, random, blocky);
        if (!WritePngRgba(TerrainMaskPaths[layer], mask.w, mask.h, mask.rgba.data())) return false;
    }
    return true;
}
