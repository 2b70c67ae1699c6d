/*
 * Composes check pictures in memory and saves them as PNGs in the folder given. The map and person
 * previews call PrepareWorldPixels before they sample the world or its tiles, and the map preview
 * also reads ShippedMap, which must have been designed by then. Pictures with alpha go through
 * BlendPixel or DrawPicture, keyed ones through DrawKeyed or an equal test for cyan. The results
 * of SavePicture are dropped, so a failed write goes unreported here.
 */
#include "preview.h"

#include <cmath>
#include <cstring>

#include "fonts.h"
#include "kit_pictures.h"
#include "shipped_map.h"
#include "palette.h"
#include "persons.h"
#include "screen_pictures.h"
#include "tiles.h"
#include "world_pixels.h"

// Cuts a 640 by 480 window out of the world at full size with (cx, cy) in the middle. View(3050,
// 3000) has world pixel (2730, 2760) at its top left.
static Picture View(int cx, int cy) {
    Picture view = NewPicture(640, 480, {0, 0, 0}, 255);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            int wx = cx - 320 + x, wy = cy - 240 + y;
            // Points off the 5000 by 5000 world are never looked up and stay black.
            if (wx >= 0 && wy >= 0 && wx < 5000 && wy < 5000) SetPixel(view, x, y, WorldPixel(wx, wy), 255);
        }
    return view;
}

static void WriteView(const std::string& dir, const char* name, int cx, int cy) { SavePicture(View(cx, cy), dir, name); }

// The start of a game: the player in the middle, zombies closing in, marks of the fight.
static void WriteActionView(const std::string& dir) {
    // From here on positions are pixels of this view, not of the world.
    Picture view = View(3050, 3000);
    Picture player = PersonPicture(1), zombie = PersonPicture(2), hit = PersonPicture(3), dead = PersonPicture(4);
    const float px = 300, py = 260;
    // The marks go down first so that zombies and the player are drawn on top of them.
    DrawTurnedSprite(view, dead, 380, 200, 0.4f);
    DrawTurnedSprite(view, hit, 350, 300, 2.0f);
    for (int i = 0; i < 12; i++) {
        // Twelve steps of 0.52 radians make just under one full turn, so the zombies ring the
        // player once. Their distance cycles through 70, 95, 120 and 145, stretched 1.6 times
        // sideways. For i = 0 the zombie stands at (412, 260).
        float a = i * 0.52f, d = 70 + 25 * (i % 4);
        float zx = px + cosf(a) * d * 1.6f, zy = py + sinf(a) * d;
        // Sprites face +x unturned, so the angle of the line from zombie to player makes each one
        // look at the player.
        DrawTurnedSprite(view, zombie, zx, zy, atan2f(py - zy, px - zx));
    }
    DrawTurnedSprite(view, player, px, py, -0.5f);
    SavePicture(view, dir, "view-action.png");
}

void WriteMapPreviews(const std::string& dir) {
    PrepareWorldPixels();
    // Static storage keeps the table off the stack; it is filled again on each call.
    static TilePixels tiles;
    FillTilePixels(&tiles);
    MapPicture picture;
    DrawMapPicture(ShippedMap, tiles, 1250, 1250, &picture);
    // Repacked because SavePicture takes a Picture, not a MapPicture.
    Picture map = {picture.w, picture.h, picture.rgba};
    SavePicture(map, dir, "map.png");
    WriteView(dir, "view-start.png", 2988, 3852);
    WriteView(dir, "view-town.png", 3050, 3000);
    WriteView(dir, "view-compound.png", 3300, 560);
    WriteView(dir, "view-ruins.png", 4200, 3950);
    WriteView(dir, "view-lake.png", 1100, 3000);
    WriteView(dir, "view-stream.png", 4000, 2000);
    WriteActionView(dir);
}

// Every person picture enlarged 6 times, side by side, over grass and floor.
void WritePersonPreview(const std::string& dir) {
    PrepareWorldPixels();
    // Five cells across and two down, each 40 sprite pixels enlarged 6 times to 240, so the sheet
    // is 1200 by 480.
    Picture sheet = NewPicture(5 * 40 * 6, 2 * 40 * 6, {0, 0, 0}, 255);
    for (int row = 0; row < 2; row++) {
        for (int i = 0; i < 5; i++) {
            Picture p = PersonPicture(i);
            for (int y = 0; y < 40 * 6; y++)
                for (int x = 0; x < 40 * 6; x++) {
                    // Dividing by 6 repeats each source pixel, and the second term centres the
                    // picture in its cell. A picture 30 wide gets a margin of 5, so x = 60 reads
                    // its column 5. Results outside the picture show bare ground.
                    int px = x / 6 - (40 - p.w) / 2, py = y / 6 - (40 - p.h) / 2;
                    int tile = row == 0 ? TileGrass : TileFloor;
                    Colour c = TilePixel(tile, (x / 6) % 50, (y / 6) % 50);
                    if (px >= 0 && py >= 0 && px < p.w && py < p.h) {
                        Colour s = PixelColour(p, px, py);
                        // Cyan pixels keep the tile colour already in c.
                        if (!(s.r == 0 && s.g == 255 && s.b == 255)) c = s;
                    }
                    SetPixel(sheet, i * 240 + x, row * 240 + y, c, 255);
                }
        }
    }
    SavePicture(sheet, dir, "persons.png");
}

