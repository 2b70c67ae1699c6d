// Text set with FreeType from Debian's DejaVu fonts, drawn anti-aliased into pictures.
#pragma once
#include "picture.h"

enum FontFace { FaceSansBold, FaceSans, FaceMonoBold, FaceCount };

struct TextStyle {
    Colour fill;
    Colour edge;          // the outline's colour
    int edgeWidth;        // outline width in pixels, 0 for none
    Colour shadow;
    int shadowOffset;     // shadow offset down and right in pixels, 0 for none
    float shadowOpacity;
};

// Opens FreeType and the fonts; false, with a message, when one cannot be opened.
bool OpenFonts();
// The pen advance of one character, in whole pixels.
int GlyphAdvance(int face, int size, int code);
// The sum of the pen advances of a text.
int TextAdvance(int face, int size, const char* text);
// Draws text with the pen starting at (x, baseline).
void DrawText(Picture& p, int face, int size, const char* text, int x, int baseline, const TextStyle& style);
