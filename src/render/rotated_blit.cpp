#include "render/rotated_blit.h"

#include <cmath>
#include <cstring>

#include "shell/frame_loop.h"
#include "shell/media.h"
#include "shell/pixels.h"
#include "shell/trig.h"
#include "world/new_game.h"

// The backwards mapping from a destination pixel to the source point shown there.
struct SourceMapping {
    float pivotX, pivotY;    // the source point under the destination centre
    float centreX, centreY;  // the destination centre, relative to the region's top-left
    float rowX, rowY;        // source step for one destination pixel to the right
    float downX, downY;      // source step for one destination pixel down
};

static SourceMapping MakeMapping(float angle, float scale, float pivotX, float pivotY, float centreX, float centreY) {
    float c = CosF(angle), s = SinF(angle);
    return {pivotX, pivotY, centreX, centreY, scale * c, scale * s, -scale * s, scale * c};
}

// Each row starts afresh from its number so rounding never builds up from row to row.
static void RowStart(const SourceMapping& m, int row, float* sx, float* sy) {
    *sx = m.pivotX + row * m.downX - m.centreX * m.rowX - m.centreY * m.downX;
    *sy = m.pivotY + row * m.downY - m.centreX * m.rowY - m.centreY * m.downY;
}

struct PixelRows {
    Uint8* pixels;
    int pitch, w, h;
};

static PixelRows RowsOf(SDL_Surface* surface) {
    return {(Uint8*)surface->pixels, surface->pitch, surface->w, surface->h};
}

// One destination row: step first, then copy the source pixel when the point lies strictly inside.
template <int Bpp>
static void CopyRow(const PixelRows& source, Uint8* out, int width, float sx, float sy, float stepX, float stepY) {
    float w = (float)source.w, h = (float)source.h;
    for (int i = 0; i < width; i++, out += Bpp) {
        sx += stepX;
        sy += stepY;
        if (sx > 0 && sx < w && sy > 0 && sy < h) {
            memcpy(out, source.pixels + (int)sy * source.pitch + (int)sx * Bpp, Bpp);
        }
    }
}

// Rows outside the destination and columns past its right edge are skipped, not written.
template <int Bpp>
static void CopyRegion(const PixelRows& source, const PixelRows& destination, const SourceMapping& m, int top,
                       int width, int height) {
    int visibleWidth = width < destination.w ? width : destination.w;
    for (int j = 0; j < height; j++) {
        long long y = (long long)top + j;
        if (y < 0 || y >= destination.h) continue;
        float sx, sy;
        RowStart(m, j, &sx, &sy);
        CopyRow<Bpp>(source, destination.pixels + y * destination.pitch, visibleWidth, sx, sy, m.rowX, m.rowY);
    }
}

static const int MaxUnturnedWidth = 4096;

// With no turn the source row is fixed along a destination row and every row samples the same
// columns, so the columns are worked out once; the pixels chosen are those of the general walk.
// A destination row that samples the same source row as the one above it gets the same pixels
// in the columns that sample the source: a zoomed-in view shows each source row on one or two
// rows, so those rows are copied when the sampling columns lie together.
template <int Bpp>
static void CopyUnturned(const PixelRows& source, const PixelRows& destination, const SourceMapping& m) {
    static int SourceOffset[MaxUnturnedWidth];
    int width = destination.w;
    float sx, sy;
    RowStart(m, 0, &sx, &sy);
    float w = (float)source.w;
    int firstSampling = -1, lastSampling = -2, sampling = 0;
    for (int i = 0; i < width; i++) {
        sx += m.rowX;
        SourceOffset[i] = sx > 0 && sx < w ? (int)sx * Bpp : -1;
        if (SourceOffset[i] < 0) continue;
        if (firstSampling < 0) firstSampling = i;
        lastSampling = i;
        sampling++;
    }
    bool together = sampling == lastSampling - firstSampling + 1;
    float h = (float)source.h;
    int previousRow = -1;
    const Uint8* previousOut = nullptr;
    for (int j = 0; j < destination.h; j++) {
        RowStart(m, j, &sx, &sy);
        if (!(sy > 0 && sy < h)) continue;
        Uint8* out = destination.pixels + j * destination.pitch;
        if (together && (int)sy == previousRow) {
            memcpy(out + firstSampling * Bpp, previousOut + firstSampling * Bpp, (size_t)sampling * Bpp);
            continue;
        }
        const Uint8* in = source.pixels + (int)sy * source.pitch;
        for (int i = 0; i < width; i++, out += Bpp) {
            if (SourceOffset[i] >= 0) memcpy(out, in + SourceOffset[i], Bpp);
        }
        previousRow = (int)sy;
        previousOut = destination.pixels + j * destination.pitch;
    }
}

template <int Bpp>
static void CopyAtDepth(const PixelRows& in, const PixelRows& out, const SourceMapping& m, int top, int width,
                        int height, bool unturned) {
    if (unturned) {
        CopyUnturned<Bpp>(in, out, m);
    } else {
        CopyRegion<Bpp>(in, out, m, top, width, height);
    }
}

static void CopyMapped(SDL_Surface* source, SDL_Surface* destination, const SourceMapping& m, int top, int width,
                       int height, bool unturned) {
    LockPixels(source);
    LockPixels(destination);
    PixelRows in = RowsOf(source), out = RowsOf(destination);
    switch (source->format->BytesPerPixel) {
    case 1: CopyAtDepth<1>(in, out, m, top, width, height, unturned); break;
    case 2: CopyAtDepth<2>(in, out, m, top, width, height, unturned); break;
    case 3: CopyAtDepth<3>(in, out, m, top, width, height, unturned); break;
    case 4: CopyAtDepth<4>(in, out, m, top, width, height, unturned); break;
    default: break;
    }
    UnlockPixels(destination);
    UnlockPixels(source);
}

static bool SameDepth(SDL_Surface* a, SDL_Surface* b) {
    return a && b && a->format->BytesPerPixel == b->format->BytesPerPixel;
}

void DrawRotated(SDL_Surface* source, SDL_Surface* destination, float angle, float scale, int regionTop,
                 int regionWidth, int regionHeight) {
    if (!SameDepth(source, destination)) return;
    // The pivot takes the width for both coordinates: sheet pictures are square or taller.
    float pivot = (float)(source->w / 2);
    SourceMapping m = MakeMapping(angle, scale, pivot, pivot, (float)(regionWidth / 2), (float)(regionHeight / 2));
    CopyMapped(source, destination, m, regionTop, regionWidth, regionHeight, false);
}

void PresentView() {
    if (!SameDepth(ViewCanvas, ScreenSurface)) return;
    SourceMapping m = MakeMapping(ViewAngle, CameraZoom, (float)(ViewCanvas->w / 2), (float)(ViewCanvas->h / 2),
                                  ScreenSurface->w * 0.5f, ScreenSurface->h * 0.5f);
    bool unturned = ViewAngle == 0 && ScreenSurface->w <= MaxUnturnedWidth;
    CopyMapped(ViewCanvas, ScreenSurface, m, 0, ScreenSurface->w, ScreenSurface->h, unturned);
}