// Lays a keyed picture over dst at (x, y), leaving cyan out.
static void DrawKeyed(Picture& dst, const Picture& src, int x, int y) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++) {
            Colour c = PixelColour(src, i, j);
            // Only exact cyan is left out, and what remains is written opaque rather than blended.
            // A pixel mixed even slightly with the key colour would show.
            if (!(c.r == 0 && c.g == 255 && c.b == 255)) SetPixel(dst, x + i, y + j, c, 255);
        }
}

// The menu screens as the game composes them: main menu, options and instructions.
void WriteScreenPreviews(const std::string& dir) {
    FontSheet normal = MakeNormalFont(), small = MakeSmallFont();
    Picture bg = MenuBackground(), border = ScreenBorder();
    // Each screen is its own copy of the background, which is therefore painted only once.
    Picture screens[3] = {bg, bg, bg};
    // The title carries alpha and is blended, while the buttons below are opaque pictures keyed
    // with cyan.
    DrawPicture(screens[0], MenuTitle(), -1, 90);
    const char* labels[5] = {"New Game", "Options", "Instructions", "Credits", "Quit"};
    // The second button stands 25 pixels further out than the others.
    for (int k = 0; k < 5; k++) DrawKeyed(screens[0], MenuButton(labels[k], false), k == 1 ? -1 : -26, 275 + 40 * k);
    DrawKeyed(screens[1], MenuButton("Back", true), 466, 435);
    DrawSheetText(screens[1], small, "Camera zoom", 20, 100);
    DrawKeyed(screens[1], MenuToggle(true), 270, 120);
    DrawSheetText(screens[1], small, "Screen Overlay", 20, 170);
    DrawKeyed(screens[1], MenuToggle(false), 270, 190);
    DrawKeyed(screens[2], MenuButton("Back", true), 441, 435);
    const char* lines[6] = {"The goal of the game is to defeat all 1000 of",
                            "the attacking zombies in as little time as you can.",
                            "Use WASD to move.",
                            "Use the mouse to aim and shoot.",
                            "The bar at the bottom of the screen shows how",
                            "much health you have left."};
    const int rows[6] = {100, 120, 150, 170, 200, 220};
    for (int i = 0; i < 6; i++) DrawSheetText(screens[2], small, lines[i], 20, rows[i]);
    const char* names[3] = {"screen-main.png", "screen-options.png", "screen-instructions.png"};
    for (int s = 0; s < 3; s++) {
        DrawSheetText(screens[s], normal, "Best Time", 10, 20);
        DrawSheetText(screens[s], normal, "00:01:23:456", 205, 20);
        DrawSheetText(screens[s], normal, "Current Time", 10, 50);
        DrawSheetText(screens[s], normal, "00:00:00:000", 205, 50);
        // The border comes last so that its shade also falls on the text and buttons at the sides.
        DrawPicture(screens[s], border, 0, 0);
        SavePicture(screens[s], dir, names[s]);
    }
}

// Text with the toolkit's font: 15-pixel glyphs every 11 pixels.
static void DrawKitLine(Picture& dst, const Picture& font, const char* text, int x, int y) {
    for (const char* c = text; *c; c++, x += 11)
        for (int j = 0; j < 21; j++)
            for (int i = 0; i < 15; i++) {
                // The glyphs lie side by side in one strip that starts at the space, code 32. 'A'
                // is 65, so its columns begin at 15 * 33 = 495. Characters below 32 would give a
                // negative column and must not be passed.
                int sx = 15 * (*c - 32) + i;
                BlendPixel(dst, x + i, y + j, PixelColour(font, sx, j), PixelAlpha(font, sx, j) / 255.0f);
            }
}

// Cells lie on a 21-pixel grid, k choosing the column and row the lit or unlit set. A w or h below
// 21 cuts a cell short, which lets the edges and middle fit exactly.
static void DrawCell(Picture& dst, const Picture& cells, int k, int row, int w, int h, int x, int y) {
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            BlendPixel(dst, x + i, y + j, PixelColour(cells, 21 * k + i, 21 * row + j),
                       PixelAlpha(cells, 21 * k + i, 21 * row + j) / 255.0f);
}

