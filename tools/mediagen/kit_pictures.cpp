#include "kit_pictures.h"

#include <cmath>

#include "palette.h"

// A whole button, 63 by 57: its corners, edges and middle become the 9 cells. The frame sits
// 7 pixels inside, so that what is drawn matches where the button answers the mouse.
static Picture ButtonPrototype(bool lit) {
    Picture p = NewPicture(63, 57, Ink, 0);
    for (int y = 0; y < 57; y++) {
        for (int x = 0; x < 63; x++) {
            float d = RoundBoxDistance(x + 0.5f, y + 0.5f, 7, 7, 56, 50, 8);
            float shadow = RoundBoxDistance(x - 0.5f, y - 1.5f, 7, 7, 56, 50, 8);
            BlendPixel(p, x, y, Ink, 0.45f * Clamp01((4 - shadow) / 4));
            Colour fill = MixColour(lit ? PanelLight : PanelMid, PanelDark, Clamp01((y - 7) / 43.0f));
            BlendPixel(p, x, y, fill, 0.93f * Clamp01(0.5f - d));
            Colour rim = lit ? AccentLight : Colour{120, 126, 134};
            BlendPixel(p, x, y, rim, Clamp01(0.5f - fabsf(d + 1)));
            if (lit) BlendPixel(p, x, y, Accent, 0.8f * Clamp01(0.5f - fabsf(d + 2)));
            if (lit) BlendPixel(p, x, y, Accent, 0.3f * Clamp01(0.5f - fabsf(d + 3)));
        }
    }
    return p;
}

Picture KitButtonCells() {
    // Where each cell comes from in the prototype, by its role.
    const int from[9][2] = {{0, 0}, {0, 36}, {42, 0}, {42, 36}, {21, 36}, {42, 21}, {21, 0}, {0, 21}, {21, 21}};
    Picture cells = NewPicture(9 * 21, 2 * 21, Ink, 0);
    for (int row = 0; row < 2; row++) {
        Picture proto = ButtonPrototype(row == 1);
        for (int k = 0; k < 9; k++)
            for (int y = 0; y < 21; y++)
                for (int x = 0; x < 21; x++) {
                    int sx = from[k][0] + x, sy = from[k][1] + y;
                    SetPixel(cells, 21 * k + x, 21 * row + y, PixelColour(proto, sx, sy), PixelAlpha(proto, sx, sy));
                }
    }
    return cells;
}

// The bar's outline: the upper edge (seen at the bottom of the screen) has a raised tab on
// the left for the address line, the lower edge (seen at the top) a deeper tab on the right
// for the date and the time.
static int BarTop(int x) { return x < 400 ? 4 : x < 415 ? 4 + (x - 400) : 19; }
static int BarBottom(int x) { return x >= 255 ? 135 : x >= 240 ? 120 + (x - 240) : 120; }

static bool OnBar(int x, int y) { return x >= 0 && x < 640 && y >= BarTop(x) && y <= BarBottom(x); }

Picture KitBar() {
    Picture p = NewPicture(640, 140, KeyCyan, 255);
    for (int y = 0; y < 140; y++) {
        for (int x = 0; x < 640; x++) {
            if (!OnBar(x, y)) continue;
            bool edge = !OnBar(x, y - 1) || !OnBar(x, y + 1) || !OnBar(x - 1, y) || !OnBar(x + 1, y);
            bool stripe = !OnBar(x, y - 3) || !OnBar(x, y + 3);
            float middle = 1 - fabsf(y - 70) / 70.0f;
            Colour c = MixColour(PanelMid, PanelDark, middle);
            if (y % 2 == 0) c = ScaleColour(c, 0.94f);
            if (stripe) c = Accent;
            SetPixel(p, x, y, edge ? Ink : c, 255);
        }
    }
    return p;
}

// A crosshair centred in a 96 by 96 frame: a ring, four ticks and a dot.
static void DrawCrosshair(Picture& p, int ox, float ring, float tick) {
    const float c = 48;
    for (int pass = 0; pass < 2; pass++) {
        Colour col = pass == 0 ? Ink : Cream;
        float w = pass == 0 ? 3.2f : 1.4f;
        for (int a = 0; a < 64; a++) {
            float t0 = a * 6.2831853f / 64, t1 = (a + 1) * 6.2831853f / 64;
            BlendCapsule(p, ox + c + ring * cosf(t0), c + ring * sinf(t0), ox + c + ring * cosf(t1), c + ring * sinf(t1), w / 2,
                         col, 1);
        }
        const float dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++)
            BlendCapsule(p, ox + c + dx[k] * (ring - tick / 2), c + dy[k] * (ring - tick / 2), ox + c + dx[k] * (ring + tick),
                         c + dy[k] * (ring + tick), w / 2, col, 1);
    }
    BlendDisc(p, ox + c, c, 2.2f, Ink, 1);
    BlendDisc(p, ox + c, c, 1.3f, AccentLight, 1);
}

// Whether (x, y) lies inside a polygon (even-odd rule).
static bool InPolygon(const float (*pts)[2], int n, float x, float y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((pts[i][1] > y) != (pts[j][1] > y) &&
            x < (pts[j][0] - pts[i][0]) * (y - pts[i][1]) / (pts[j][1] - pts[i][1]) + pts[i][0])
            in = !in;
    }
    return in;
}

// An arrow pointer with its tip at the frame's centre, outlined in dark.
static void DrawArrow(Picture& p, int ox) {
    const float arrow[7][2] = {{0, 0}, {0, 19}, {4.5f, 14.5f}, {8, 22}, {11, 20.5f}, {7.5f, 13.5f}, {13.5f, 13.5f}};
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 96; x++) {
            float u = x + 0.5f - 48, v = y + 0.5f - 48;
            int hits = 0, rim = 0;
            for (int s = 0; s < 9; s++) {
                float su = u + (s % 3 - 1) / 3.0f, sv = v + (s / 3 - 1) / 3.0f;
                hits += InPolygon(arrow, 7, su, sv);
                for (int k = 0; k < 8 && !InPolygon(arrow, 7, su, sv); k++) {
                    float a = k * 0.7853982f;
                    if (InPolygon(arrow, 7, su + 1.5f * cosf(a), sv + 1.5f * sinf(a))) {
                        rim++;
                        break;
                    }
                }
            }
            BlendPixel(p, ox + x, y, Ink, (hits + rim) / 9.0f);
            BlendPixel(p, ox + x, y, Cream, hits / 9.0f);
        }
}

Picture KitCursor() {
    Picture p = NewPicture(4 * 96, 96, Ink, 0);
    DrawArrow(p, 0);
    DrawCrosshair(p, 96, 6, 3);
    DrawCrosshair(p, 192, 12, 5);
    DrawCrosshair(p, 288, 10, 6);
    return p;
}

bool WriteKitPictures(const std::string& mediaDir) {
    std::string dir = mediaDir + "/Halvane";
    return SavePicture(KitButtonCells(), dir, "Button.png") && SavePicture(KitBar(), dir, "TopBottomBorder.png") &&
           SavePicture(KitCursor(), dir, "Cursor.png");
}
