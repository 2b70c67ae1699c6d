// RGBA pictures in memory, the colours they are painted with, and writing them out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    int r, g, b;
};

struct Picture {
    int w, h;
    std::vector<uint8_t> rgba;  // row after row, 4 bytes a pixel
};

// Cyan, the transparent colour of every keyed picture.
extern const Colour KeyCyan;

// A picture of w by h pixels, all of one colour and alpha.
Picture NewPicture(int w, int h, Colour c, int alpha);
// Sets a pixel outright; points outside the picture are ignored.
void SetPixel(Picture& p, int x, int y, Colour c, int alpha);
// Lays a colour over a pixel with the given coverage (0 to 1), keeping the result's alpha right.
void BlendPixel(Picture& p, int x, int y, Colour c, float coverage);
// The colour of a pixel (its alpha is not part of it).
Colour PixelColour(const Picture& p, int x, int y);
// The alpha of a pixel.
int PixelAlpha(const Picture& p, int x, int y);
// Sets every pixel of a box outright.
void FillBox(Picture& p, int x, int y, int w, int h, Colour c, int alpha);
// Lay filled, anti-aliased shapes over the picture: a disc, an axis-aligned ellipse, and a
// capsule (a thick line with round ends) from (x0, y0) to (x1, y1).
void BlendDisc(Picture& p, float cx, float cy, float radius, Colour c, float opacity);
void BlendEllipse(Picture& p, float cx, float cy, float rx, float ry, Colour c, float opacity);
void BlendCapsule(Picture& p, float x0, float y0, float x1, float y1, float radius, Colour c, float opacity);
// Signed distance from (x, y) to a rounded box spanning x0..x1, y0..y1 with corner radius r:
// negative inside, positive outside.
float RoundBoxDistance(float x, float y, float x0, float y0, float x1, float y1, float r);
// Clamps to 0..1, for turning distances into coverage.
float Clamp01(float v);
// Lays picture src over dst with its top-left corner at (x, y).
void DrawPicture(Picture& dst, const Picture& src, int x, int y);
// Writes the picture as a PNG at dir/name, making the folders; false on failure.
bool SavePicture(const Picture& p, const std::string& dir, const char* name);
// Makes every folder of a path that ends in a file name.
void MakeFolders(const std::string& path);

// Colour arithmetic, clamped to 0..255.
Colour MixColour(Colour a, Colour b, float t);
Colour ScaleColour(Colour c, float f);
Colour AddColour(Colour c, int d);
