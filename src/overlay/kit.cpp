#include "overlay/kit.h"

#include "overlay/kit_draw.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/pixels.h"
#include "shell/sound_hooks.h"

SDL_Surface* GameSnapshot = nullptr;
SDL_Surface* KitBarPicture = nullptr;
Uint8 PointerPrimed = 0;
SDL_Surface* KitButtonSheet = nullptr;
SDL_Surface* KitCursorSheet = nullptr;

static const int PointerSize = 96;
static const int PointerFrameX = 3 * PointerSize;

static const int CellSize = 21;
static const int BodyWidth = 300;
static const int BodyHeight = 15;

// One piece of a button frame: a box from the top-left of sheet cell `cell`, drawn `count`
// times one cell apart from (dx, dy), relative to the body's top-left corner.
struct ButtonFramePiece {
    int cell, w, h, dx, dy, count;
};

// Corners, then the bottom edge, the right edge, the top edge, the left edge and the body;
// the last 6 of the 300 pixels are covered by the left part of a cell.
static const ButtonFramePiece ButtonFramePieces[] = {
    {0, 21, 21, -21, -21, 1}, {1, 21, 21, -21, 15, 1}, {2, 21, 21, 300, -21, 1},
    {3, 21, 21, 300, 15, 1},  {4, 21, 21, 0, 15, 14},  {4, 6, 21, 294, 15, 1},
    {5, 21, 15, 300, 0, 1},   {6, 21, 21, 0, -21, 14}, {6, 6, 21, 294, -21, 1},
    {7, 21, 15, -21, 0, 1},   {8, 21, 15, 0, 0, 14},   {8, 6, 15, 294, 0, 1},
};

void InitOverlayKit() {
    GameSnapshot = SDL_DisplayFormat(ScreenSurface);
    BlurredBackdrop = SDL_DisplayFormat(ScreenSurface);
    KitFont = LoadAlphaPicture("Media/Halvane/Font.png");
    KitButtonSheet = LoadAlphaPicture("Media/Halvane/Button.png");
    KitBarPicture = LoadKeyedPicture("Media/Halvane/TopBottomBorder.png");
    KitCursorSheet = LoadAlphaPicture("Media/Halvane/Cursor.png");
}

void DrawKitCursor() {
    // The first frame has no pointer position worth showing yet.
    if (!PointerPrimed) {
        PointerPrimed = 1;
        return;
    }
    if (!(SDL_GetAppState() & SDL_APPMOUSEFOCUS)) return;
    BlitKitBox(KitCursorSheet, PointerFrameX, 0, PointerSize, PointerSize, MouseX - PointerSize / 2,
               MouseY - PointerSize / 2);
}

void DrawKitButtonFrame(int x, int y, Uint8 lit) {
    for (const ButtonFramePiece& piece : ButtonFramePieces) {
        for (int j = 0; j < piece.count; j++) {
            BlitKitBox(KitButtonSheet, CellSize * piece.cell, CellSize * lit, piece.w, piece.h,
                       x + piece.dx + CellSize * j, y + piece.dy);
        }
    }
}

bool KitButton(int y, const char* label) {
    // The hit area stays inside the drawn frame, clear of its rounded border.
    bool hovered = MouseX > 156 && MouseX < 483 && MouseY > y - 21 && MouseY < y + 21;
    bool clicked = hovered && MouseButtonState[SDL_BUTTON_LEFT] == Pressed;
    DrawKitButtonFrame(320 - BodyWidth / 2, y - BodyHeight / 2, hovered ? 1 : 0);
    DrawKitText(320, y - 10, label, AlignCentre);
    if (clicked) AnnounceSound(SoundClick);
    return clicked;
}
