/*
 * Paints the menu pictures and the screen frame, then saves them as PNGs. Buttons and toggles are
 * opaque with KeyCyan around their plates, while the title and border carry real alpha, so whoever
 * draws them must treat the two kinds differently. The background is built in layers: world
 * pixels, then sprites, then one darkening pass over the lot. WriteScreenPictures stops at the
 * first save that fails.
 */
#include "screen_pictures.h"

#include <cmath>
#include <cstdio>

#include "glyphs.h"
#include "maps/noise.h"
#include "palette.h"
#include "persons.h"
#include "tiles.h"
#include "world_pixels.h"

// The order sets the file numbers: "New Game" becomes menubutton1.png.
static const char* const ButtonLabels[5] = {"New Game", "Options", "Instructions", "Credits", "Quit"};

Picture MenuBackground() {
    PrepareWorldPixels();
    const int left = 2180, top = 1180;  // the middle bridge and the road north to the compound
    Picture bg = NewPicture(640, 480, {0, 0, 0}, 255);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) SetPixel(bg, x, y, WorldPixel(left + x, top + y), 255);
    Picture blood = PersonPicture(4), zombie = PersonPicture(2), player = PersonPicture(1);
    const float px = 470, py = 300;
    DrawTurnedSprite(bg, blood, 430, 250, 2.2f);
    DrawTurnedSprite(bg, blood, 540, 360, 0.7f);
    // i counts tries and placed counts zombies drawn. The limit of 200 tries ends the loop even if
    // fewer than 14 spots turn out to be open ground.
    for (int i = 0, placed = 0; placed < 14 && i < 200; i++) {
        float a = HashUnit(i, 0, 501) * 6.2831853f, d = 90 + 190 * HashUnit(i, 1, 501);
        float zx = px + cosf(a) * d, zy = py + sinf(a) * d * 0.8f;
        // The sprite's place is moved back into world coordinates to ask what lies there; a
        // rejected spot uses up a try but not a zombie.
        if (WorldKind(left + (int)zx, top + (int)zy) != KindGround) continue;
        DrawTurnedSprite(bg, zombie, zx, zy, atan2f(py - zy, px - zx));
        placed++;
    }
    DrawTurnedSprite(bg, player, px, py, -2.6f);
    // Night falls: darker and colder, darkest on the left where the menu is.
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            Colour c = PixelColour(bg, x, y);
            // Green weighs most: (100, 200, 50) gives a grey of 155. The mix then moves 45 percent
            // of the way to that grey, with a little extra blue.
            int grey = (c.r * 3 + c.g * 6 + c.b) / 10;
            c = MixColour(c, {grey, grey, grey + 12}, 0.45f);
            float dx = (x - 420) / 420.0f, dy = (y - 260) / 330.0f;
            // Light peaks at 0.62 around (420, 260). At (0, 260) it would be 0.62 - 0.38 - 0.18 =
            // 0.06, so the floor of 0.12 applies and the picture never goes fully black.
            float light = 0.62f - 0.38f * (dx * dx + dy * dy) - (x < 260 ? 0.18f * (260 - x) / 260 : 0);
            SetPixel(bg, x, y, ScaleColour(c, light < 0.12f ? 0.12f : light), 255);
        }
    }
    return bg;
}

Picture MenuTitle() {
    Picture p = NewPicture(420, 130, {0, 0, 0}, 0);
    for (int x = 0; x < 420; x++) {
        // Solid up to x = 300, then fading evenly to the right; x = 360 has half strength.
        float fade = x < 300 ? 1 : (420 - x) / 120.0f;
        for (int y = 14; y < 116; y++) BlendPixel(p, x, y, PanelDark, 0.62f * fade);
        for (int y : {14, 15, 114, 115}) BlendPixel(p, x, y, Accent, 0.85f * fade);
    }
    const TextStyle style = {AccentLight, Ink, 3, Ink, 4, 0.7f};
    DrawText(p, FaceSansBold, 84, "Quorb", 34, 96, style);
    return p;
}

// Whether (x, y) lies on a button's plate; its far end is cut to a blunt point.
static bool OnPlate(int x, int y, bool fromRight) {
    // Rows 15 and 16 reach column 199, while rows 0 and 31 stop at 191. Mirroring x lets one test
    // serve both directions.
    int end = 199 - (int)(fabsf(y - 15.5f) * 0.55f);
    int fx = fromRight ? 199 - x : x;
    return fx <= end;
}

