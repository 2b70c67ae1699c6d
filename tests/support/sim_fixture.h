// Small worlds for the game update tests: open maps, hand-placed actors and terrain,
// a fixture ground canvas and person sheets, and fixture map and mask files.
#pragma once
#include <SDL.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "render/ground_canvas.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/media.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/terrain.h"
#include "world/tile_map.h"

// A 100 by 100 grid with no terrain at all.
inline void UseOpenMap() {
    MapWidth = 100;
    MapHeight = 100;
}

// The cell column or row of a coordinate, limited to the grid as actor creation does.
inline int CellOf(float v) {
    int cell = (int)std::floor(v / 50.0f);
    return cell < 0 ? 0 : cell > 99 ? 99 : cell;
}

// Creates an actor and returns it (the last entry of its cell).
inline Actor* PlaceActor(int type, float x, float y) {
    CreateActor(type, x, y, 0.0f);
    int cx = CellOf(x), cy = CellOf(y);
    return ActorBins.actors[cx][cy][ActorBins.count[cx][cy] - 1];
}

inline Actor* PlacePlayer(float x, float y) {
    PlayerActor = PlaceActor(Player, x, y);
    PlayerActor->isPlayer = 1;
    return PlayerActor;
}

inline Actor* PlaceZombie(float x, float y) { return PlaceActor(Zombie, x, y); }

inline int CountActors() {
    int total = 0;
    for (int x = 0; x < 100; x++)
        for (int y = 0; y < 100; y++) total += ActorBins.count[x][y];
    return total;
}

inline int CountRects() {
    int total = 0;
    for (int x = 0; x < 100; x++)
        for (int y = 0; y < 100; y++) total += TerrainBins.count[x][y];
    return total;
}

// Files a rectangle in the bin of the cell holding its top-left corner.
inline void AddTerrainRect(int layer, float x, float y, float w, float h) {
    int cx = CellOf(x), cy = CellOf(y);
    TerrainBins.rects[cx][cy][TerrainBins.count[cx][cy]++] = new TerrainRect{layer, x, y, w, h};
}

// A black 900 by 900 canvas like the one the media loader creates, its origin at (ox, oy).
inline void MakeFixtureCanvas(int ox = 0, int oy = 0) {
    GroundCanvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 900, 900, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    CanvasOriginX = ox;
    CanvasOriginY = oy;
}

inline Uint32 CanvasPixel(int x, int y) {
    return ((Uint32*)GroundCanvas->pixels)[y * GroundCanvas->pitch / 4 + x] & 0x00ffffff;
}

// The colour frame k of a fixture sheet is filled with.
inline Uint32 FrameColour(int k) { return (Uint32)(k + 1) * 6 << 16 | 0x4040u; }

// A sheet of 40 square frames, each filled with its own colour except for a cyan (keyed)
// top-left pixel.
inline void MakeFixtureSheet(RotationSheet& sheet, int side) {
    sheet.surface = SDL_CreateRGBSurface(SDL_SWSURFACE, side, 40 * side, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    Uint32 cyan = SDL_MapRGB(sheet.surface->format, 0, 255, 255);
    SDL_SetColorKey(sheet.surface, SDL_SRCCOLORKEY, cyan);
    for (int k = 0; k < 40; k++) {
        SDL_Rect frame = {0, (Sint16)(k * side), (Uint16)side, (Uint16)side};
        sheet.frames[k] = frame;
        SDL_FillRect(sheet.surface, &frame, FrameColour(k));
        SDL_Rect corner = {0, (Sint16)(k * side), 1, 1};
        SDL_FillRect(sheet.surface, &corner, cyan);
    }
}

// "Media/Game/map.dat" with tileAt(x, y) giving each cell's tile character.
template <class TileAt>
inline void WriteFixtureMap(TileAt tileAt) {
    std::string text;
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) text += tileAt(x, y);
        text += "\n";
    }
    WriteTextFile("Media/Game/map.dat", text);
}

inline void WriteFixtureMap(char tile) {
    WriteFixtureMap([tile](int, int) { return tile; });
}

// A mask picture in the atlas layout whose listed tiles are wholly white.
inline void WriteFixtureMask(const std::string& path, std::initializer_list<int> whiteTiles) {
    SDL_Surface* mask = MakeRgbaSurface(207, 571);
    FillRgba(mask, 0, 0, 207, 571, 0, 0, 0, 255);
    for (int t : whiteTiles) FillRgba(mask, 1 + 52 * (t % 4), 1 + 52 * (t / 4), 50, 50, 255, 255, 255, 255);
    SavePng(path, mask);
    SDL_FreeSurface(mask);
}

// The three masks: no ground rectangles, the given tiles wholly water or wholly wall.
inline void WriteFixtureMasks(std::initializer_list<int> waterTiles, std::initializer_list<int> wallTiles) {
    WriteFixtureMask("Media/Game/tiles/groundtilesground.png", {});
    WriteFixtureMask("Media/Game/tiles/groundtileswater.png", waterTiles);
    WriteFixtureMask("Media/Game/tiles/groundtileswall.png", wallTiles);
}

// An open world to play whole games in: every cell tile 'A', no terrain, four plain persons.
inline void WriteFixturePlayMedia() {
    WriteFixtureMap('A');
    WriteFixtureMasks({}, {});
    for (int i = 1; i <= 4; i++) {
        SDL_Surface* person = MakeRgbaSurface(16, 16);
        FillRgba(person, 0, 0, 16, 16, 0, 255, 255, 255);
        FillRgba(person, 4, 4, 8, 8, 60 * i, 200, 40, 255);
        SavePng("Media/Game/persons/" + std::to_string(i) + ".png", person);
        SDL_FreeSurface(person);
    }
}

// Runs whole frames until the condition holds; false when it does not within the limit.
template <class Condition>
bool RunFramesUntil(Condition done, int limit) {
    for (int frame = 0; frame < limit; frame++) {
        if (done()) return true;
        RunFrame();
    }
    return done();
}
