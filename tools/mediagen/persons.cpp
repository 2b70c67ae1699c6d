#include "persons.h"

#include <cmath>
#include <cstdio>

#include "maps/noise.h"
#include "palette.h"

// Turns a soft drawing into a keyed sprite: solid where it is mostly covered, cyan elsewhere,
// and, for bodies, a dark one-pixel outline around the solid part.
static void KeySprite(Picture& p, bool outline) {
    Picture solid = p;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            bool opaque = PixelAlpha(p, x, y) >= 128;
            SetPixel(solid, x, y, opaque ? PixelColour(p, x, y) : KeyCyan, 255);
        }
    if (outline) {
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                if (PixelAlpha(p, x, y) >= 128) continue;
                bool touches = false;
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; k++) {
                    int nx = x + dx[k], ny = y + dy[k];
                    if (nx >= 0 && ny >= 0 && nx < p.w && ny < p.h && PixelAlpha(p, nx, ny) >= 128) touches = true;
                }
                if (touches) SetPixel(solid, x, y, Outline, 255);
            }
    }
    p = solid;
}

// A limb or a head drawn with a thin dark rim, so it stands out from the body beneath it.
static void RimmedCapsule(Picture& p, float x0, float y0, float x1, float y1, float r, Colour c) {
    BlendCapsule(p, x0, y0, x1, y1, r + 0.9f, Outline, 1);
    BlendCapsule(p, x0, y0, x1, y1, r, c, 1);
}

static void RimmedDisc(Picture& p, float cx, float cy, float r, Colour c) {
    BlendDisc(p, cx, cy, r + 0.9f, Outline, 1);
    BlendDisc(p, cx, cy, r, c, 1);
}

static Picture PlayerPicture() {
    Picture p = NewPicture(36, 36, {0, 0, 0}, 0);
    BlendEllipse(p, 14.5f, 18, 5.8f, 10.5f, Jacket, 1);        // shoulders
    BlendEllipse(p, 13.5f, 14.5f, 3, 5.5f, JacketLight, 0.5f);
    RimmedCapsule(p, 16, 26.5f, 22, 21.5f, 2.4f, Jacket);     // right arm, on the grip
    RimmedCapsule(p, 16, 9.5f, 26, 18.5f, 2.4f, JacketLight); // left arm, along the barrel
    RimmedCapsule(p, 18, 20, 34, 20, 1.5f, Gun);              // rifle
    BlendCapsule(p, 21, 19.4f, 32.5f, 19.4f, 0.45f, GunLight, 0.9f);
    BlendDisc(p, 26.5f, 19, 1.9f, Skin, 1);                   // hands
    BlendDisc(p, 22, 21.6f, 1.9f, Skin, 1);
    RimmedDisc(p, 16.5f, 18, 5, Skin);                       // head, the face to the front
    BlendDisc(p, 15.4f, 18, 4.7f, Hair, 1);
    BlendDisc(p, 14.4f, 16.6f, 1.7f, ScaleColour(Hair, 1.4f), 0.6f);
    KeySprite(p, true);
    return p;
}

static Picture ZombiePicture() {
    Picture p = NewPicture(36, 36, {0, 0, 0}, 0);
    BlendEllipse(p, 13.5f, 18, 6.3f, 10, Rags, 1);             // hunched shoulders in rags
    BlendDisc(p, 10.5f, 22.5f, 2, RagsDark, 1);
    BlendDisc(p, 11, 12.5f, 1.6f, RagsDark, 1);
    BlendDisc(p, 9.5f, 17, 1.4f, ZombieSkinDark, 1);
    RimmedCapsule(p, 15, 10, 30, 11.5f, 2.3f, ZombieSkin);     // both arms reaching forward
    RimmedCapsule(p, 15, 26, 29, 24.5f, 2.3f, ZombieSkin);
    BlendCapsule(p, 14.5f, 10, 20, 10.6f, 2.6f, Rags, 1);      // torn sleeves
    BlendCapsule(p, 14.5f, 26, 19.5f, 25.4f, 2.6f, Rags, 1);
    BlendDisc(p, 30.5f, 11.6f, 1.6f, ZombieSkinDark, 1);
    BlendDisc(p, 29.5f, 24.5f, 1.6f, ZombieSkinDark, 1);
    RimmedDisc(p, 16.5f, 18.5f, 5, ZombieSkin);               // head
    BlendDisc(p, 14.8f, 16.8f, 2.5f, ZombieSkinDark, 1);
    BlendDisc(p, 18.6f, 21, 1.3f, Blood, 1);
    BlendDisc(p, 11.5f, 25, 1.2f, Blood, 1);
    KeySprite(p, true);
    return p;
}

