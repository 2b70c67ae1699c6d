/*
 * Turns text into anti-aliased pixels by merging FreeType's glyph bitmaps into one coverage
 * buffer, then blending shadow, outline and fill from that buffer. The faces are shared by all the
 * functions here, so OpenFonts has to succeed before anything is measured or drawn. Measuring and
 * drawing load glyphs the same way, which keeps a text's computed width in step with its pen.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <vector>

static FT_Library FreeType;
static FT_Face Faces[FaceCount];

static const char* const FacePaths[FaceCount] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

bool OpenFonts() {
    if (FreeType) return true;
    if (FT_Init_FreeType(&FreeType)) {
        fprintf(stderr, "mediagen: FreeType does not start\n");
        return false;
    }
    for (int f = 0; f < FaceCount; f++) {
        if (FT_New_Face(FreeType, FacePaths[f], 0, &Faces[f])) {
            fprintf(stderr, "mediagen: cannot open the font %s (Debian package fonts-dejavu-core)\n", FacePaths[f]);
            return false;
        }
    }
    return true;
}

// Renders one character with light hinting; null when the font has no such glyph.
static FT_GlyphSlot LoadGlyph(int face, int size, int code) {
    FT_Face f = Faces[face];
    if (FT_Set_Pixel_Sizes(f, 0, size)) return nullptr;
    if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return nullptr;
    // The slot belongs to the face and the next load overwrites it, so callers use it up before
    // loading another glyph.
    return f->glyph;
}

int GlyphAdvance(int face, int size, int code) {
    FT_GlyphSlot g = LoadGlyph(face, size, code);
    // The advance is in 64ths of a pixel; adding 32 rounds to nearest, so 620 (9.69 pixels) gives
    // 652 >> 6 = 10.
    return g ? (int)((g->advance.x + 32) >> 6) : 0;
}

int TextAdvance(int face, int size, const char* text) {
    int sum = 0;
    for (const char* c = text; *c; c++) sum += GlyphAdvance(face, size, (unsigned char)*c);
    return sum;
}

// The text's coverage, 0 to 1, over a box of w by h pixels whose top-left is (left, top).
struct Coverage {
    int left, top, w, h;
    std::vector<float> value;
};

// Points outside the box count as empty, which lets the brush and the shadow offset reach past its
// edges.
static float CoverageAt(const Coverage& c, int x, int y) {
    x -= c.left, y -= c.top;
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return 0;
    return c.value[(size_t)y * c.w + x];
}

// The box leaves room for ink beyond the pen's path: size 16 at x 2, baseline 15, margin 2 gives
// left -8, top -11 and height 36.
static Coverage SetText(int face, int size, const char* text, int x, int baseline, int margin) {
    Coverage c;
    c.left = x - size / 2 - margin;
    c.top = baseline - size * 3 / 2 - margin;
    c.w = TextAdvance(face, size, text) + size + 2 * margin;
    c.h = size * 2 + 2 * margin;
    c.value.assign((size_t)c.w * c.h, 0);
    int pen = x;
    for (const char* ch = text; *ch; ch++) {
        FT_GlyphSlot g = LoadGlyph(face, size, (unsigned char)*ch);
        if (!g) continue;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned row = 0; row < b.rows; row++) {
            for (unsigned col = 0; col < b.width; col++) {
                int px = pen + g->bitmap_left + (int)col - c.left, py = baseline - g->bitmap_top + (int)row - c.top;
                if (px < 0 || py < 0 || px >= c.w || py >= c.h) continue;
                float v = b.buffer[row * b.pitch + col] / 255.0f;
                float& dst = c.value[(size_t)py * c.w + px];
                // Keeping the larger value stops overlapping glyphs from adding up past 1.
                if (v > dst) dst = v;
            }
        }
        pen += (int)((g->advance.x + 32) >> 6);
    }
    return c;
}

// The outline's coverage: the most coverage within a round brush of the given radius.
static float Dilated(const Coverage& c, int x, int y, int radius) {
    float best = 0;
    for (int dy = -radius; dy <= radius; dy++)
        for (int dx = -radius; dx <= radius; dx++) {
            int d2 = dx * dx + dy * dy;
            // Radius 1 takes the diagonal neighbours (d2 = 2) at 0.6 weight; radius 2 takes d2 = 5
            // at 0.6 and drops the corners at 8.
            if (d2 > radius * radius + radius) continue;
            float v = CoverageAt(c, x + dx, y + dy) * (d2 > radius * radius ? 0.6f : 1.0f);
            if (v > best) best = v;
        }
    return best;
}

void DrawText(Picture& p, int face, int size, const char* text, int x, int baseline, const TextStyle& style) {
    int margin = style.edgeWidth + style.shadowOffset + 1;
    Coverage c = SetText(face, size, text, x, baseline, margin);
    for (int y = c.top; y < c.top + c.h; y++) {
        for (int px = c.left; px < c.left + c.w; px++) {
            if (style.shadowOffset) {
                int o = style.shadowOffset;
                // Sampling up and left by the offset puts the shadow down and right; an outlined
                // text casts its outline's shape.
                float s = style.edgeWidth ? Dilated(c, px - o, y - o, style.edgeWidth) : CoverageAt(c, px - o, y - o);
                BlendPixel(p, px, y, style.shadow, s * style.shadowOpacity);
            }
            if (style.edgeWidth) BlendPixel(p, px, y, style.edge, Dilated(c, px, y, style.edgeWidth));
            BlendPixel(p, px, y, style.fill, CoverageAt(c, px, y));
        }
    }
}
