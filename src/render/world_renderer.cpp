#include "render/world_renderer.h"

#include <algorithm>

#include "render/ground_canvas.h"
#include "render/rotated_blit.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "shell/race_hooks.h"
#include "sim/collision.h"
#include "sim/weapon.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// The cells around the camera whose walls and actors can show on the view.
struct CellWindow {
    int firstColumn, lastColumn, firstRow, lastRow;
};

static void Fill(SDL_Surface* target, int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect box = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    SDL_FillRect(target, &box, colour);
}

// A zoomed or turned view goes through ViewCanvas. Without that surface the view is
// drawn straight onto the screen, unscaled, rather than not at all.
static SDL_Surface* ChooseTarget() {
    if (ViewAngle == 0 && CameraZoom == 1.0f) return ScreenSurface;
    return ViewCanvas ? ViewCanvas : ScreenSurface;
}

static CellWindow WindowAroundCamera() {
    int tx = (int)(CameraX / 50), ty = (int)(CameraY / 50);
    return {std::max(0, tx - 9), std::min(MapWidth, tx + 10) - 1, std::max(0, ty - 9), std::min(MapHeight, ty + 10) - 1};
}

// A plain copy of the canvas rows, when the formats allow, takes half the time of SDL's blit.
static void DrawGround(SDL_Surface* target, int ox, int oy) {
    RefreshGroundCanvas();
    SDL_Rect at = {(Sint16)(CanvasOriginX - ox), (Sint16)(CanvasOriginY - oy), 0, 0};
    if (!GroundCanvas || !CopyPixelRows(GroundCanvas, target, at.x, at.y)) SDL_UpperBlit(GroundCanvas, nullptr, target, &at);
}

// Fills every wall rectangle of the window, grown by a border on each side.
static void DrawWalls(SDL_Surface* target, const CellWindow& window, int ox, int oy, int border,
                      Uint32 colour) {
    for (int r = window.firstRow; r <= window.lastRow; r++) {
        for (int c = window.firstColumn; c <= window.lastColumn; c++) {
            for (int k = 0; k < TerrainBins.count[c][r]; k++) {
                const TerrainRect* wall = TerrainBins.rects[c][r][k];
                if (wall->layer != Wall) continue;
                Fill(target, (int)wall->x - ox - border, (int)wall->y - oy - border,
                     (int)wall->w + 2 * border, (int)wall->h + 2 * border, colour);
            }
        }
    }
}

static void DrawShotTraces(SDL_Surface* target, int ox, int oy) {
    Uint32 colour = SDL_MapRGB(target->format, 255, 255, 255);
    for (int i = 0; i < ShotTraces.count; i++) {
        const ShotTrace* trace = ShotTraces.traces[i];
        DrawThickLine(trace->startX - ox, trace->startY - oy, trace->endX - ox, trace->endY - oy,
                      target, colour);
    }
}

static void DrawActor(SDL_Surface* target, const Actor* actor, int ox, int oy) {
    if (actor->type < 0 || actor->type >= 5) return;
    const RotationSheet& sheet = PersonSheets[actor->type];
    int k = FrameForAngle(actor->angle);
    SDL_Rect frame = sheet.frames[k];
    SDL_Rect at = {(Sint16)((int)actor->x - (frame.w >> 1) - ox),
                   (Sint16)((int)actor->y - (frame.h >> 1) - oy), 0, 0};
    BlitSheetFrame(sheet, k, target, &at);
}

// Unsorted: later cells and later bin entries lie on top.
static void DrawActors(SDL_Surface* target, const CellWindow& window, int ox, int oy) {
    for (int r = window.firstRow; r <= window.lastRow; r++) {
        for (int c = window.firstColumn; c <= window.lastColumn; c++) {
            for (int k = 0; k < ActorBins.count[c][r]; k++) DrawActor(target, ActorBins.actors[c][r][k], ox, oy);
        }
    }
}

// On the screen itself, so it is never scaled with the view.
static void DrawHealthBar() {
    if (!PlayerActor) return;
    SDL_PixelFormat* format = ScreenSurface->format;
    Fill(ScreenSurface, 17, 437, 606, 26, SDL_MapRGB(format, 0, 0, 0));
    Fill(ScreenSurface, 20, 440, (int)(PlayerActor->health * 600 * 0.01f), 20,
         SDL_MapRGB(format, 255, 255, 255));
}

void DrawWorld() {
    SDL_Surface* target = ChooseTarget();
    int ox = (int)CameraX - target->w / 2, oy = (int)CameraY - target->h / 2;
    CellWindow window = WindowAroundCamera();
    DrawGround(target, ox, oy);
    // Every edge before any face, so touching walls merge into one outlined shape.
    DrawWalls(target, window, ox, oy, 1, SDL_MapRGB(target->format, 75, 75, 75));
    DrawWalls(target, window, ox, oy, 0, SDL_MapRGB(target->format, 100, 100, 100));
    DrawShotTraces(target, ox, oy);
    DrawActors(target, window, ox, oy);
    if (RaceHooks.drawOnView) RaceHooks.drawOnView(target, ox, oy);
    if (target == ViewCanvas) PresentView();
    DrawHealthBar();
}

// A square that lies wholly off the target is skipped before its position is cut to
// SDL's 16 bits, where a far-off square could wrap back into view.
static void FillSquare(SDL_Surface* target, int x, int y, Uint32 colour) {
    if (x + 3 <= 0 || y + 3 <= 0 || x >= target->w || y >= target->h) return;
    Fill(target, x, y, 3, 3, colour);
}

// The shot's own line walk, so a trace covers the points the shot visited; each square is
// a fresh rectangle because SDL clips the rectangle it is given in place.
void DrawThickLine(int x1, int y1, int x2, int y2, SDL_Surface* target, Uint32 colour) {
    int x = x1 - 1, y = y1 - 1, endX = x2 - 1, endY = y2 - 1;
    FillSquare(target, x, y, colour);
    StartLine(x, y, endX, endY);
    while (StepLine(x, y, endX, endY)) FillSquare(target, x, y, colour);
}
