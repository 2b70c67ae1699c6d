#include "icon.h"

#include <cmath>
#include <cstdio>

#include "palette.h"

static const int IconSizes[] = {16, 32, 48, 64, 128, 192, 256, 512};

// The design is laid out on a 256-pixel grid; Scale maps it to the size drawn.
struct IconFrame {
    float k;         // pixels per grid unit
    float minWidth;  // no stroke gets thinner than this many pixels, so small icons stay legible
};

static float Stroke(const IconFrame& f, float units) { return fmaxf(units * f.k, f.minWidth); }

// The tile the picture sits on: a rounded square, lit from the top, with a dark rim and a
// thin amber line inside it, like the game's buttons.
static void DrawTile(Picture& p, const IconFrame& f) {
    float inset = 10 * f.k, radius = 46 * f.k, rim = Stroke(f, 7);
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            float d = RoundBoxDistance(x + 0.5f, y + 0.5f, inset, inset, p.w - inset, p.h - inset, radius);
            Colour fill = MixColour(GrassDark, ScaleColour(GrassDark, 0.45f), Clamp01((float)y / p.h));
            BlendPixel(p, x, y, fill, Clamp01(0.5f - d));
            BlendPixel(p, x, y, Ink, Clamp01(0.5f - fabsf(d + rim / 2) + rim / 2));
            if (f.k > 0.2f) BlendPixel(p, x, y, Accent, 0.7f * Clamp01(0.5f - fabsf(d + rim + 2 * f.k)));
        }
    }
}

static void RimmedCapsule(Picture& p, const IconFrame& f, float x0, float y0, float x1, float y1, float r, Colour c) {
    BlendCapsule(p, x0 * f.k, y0 * f.k, x1 * f.k, y1 * f.k, r * f.k + Stroke(f, 5), Outline, 1);
    BlendCapsule(p, x0 * f.k, y0 * f.k, x1 * f.k, y1 * f.k, r * f.k, c, 1);
}

// A zombie seen from above, shambling towards the viewer with both arms out.
static void DrawZombie(Picture& p, const IconFrame& f) {
    float k = f.k, rim = Stroke(f, 5);
    if (k > 0.2f) {
        BlendDisc(p, 58 * k, 188 * k, 17 * k, BloodDark, 1);
        BlendDisc(p, 80 * k, 210 * k, 8 * k, Blood, 1);
        BlendDisc(p, 204 * k, 60 * k, 9 * k, BloodDark, 1);
    }
    BlendEllipse(p, 128 * k, 96 * k, 76 * k + rim, 40 * k + rim, Outline, 1);
    BlendEllipse(p, 128 * k, 96 * k, 76 * k, 40 * k, Rags, 1);
    if (k > 0.2f) {
        BlendDisc(p, 78 * k, 90 * k, 12 * k, RagsDark, 1);
        BlendDisc(p, 182 * k, 106 * k, 9 * k, RagsDark, 1);
    }
    RimmedCapsule(p, f, 74, 104, 86, 206, 16, ZombieSkin);
    RimmedCapsule(p, f, 182, 104, 172, 198, 16, ZombieSkin);
    BlendCapsule(p, 74 * k, 100 * k, 78 * k, 134 * k, 18 * k, Rags, 1);
    BlendCapsule(p, 182 * k, 100 * k, 180 * k, 132 * k, 18 * k, Rags, 1);
    BlendDisc(p, 86 * k, 210 * k, 14 * k, ZombieSkinDark, 1);
    BlendDisc(p, 172 * k, 202 * k, 14 * k, ZombieSkinDark, 1);
    BlendDisc(p, 128 * k, 112 * k, 42 * k + rim, Outline, 1);
    BlendDisc(p, 128 * k, 112 * k, 42 * k, ZombieSkin, 1);
    BlendDisc(p, 116 * k, 100 * k, 20 * k, ZombieSkinDark, 1);
    if (k > 0.2f) {
        BlendDisc(p, 148 * k, 132 * k, 8 * k, Blood, 1);
        BlendDisc(p, 152 * k, 94 * k, 4 * k, Blood, 1);
    }
}

// The crosshair on the zombie's head: a ring and four ticks, light on a dark edge; the
// smallest icons keep the ring alone.
static void DrawCrosshair(Picture& p, const IconFrame& f) {
    float k = f.k, cx = 140 * k, cy = 124 * k, ring = 34 * k;
    const float dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int pass = 0; pass < 2; pass++) {
        Colour c = pass == 0 ? Ink : Cream;
        float half = (pass == 0 ? Stroke(f, 15) : Stroke(f, 7)) / 2;
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                float d = hypotf(x + 0.5f - cx, y + 0.5f - cy) - ring;
                BlendPixel(p, x, y, c, Clamp01(half + 0.5f - fabsf(d)));
            }
        if (p.w < 32) continue;
        for (int t = 0; t < 4; t++)
            BlendCapsule(p, cx + dx[t] * (ring - 14 * k), cy + dy[t] * (ring - 14 * k), cx + dx[t] * (ring + 18 * k),
                         cy + dy[t] * (ring + 18 * k), half, c, 1);
    }
    BlendDisc(p, cx, cy, Stroke(f, 7), Ink, 1);
    BlendDisc(p, cx, cy, Stroke(f, 7) * 0.6f, AccentLight, 1);
}

Picture IconPicture(int size) {
    IconFrame f = {size / 256.0f, size <= 32 ? 1.0f : 0.0f};
    Picture p = NewPicture(size, size, Ink, 0);
    DrawTile(p, f);
    DrawZombie(p, f);
    DrawCrosshair(p, f);
    return p;
}

bool WriteIcons(const std::string& iconDir) {
    for (int size : IconSizes) {
        char dir[64];
        snprintf(dir, sizeof dir, "/%dx%d/apps", size, size);
        if (!SavePicture(IconPicture(size), iconDir + dir, "quorb.png")) return false;
    }
    return true;
}
