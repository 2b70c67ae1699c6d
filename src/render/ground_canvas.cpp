#include "render/ground_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/media.h"
#include "shell/pixels.h"
#include "world/new_game.h"
#include "world/tile_map.h"

int CanvasOriginX = 0, CanvasOriginY = 0;

static const int CellSize = 50;

// Rounds the quotient down, also for negative numerators.
static int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Moves the canvas content by (dx, dy) within itself, as if the whole canvas were read
// first: the rows go in the order that reads each one before it is overwritten, and memmove
// copes with the overlap within a row. SDL's own self-blit gets the result right as well, but
// whenever the content moves right or down it copies backwards byte by byte, some thirty
// times slower. A shift of a whole canvas or more leaves nothing of the old content on it.
static void ScrollCanvas(int dx, int dy) {
    SDL_Surface* canvas = GroundCanvas;
    if (abs(dx) >= canvas->w || abs(dy) >= canvas->h) return;
    int bytes = canvas->format->BytesPerPixel;
    int rowBytes = (canvas->w - abs(dx)) * bytes;
    int fromX = dx < 0 ? -dx : 0, toX = dx > 0 ? dx : 0;
    LockPixels(canvas);
    Uint8* pixels = (Uint8*)canvas->pixels;
    for (int i = 0; i < canvas->h - abs(dy); i++) {
        int toY = dy > 0 ? canvas->h - 1 - i : i;
        Uint8* to = pixels + toY * canvas->pitch + toX * bytes;
        memmove(to, pixels + (toY - dy) * canvas->pitch + fromX * bytes, rowBytes);
    }
    UnlockPixels(canvas);
}

// Whether cell (c, r) lay outside the old canvas area; the origins are whole cells, so a
// cell is wholly inside it or wholly outside.
static bool IsNewCell(int c, int r, int newX, int newY, int dx, int dy) {
    if (dy > 0 && r < (newY + dy) / CellSize) return true;
    if (dy < 0 && r > (GroundCanvas->h + newY + dy) / CellSize - 1) return true;
    if (dx > 0 && c < (newX + dx) / CellSize) return true;
    if (dx < 0 && c > (GroundCanvas->w + newX + dx) / CellSize - 1) return true;
    return false;
}

static void DrawCell(int c, int r, int newX, int newY) {
    int tile = TileMap[c][r];
    if (tile < 0 || tile >= 44) return;
    SDL_Rect source = TileAtlasRects[tile];
    SDL_Rect at = {(Sint16)(CellSize * c - newX), (Sint16)(CellSize * r - newY), 0, 0};
    SDL_UpperBlit(GroundTilesSurface, &source, GroundCanvas, &at);
}

// Draws the cells that came into the canvas. Only cells that touch the canvas are walked:
// every other cell's blit would be clipped away entirely, so the picture is the same as
// testing every cell of the map.
static void DrawNewCells(int newX, int newY, int dx, int dy) {
    int firstRow = std::max(0, FloorDiv(newY, CellSize));
    int lastRow = std::min(MapHeight - 1, FloorDiv(newY + GroundCanvas->h - 1, CellSize));
    int firstColumn = std::max(0, FloorDiv(newX, CellSize));
    int lastColumn = std::min(MapWidth - 1, FloorDiv(newX + GroundCanvas->w - 1, CellSize));
    for (int r = firstRow; r <= lastRow; r++) {
        for (int c = firstColumn; c <= lastColumn; c++) {
            if (IsNewCell(c, r, newX, newY, dx, dy)) DrawCell(c, r, newX, newY);
        }
    }
}

void RefreshGroundCanvas() {
    if (!GroundCanvas) return;
    float gx = floorf(CameraX / CellSize) * CellSize - GroundCanvas->w / 2;
    float gy = floorf(CameraY / CellSize) * CellSize - GroundCanvas->h / 2;
    if (gx == CanvasOriginX && gy == CanvasOriginY) return;
    int newX = (int)gx, newY = (int)gy;
    int dx = CanvasOriginX - newX, dy = CanvasOriginY - newY;
    ScrollCanvas(dx, dy);
    CanvasOriginX = newX;
    CanvasOriginY = newY;
    DrawNewCells(newX, newY, dx, dy);
}