// A splash of blood: a dark core, brighter blots around it, streaks flung towards +x and
// drops further out; seed and size make each kind of mark its own.
static Picture BloodPicture(int side, float size, int seed) {
    Picture p = NewPicture(side, side, {0, 0, 0}, 0);
    float c = side / 2.0f;
    for (int i = 0; i < 7; i++) {
        float a = HashUnit(i, 0, seed) * 6.2831853f, d = HashUnit(i, 1, seed) * size * 0.45f;
        BlendDisc(p, c + cosf(a) * d, c + sinf(a) * d, size * (0.25f + 0.2f * HashUnit(i, 2, seed)), BloodDark, 1);
    }
    BlendDisc(p, c, c, size * 0.45f, BloodDark, 1);
    for (int i = 0; i < 6; i++) {
        float a = HashUnit(i, 3, seed) * 6.2831853f, d = HashUnit(i, 4, seed) * size * 0.35f;
        BlendDisc(p, c + cosf(a) * d, c + sinf(a) * d, size * (0.14f + 0.12f * HashUnit(i, 5, seed)), Blood, 1);
    }
    for (int i = 0; i < 5; i++) {
        float a = (HashUnit(i, 6, seed) - 0.5f) * 1.6f, len = size * (0.8f + 0.5f * HashUnit(i, 7, seed));
        BlendCapsule(p, c, c, c + cosf(a) * len, c + sinf(a) * len, 0.9f, Blood, 1);
    }
    for (int i = 0; i < 9; i++) {
        float a = HashUnit(i, 8, seed) * 6.2831853f, d = size * (0.75f + 0.45f * HashUnit(i, 9, seed));
        BlendDisc(p, c + cosf(a) * d, c + sinf(a) * d, 0.8f + 0.7f * HashUnit(i, 10, seed), BloodDark, 1);
    }
    KeySprite(p, false);
    return p;
}

// Picture 0 is loaded but never drawn: a small stone will do.
static Picture SpareStone() {
    Picture p = NewPicture(32, 32, {0, 0, 0}, 0);
    BlendDisc(p, 16, 16, 3, StoneDark, 1);
    BlendDisc(p, 15.3f, 15.3f, 1.8f, Stone, 1);
    KeySprite(p, false);
    return p;
}

Picture PersonPicture(int number) {
    switch (number) {
    case 1: return PlayerPicture();
    case 2: return ZombiePicture();
    case 3: return BloodPicture(32, 9, 301);
    case 4: return BloodPicture(40, 14, 401);
    default: return SpareStone();
    }
}

bool WritePersonPictures(const std::string& mediaDir) {
    for (int i = 0; i < 5; i++) {
        char name[32];
        snprintf(name, sizeof name, "%d.png", i);
        if (!SavePicture(PersonPicture(i), mediaDir + "/Game/persons", name)) return false;
    }
    return true;
}

// Copies a keyed sprite turned by angle (nearest pixel) over the picture, centred on (cx, cy).
void DrawTurnedSprite(Picture& dst, const Picture& sprite, float cx, float cy, float angle) {
    float c = cosf(angle), s = sinf(angle), half = sprite.w / 2.0f;
    for (int y = -sprite.h; y <= sprite.h; y++) {
        for (int x = -sprite.w; x <= sprite.w; x++) {
            float sx = c * x + s * y + half, sy = -s * x + c * y + half;
            int ix = (int)floorf(sx), iy = (int)floorf(sy);
            if (ix < 0 || iy < 0 || ix >= sprite.w || iy >= sprite.h) continue;
            Colour px = PixelColour(sprite, ix, iy);
            if (px.r == KeyCyan.r && px.g == KeyCyan.g && px.b == KeyCyan.b) continue;
            SetPixel(dst, (int)cx + x, (int)cy + y, px, 255);
        }
    }
}