Picture MenuButton(const char* label, bool fromRight) {
    Picture p = NewPicture(200, 32, KeyCyan, 255);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 200; x++) {
            if (!OnPlate(x, y, fromRight)) continue;
            // A pixel is edge when a neighbour is off the plate. OnPlate accepts columns just past
            // the straight end, so that end gets no ink line, only the pointed one does.
            bool edge = y == 0 || y == 31 || !OnPlate(x + 1, y, fromRight) || !OnPlate(x - 1, y, fromRight);
            // Looks three pixels towards the point, which makes a bright band just inside the ink
            // edge.
            bool rim = !OnPlate(x + (fromRight ? -3 : 3), y, fromRight);
            Colour c = MixColour(PanelMid, PanelDark, y / 31.0f);
            if (y == 1) c = PanelLight;
            if (rim) c = y < 16 ? AccentLight : Accent;
            SetPixel(p, x, y, edge ? Ink : c, 255);
        }
    }
    const TextStyle style = {Cream, Ink, 0, Ink, 1, 0.9f};
    int width = TextAdvance(FaceSansBold, 17, label);
    // Either way the label keeps 22 pixels from the pointed end's side; a label 60 wide on a
    // left-hand button starts at 118.
    int x = fromRight ? 22 : 178 - width;
    DrawText(p, FaceSansBold, 17, label, x, 22, style);
    return p;
}

Picture MenuToggle(bool on) {
    Picture p = NewPicture(100, 30, KeyCyan, 255);
    for (int y = 0; y < 30; y++) {
        for (int x = 0; x < 100; x++) {
            // cx and cy say how far a pixel reaches into the 3-pixel corner zone. (0, 0) sums to 6
            // and is clipped, while (1, 2) sums to 3 and becomes part of the ink edge.
            int cx = x < 3 ? 3 - x : x > 96 ? x - 96 : 0, cy = y < 3 ? 3 - y : y > 26 ? y - 26 : 0;
            if (cx + cy > 3) continue;  // clipped corners
            bool edge = x == 0 || y == 0 || x == 99 || y == 29 || cx + cy == 3;
            Colour c = MixColour(PanelMid, PanelDark, y / 29.0f);
            if (y == 1) c = PanelLight;
            SetPixel(p, x, y, edge ? Ink : c, 255);
        }
    }
    Colour lamp = on ? Colour{120, 210, 96} : Colour{110, 44, 40};
    // Dark ring, lamp and highlight are stacked in that order. They lie wholly on the opaque
    // plate, so their soft edges never mix with the key colour.
    BlendDisc(p, 17, 15, 7.5f, Ink, 1);
    BlendDisc(p, 17, 15, 6, lamp, 1);
    BlendDisc(p, 15.5f, 13, 2.2f, on ? Colour{214, 246, 190} : Colour{150, 76, 70}, 0.8f);
    const TextStyle style = {on ? Cream : Colour{150, 144, 134}, Ink, 0, Ink, 1, 0.9f};
    DrawText(p, FaceSansBold, 16, on ? "ON" : "OFF", 34, 21, style);
    return p;
}

// A dark rim two pixels wide and a shade that fades out within 56 pixels of each side, so
// the middle of the screen stays untouched.
Picture ScreenBorder() {
    Picture p = NewPicture(640, 480, Ink, 0);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            int ex = x < 639 - x ? x : 639 - x, ey = y < 479 - y ? y : 479 - y;
            float ax = ex < 56 ? (1 - ex / 56.0f) * (1 - ex / 56.0f) : 0;
            float ay = ey < 56 ? (1 - ey / 56.0f) * (1 - ey / 56.0f) : 0;
            // Joins the two shades without passing 1, so corners are darker than sides. 28 pixels
            // from one side only gives 0.25 and alpha 32; 28 from two sides gives 0.4375 and alpha
            // 56.
            float shade = 1 - (1 - ax) * (1 - ay);
            SetPixel(p, x, y, Ink, ex < 2 || ey < 2 ? 220 : (int)(shade * 130));
        }
    }
    return p;
}

bool WriteScreenPictures(const std::string& mediaDir) {
    std::string dir = mediaDir + "/Game";
    bool ok = SavePicture(MenuBackground(), dir, "menubg.png") && SavePicture(MenuTitle(), dir, "menutitle.png");
    for (int k = 0; k < 5 && ok; k++) {
        char name[32];
        snprintf(name, sizeof name, "menubutton%d.png", k + 1);
        ok = SavePicture(MenuButton(ButtonLabels[k], false), dir, name);
    }
    return ok && SavePicture(MenuButton("Back", true), dir, "menubuttonback.png") &&
           SavePicture(MenuToggle(true), dir, "menubuttonon.png") &&
           SavePicture(MenuToggle(false), dir, "menubuttonoff.png") &&
           SavePicture(ScreenBorder(), dir + "/overlays", "screenborder.png");
}