// A button frame put together from its cells as the toolkit does it.
static void DrawButtonFrame(Picture& dst, const Picture& cells, int x, int y, int lit) {
    // (x, y) is the corner of the 300 by 15 middle; the corner pieces sit wholly outside it.
    DrawCell(dst, cells, 0, lit, 21, 21, x - 21, y - 21);
    DrawCell(dst, cells, 1, lit, 21, 21, x - 21, y + 15);
    DrawCell(dst, cells, 2, lit, 21, 21, x + 300, y - 21);
    DrawCell(dst, cells, 3, lit, 21, 21, x + 300, y + 15);
    // Fourteen cells cover 294 pixels, and a strip 6 wide completes the 300. The top edge and the
    // middle are filled the same way.
    for (int j = 0; j < 14; j++) DrawCell(dst, cells, 4, lit, 21, 21, x + 21 * j, y + 15);
    DrawCell(dst, cells, 4, lit, 6, 21, x + 294, y + 15);
    DrawCell(dst, cells, 5, lit, 21, 15, x + 300, y);
    for (int j = 0; j < 14; j++) DrawCell(dst, cells, 6, lit, 21, 21, x + 21 * j, y - 21);
    DrawCell(dst, cells, 6, lit, 6, 21, x + 294, y - 21);
    DrawCell(dst, cells, 7, lit, 21, 15, x - 21, y);
    for (int j = 0; j < 14; j++) DrawCell(dst, cells, 8, lit, 21, 15, x + 21 * j, y);
    DrawCell(dst, cells, 8, lit, 6, 15, x + 294, y);
}

// The pause overlay fully open over the main menu, with the second button lit.
void WriteOverlayPreview(const std::string& dir) {
    Picture screen = MenuBackground();
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int j = -6; j <= 6; j += 3)
                for (int i = -6; i <= 6; i += 3) {
                    // Samples off the screen are skipped and n counts the rest. At (0, 0) only 9
                    // of the 25 remain; the centre sample is always inside, so n is never zero.
                    if (x + i < 0 || y + j < 0 || x + i >= 640 || y + j >= 480) continue;
                    Colour c = PixelColour(screen, x + i, y + j);
                    r += c.r, g += c.g, b += c.b, n++;
                }
            SetPixel(screen, x, y, AddColour({r / n, g / n, b / n}, 50), 255);
        }
    Picture font = MakeKitFont(), cells = KitButtonCells(), bar = KitBar(), cursor = KitCursor();
    const char* labels[3] = {"Resume game", "Exit", "Save BMP screenshot"};
    for (int i = 0; i < 3; i++) {
        int y = 115 + 50 * i, n = (int)strlen(labels[i]);
        DrawButtonFrame(screen, cells, 170, y - 7, i == 1);
        // Characters advance 11 pixels, so half of 11 * n centres the label on x = 320. "Exit"
        // starts at 298.
        DrawKitLine(screen, font, labels[i], 320 - 11 * n / 2, y - 10);
    }
    // The bar's top 70 rows fall above the screen and are dropped.
    DrawKeyed(screen, bar, 0, -70);
    const char* date = "Wednesday September 24th 2025";
    const char* time = "10:42:07 PM";
    // Both lines are right-aligned to x = 620; the 11 characters of the time start at 499.
    DrawKitLine(screen, font, date, 620 - 11 * (int)strlen(date), 18);
    DrawKitLine(screen, font, time, 620 - 11 * (int)strlen(time), 38);
    DrawKeyed(screen, bar, 0, 419);
    DrawKitLine(screen, font, "quorb.example.org", 20, 442);
    // Draws the pointer's fourth 96-pixel frame, which starts at column 288, centred on (400, 170)
    // over the lit button.
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 96; x++)
            BlendPixel(screen, 400 - 48 + x, 170 - 48 + y, PixelColour(cursor, 288 + x, y), PixelAlpha(cursor, 288 + x, y) / 255.0f);
    SavePicture(screen, dir, "screen-overlay.png");
    Picture big = NewPicture(4 * 96 * 2, 96 * 2, {90, 110, 70}, 255);
    // All four frames at double size; halving x and y repeats each source pixel in a 2 by 2 block.
    // The plain ground behind them makes their alpha visible.
    for (int y = 0; y < 192; y++)
        for (int x = 0; x < 768; x++)
            BlendPixel(big, x, y, PixelColour(cursor, x / 2, y / 2), PixelAlpha(cursor, x / 2, y / 2) / 255.0f);
    SavePicture(big, dir, "cursor.png");
}
