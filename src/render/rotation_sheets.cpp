#include "render/rotation_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/rotated_blit.h"
#include "shell/pixels.h"

RotationSheet PersonSheets[5];
float RotationStep = 0.15707964f;

static const int FrameCount = 40;

// The opaque pixels of a built sheet as runs along its rows, so that a frame is drawn with a
// few copies per row instead of a colour-key test per pixel: for sheet row r, the runs
// firstRun[r] to firstRun[r + 1] - 1, each a first column and a length.
struct SheetRuns {
    SDL_Surface* surface;  // the sheet surface they were taken from; null for a free entry
    void* pixels;          // and its pixels and key then, to tell a different surface at the
    Uint32 colorkey;       // same address, or one whose pixels SDL has taken over
    std::vector<int> firstRun;
    std::vector<Uint16> starts, lengths;
};

static const int MaxSheetRuns = 16;
static SheetRuns KnownRuns[MaxSheetRuns];
// The top of the last frame must still fit a rectangle's signed 16-bit y.
static const int MaxSide = 32767 / (FrameCount - 1);

static SDL_Surface* CreateSheetSurface(SDL_Surface* picture, int side) {
    SDL_PixelFormat* f = picture->format;
    SDL_Surface* surface = SDL_CreateRGBSurface(picture->flags, side, FrameCount * side, f->BitsPerPixel, f->Rmask,
                                                f->Gmask, f->Bmask, f->Amask);
    if (!surface) return nullptr;
    Uint32 key = SDL_MapRGB(surface->format, 0, 255, 255);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
    SDL_FillRect(surface, nullptr, key);
    return surface;
}

// Whether copying a pixel's bytes gives what SDL's keyed blit gives: a format without alpha,
// whose pixels use no bits but the colour channels' (the keyed blit rebuilds every pixel from
// its channels, dropping any other bit).
static bool CopiesAsKeyedBlit(SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel < 2 || f->Amask != 0) return false;
    Uint32 used = f->Rmask | f->Gmask | f->Bmask;
    LockPixels(surface);
    bool clean = true;
    for (int y = 0; y < surface->h && clean; y++) {
        for (int x = 0; x < surface->w && clean; x++) {
            Uint32 pixel = GetPixel(surface, x, y);
            if (pixel != f->colorkey && (pixel & ~used) != 0) clean = false;
        }
    }
    UnlockPixels(surface);
    return clean;
}

static void FindRuns(SDL_Surface* surface, SheetRuns& runs) {
    runs.surface = surface;
    runs.pixels = surface->pixels;
    runs.colorkey = surface->format->colorkey;
    runs.firstRun.assign(1, 0);
    runs.starts.clear();
    runs.lengths.clear();
    LockPixels(surface);
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w;) {
            if (GetPixel(surface, x, y) == surface->format->colorkey) {
                x++;
                continue;
            }
            int start = x;
            while (x < surface->w && GetPixel(surface, x, y) != surface->format->colorkey) x++;
            runs.starts.push_back((Uint16)start);
            runs.lengths.push_back((Uint16)(x - start));
        }
        runs.firstRun.push_back((int)runs.starts.size());
    }
    UnlockPixels(surface);
}

static SheetRuns* RunsOf(SDL_Surface* surface) {
    for (SheetRuns& runs : KnownRuns) {
        if (surface && runs.surface == surface) return &runs;
    }
    return nullptr;
}

static bool RunsStillFit(const SheetRuns* runs, SDL_Surface* surface) {
    return runs && surface->pixels == runs->pixels && (surface->flags & SDL_SRCCOLORKEY) &&
           surface->format->colorkey == runs->colorkey && (int)runs->firstRun.size() == surface->h + 1;
}

// Takes the runs of a new sheet surface in place of those of the surface it replaces.
static void RememberRuns(SDL_Surface* surface, SDL_Surface* replaced) {
    SheetRuns* entry = replaced ? RunsOf(replaced) : nullptr;
    for (int i = 0; i < MaxSheetRuns && !entry; i++) {
        if (!KnownRuns[i].surface) entry = &KnownRuns[i];
    }
    if (!entry) return;
    entry->surface = nullptr;
    if (CopiesAsKeyedBlit(surface)) FindRuns(surface, *entry);
}

