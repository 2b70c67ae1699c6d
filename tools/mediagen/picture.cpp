/*
 * Paints 8-bit RGBA pictures held as one byte array and hands them to the PNG writer. SetPixel
 * replaces a pixel and BlendPixel composites over it; both drop points outside the picture, so
 * boxes, shapes and whole pictures may hang over an edge. The reading calls check nothing, so
 * their callers must stay in range. Smooth shapes share one sampler, BlendShape, which takes an
 * inside test and a small array of floats laid out as that test expects.
 */
#include "picture.h"

#include <sys/stat.h>

#include <cmath>

#include "png_file.h"

const Colour KeyCyan = {0, 255, 255};

static int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

Picture NewPicture(int w, int h, Colour c, int alpha) {
    Picture p = {w, h, std::vector<uint8_t>((size_t)w * h * 4)};
    FillBox(p, 0, 0, w, h, c, alpha);
    return p;
}

// Does no bounds check, so callers test x and y first.
static uint8_t* At(Picture& p, int x, int y) { return &p.rgba[((size_t)y * p.w + x) * 4]; }

void SetPixel(Picture& p, int x, int y, Colour c, int alpha) {
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
    uint8_t* px = At(p, x, y);
    px[0] = (uint8_t)Clamp255(c.r);
    px[1] = (uint8_t)Clamp255(c.g);
    px[2] = (uint8_t)Clamp255(c.b);
    px[3] = (uint8_t)Clamp255(alpha);
}

// Source-over compositing on colours that are stored unmultiplied by alpha. Half coverage over a
// fully transparent pixel gives out = 0.5 and keep = 0, so the pixel takes the whole new colour
// with alpha 128.
void BlendPixel(Picture& p, int x, int y, Colour c, float coverage) {
    if (x < 0 || y < 0 || x >= p.w || y >= p.h || coverage <= 0) return;
    if (coverage > 1) coverage = 1;
    uint8_t* px = At(p, x, y);
    float below = px[3] / 255.0f;
    float out = coverage + below * (1 - coverage);
    if (out <= 0) return;
    float keep = below * (1 - coverage);
    // Dividing by out undoes the weighting; without it, colours would darken wherever the result
    // is partly transparent.
    px[0] = (uint8_t)Clamp255((int)lroundf((c.r * coverage + px[0] * keep) / out));
    px[1] = (uint8_t)Clamp255((int)lroundf((c.g * coverage + px[1] * keep) / out));
    px[2] = (uint8_t)Clamp255((int)lroundf((c.b * coverage + px[2] * keep) / out));
    px[3] = (uint8_t)Clamp255((int)lroundf(out * 255));
}

Colour PixelColour(const Picture& p, int x, int y) {
    const uint8_t* px = &p.rgba[((size_t)y * p.w + x) * 4];
    return {px[0], px[1], px[2]};
}

int PixelAlpha(const Picture& p, int x, int y) { return p.rgba[((size_t)y * p.w + x) * 4 + 3]; }

void FillBox(Picture& p, int x, int y, int w, int h, Colour c, int alpha) {
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) SetPixel(p, i, j, c, alpha);
}

// A shape given by a test of whether a point lies inside it, and its parameters.
typedef bool (*InsideTest)(const float* shape, float x, float y);

// Lays a shape over the picture within the box x0..x1, y0..y1; each pixel's coverage comes
// from 4 by 4 samples, so edges are smooth and repeatable.
static void BlendShape(Picture& p, InsideTest inside, const float* shape, float x0, float y0, float x1, float y1,
                       Colour c, float opacity) {
    // The box is a pixel wider than the shape needs; the extra pixels score no hits and BlendPixel
    // drops them.
    for (int y = (int)floorf(y0) - 1; y <= (int)ceilf(y1); y++) {
        for (int x = (int)floorf(x0) - 1; x <= (int)ceilf(x1); x++) {
            int hits = 0;
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way. With 8 hits of
            // 16 and opacity 0.7 the coverage is 0.35.
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) hits += inside(shape, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            BlendPixel(p, x, y, c, opacity * hits / 16.0f);
        }
    }
}

// e holds the centre and then the two radii, which must not be zero.
static bool InsideEllipse(const float* e, float x, float y) {
    float dx = (x - e[0]) / e[2], dy = (y - e[1]) / e[3];
    return dx * dx + dy * dy <= 1;
}

// s holds both end points and then the radius.
static bool InsideCapsule(const float* s, float x, float y) {
    float vx = s[2] - s[0], vy = s[3] - s[1];
    float len2 = vx * vx + vy * vy;
    // t is the nearest point's place along the line; a line of no length keeps t at 0 and so
    // becomes a disc.
    float t = len2 > 0 ? ((x - s[0]) * vx + (y - s[1]) * vy) / len2 : 0;
    // Holding t within the segment is what rounds the ends.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    float dx = x - (s[0] + t * vx), dy = y - (s[1] + t * vy);
    return dx * dx + dy * dy <= s[4] * s[4];
}

void BlendEllipse(Picture& p, float cx, float cy, float rx, float ry, Colour c, float opacity) {
    const float shape[4] = {cx, cy, rx, ry};
    BlendShape(p, InsideEllipse, shape, cx - rx, cy - ry, cx + rx, cy + ry, c, opacity);
}

void BlendDisc(Picture& p, float cx, float cy, float radius, Colour c, float opacity) {
    BlendEllipse(p, cx, cy, radius, radius, c, opacity);
}

void BlendCapsule(Picture& p, float x0, float y0, float x1, float y1, float radius, Colour c, float opacity) {
    const float shape[5] = {x0, y0, x1, y1, radius};
    BlendShape(p, InsideCapsule, shape, fminf(x0, x1) - radius, fminf(y0, y1) - radius, fmaxf(x0, x1) + radius,
               fmaxf(y0, y1) + radius, c, opacity);
}

// Measures to a box shrunk by r, then takes r off. For a box 0..10 both ways with r = 2, the point
// (12, 5) has qx = 4 and qy = -3, giving 4 - 2 = 2.
float RoundBoxDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float qx = fabsf(x - cx) - ((x1 - x0) / 2 - r), qy = fabsf(y - cy) - ((y1 - y0) / 2 - r);
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float inside = qx > qy ? qx : qy;
    return sqrtf(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - r;
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Goes by alpha alone, so the cyan of an opaque keyed picture would be drawn too.
void DrawPicture(Picture& dst, const Picture& src, int x, int y) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++)
            BlendPixel(dst, x + i, y + j, PixelColour(src, i, j), PixelAlpha(src, i, j) / 255.0f);
}

void MakeFolders(const std::string& path) {
    // Starting at 1 skips a leading slash. "out/Game/a.png" makes "out" and then "out/Game";
    // mkdir's result is ignored, so folders that already exist do no harm.
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

bool SavePicture(const Picture& p, const std::string& dir, const char* name) {
    std::string path = dir + "/" + name;
    MakeFolders(path);
    return WritePngRgba(path.c_str(), p.w, p.h, p.rgba.data());
}

// t = 0 gives a and t = 1 gives b.
Colour MixColour(Colour a, Colour b, float t) {
    return {Clamp255((int)lroundf(a.r + (b.r - a.r) * t)), Clamp255((int)lroundf(a.g + (b.g - a.g) * t)),
            Clamp255((int)lroundf(a.b + (b.b - a.b) * t))};
}

Colour ScaleColour(Colour c, float f) {
    return {Clamp255((int)lroundf(c.r * f)), Clamp255((int)lroundf(c.g * f)), Clamp255((int)lroundf(c.b * f))};
}

Colour AddColour(Colour c, int d) { return {Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d)}; }