void BuildRotationSheet(const char* path, RotationSheet& sheet) {
    SDL_Surface* picture = LoadKeyedPicture(path);
    if (!picture) return;
    int side = picture->w > picture->h ? picture->w : picture->h;
    SDL_Surface* surface = side > 0 && side <= MaxSide ? CreateSheetSurface(picture, side) : nullptr;
    if (surface) {
        for (int k = 0; k < FrameCount; k++) {
            DrawRotated(picture, surface, (float)k * RotationStep, 1.0f, k * side, side, side);
            sheet.frames[k] = {0, (Sint16)(k * side), (Uint16)side, (Uint16)side};
        }
        RememberRuns(surface, sheet.surface);
        if (sheet.surface) SDL_FreeSurface(sheet.surface);
        sheet.surface = surface;
    }
    SDL_FreeSurface(picture);
}

void LoadPersonSheets() {
    for (int i = 0; i < 5; i++) {
        char path[260];
        snprintf(path, sizeof path, "%s%i%s", "Media/Game/persons/", i, ".png");
        BuildRotationSheet(path, PersonSheets[i]);
    }
}

int FrameForAngle(float angle) {
    // Reducing the quotient first keeps the truncation defined for any angle; a whole number of
    // turns more or less picks the same frame.
    double turns = fmod((double)angle / (double)RotationStep, (double)FrameCount);
    if (std::isnan(turns)) return 0;
    int k = -(int)turns % FrameCount;
    return k < 0 ? k + FrameCount : k;
}

static bool SameLayout(const SDL_Surface* a, const SDL_Surface* b) {
    const SDL_PixelFormat *f = a->format, *g = b->format;
    return f->BytesPerPixel == g->BytesPerPixel && f->Rmask == g->Rmask && f->Gmask == g->Gmask &&
           f->Bmask == g->Bmask && g->Amask == 0;
}

// Copies the runs of the sheet rows first to last - 1 to target rows starting at y, columns
// cut to [left, right); a run starts at column dx + start on the target.
template <typename Pixel>
static void CopyRuns(const SheetRuns& runs, SDL_Surface* sheet, int first, int last, SDL_Surface* target, int y,
                     int dx, int left, int right) {
    for (int row = first; row < last; row++, y++) {
        const Pixel* in = (const Pixel*)((const Uint8*)sheet->pixels + row * sheet->pitch);
        Pixel* out = (Pixel*)((Uint8*)target->pixels + y * target->pitch);
        for (int i = runs.firstRun[row]; i < runs.firstRun[row + 1]; i++) {
            int from = std::max(dx + runs.starts[i], left);
            int to = std::min(dx + runs.starts[i] + runs.lengths[i], right);
            // Runs are short: a plain loop beats a call to memcpy.
            for (int x = from; x < to; x++) out[x] = in[x - dx];
        }
    }
}

void BlitSheetFrame(const RotationSheet& sheet, int k, SDL_Surface* target, SDL_Rect* at) {
    if (k < 0 || k >= FrameCount || !target) return;
    SDL_Rect frame = sheet.frames[k];
    const SheetRuns* runs = RunsOf(sheet.surface);
    if (!RunsStillFit(runs, sheet.surface) || !SameLayout(sheet.surface, target)) {
        SDL_UpperBlit(sheet.surface, &frame, target, at);
        return;
    }
    // The part of the frame's place that lies within the target's clipping rectangle; the
    // frame's own columns bound its runs, which span the whole sheet row.
    const SDL_Rect& clip = target->clip_rect;
    int left = std::max<int>(at->x, clip.x), right = std::min<int>(at->x + frame.w, clip.x + clip.w);
    int top = std::max<int>(at->y, clip.y), bottom = std::min<int>(at->y + frame.h, clip.y + clip.h);
    if (left >= right || top >= bottom) return;
    int first = frame.y + (top - at->y), last = frame.y + (bottom - at->y), dx = at->x - frame.x;
    LockPixels(target);
    LockPixels(sheet.surface);
    switch (target->format->BytesPerPixel) {
    case 2: CopyRuns<Uint16>(*runs, sheet.surface, first, last, target, top, dx, left, right); break;
    case 4: CopyRuns<Uint32>(*runs, sheet.surface, first, last, target, top, dx, left, right); break;
    default: {
        // Three bytes a pixel: copy the bytes of each run.
        for (int row = first, y = top; row < last; row++, y++) {
            const Uint8* in = (const Uint8*)sheet.surface->pixels + row * sheet.surface->pitch;
            Uint8* out = (Uint8*)target->pixels + y * target->pitch;
            for (int i = runs->firstRun[row]; i < runs->firstRun[row + 1]; i++) {
                int from = std::max(dx + runs->starts[i], left);
                int to = std::min(dx + runs->starts[i] + runs->lengths[i], right);
                if (from < to) memcpy(out + from * 3, in + (from - dx) * 3, (to - from) * 3);
            }
        }
    }
    }
    UnlockPixels(sheet.surface);
    UnlockPixels(target);
}
