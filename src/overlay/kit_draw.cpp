#include "overlay/kit_draw.h"

#include <cstring>

#include "shell/frame_loop.h"
#include "shell/pixels.h"

SDL_Surface* KitFont = nullptr;
SDL_Surface* BlurredBackdrop = nullptr;

static const int GlyphWidth = 15;
static const int GlyphHeight = 21;
static const int GlyphAdvance = 11;

static const int BlurWidth = 640;
static const int BlurHeight = 480;
static const int Brightening = 50;

// A blur work buffer: rows of four-byte pixels, red, green and blue in some order and one byte
// more. Rows keep the vertical neighbours a fixed stride apart and the four-byte pixels let
// one byte loop average all channels at once; the extra byte is averaged too and never shown.
typedef Uint8 BlurBuffer[BlurHeight][BlurWidth * 4];
static BlurBuffer BlurA, BlurB;

int KitGlyphIndex(char c) {
    unsigned char code = (unsigned char)c;
    return code >= 32 && code <= 126 ? code - 32 : 0;
}

void BlitKitBox(SDL_Surface* picture, int sx, int sy, int w, int h, int x, int y) {
    if (!picture) return;
    SDL_Rect from = {(Sint16)sx, (Sint16)sy, (Uint16)w, (Uint16)h};
    SDL_Rect to = {(Sint16)x, (Sint16)y, 0, 0};
    SDL_UpperBlit(picture, &from, ScreenSurface, &to);
}

void DrawKitText(int x, int y, const char* text, TextAlign align) {
    int n = (int)strlen(text);
    int pen = x;
    if (align == AlignCentre) pen = x - GlyphAdvance * n / 2;
    if (align == AlignRight) pen = x - GlyphAdvance * n;
    for (int i = 0; i < n; i++, pen += GlyphAdvance) {
        BlitKitBox(KitFont, GlyphWidth * KitGlyphIndex(text[i]), 0, GlyphWidth, GlyphHeight, pen, y);
    }
}

// True for 32-bit pixels whose red, green and blue are whole bytes.
static bool HasByteChannels(const SDL_PixelFormat* f) {
    const Uint32 masks[3] = {f->Rmask, f->Gmask, f->Bmask};
    const Uint8 shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
    for (int c = 0; c < 3; c++) {
        if (shifts[c] % 8 != 0 || masks[c] != 0xffu << shifts[c]) return false;
    }
    return f->BytesPerPixel == 4 && !f->palette;
}

// Whether the blur can work on the screen's own bytes: the passes treat every byte alike, so
// any order of whole-byte channels blurs the same, as long as the backdrop shares it.
static bool CanCopyPixels(const SDL_PixelFormat* screen, const SDL_PixelFormat* backdrop) {
    return HasByteChannels(screen) && HasByteChannels(backdrop) && screen->Rmask == backdrop->Rmask &&
           screen->Gmask == backdrop->Gmask && screen->Bmask == backdrop->Bmask;
}

// Without a palette SDL works out each channel from its own bits, and builds a pixel from the
// three channels' bits side by side: tables filled by SDL itself, one entry per channel value,
// then give its answers without a call per pixel.
struct ChannelTables {
    Uint8 value[3][256];   // channel bits, shifted down, to the channel's 8-bit value
    Uint32 bits[3][256];   // a channel's 8-bit value to its bits in a pixel, alpha mask included
};

// Whether the tables serve the format: no palette, and no channel wider than a byte.
static bool FitsChannelTables(const SDL_PixelFormat* f) {
    return !f->palette && f->Rmask >> f->Rshift < 256 && f->Gmask >> f->Gshift < 256 && f->Bmask >> f->Bshift < 256;
}

static void FillChannelTables(SDL_PixelFormat* f, ChannelTables& t) {
    const Uint32 masks[3] = {f->Rmask, f->Gmask, f->Bmask};
    const Uint8 shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
    for (int c = 0; c < 3; c++) {
        for (Uint32 v = 0; v < 256 && v <= masks[c] >> shifts[c]; v++) {
            Uint8 rgb[3];
            SDL_GetRGB(v << shifts[c], f, &rgb[0], &rgb[1], &rgb[2]);
            t.value[c][v] = rgb[c];
        }
        for (int v = 0; v < 256; v++) {
            t.bits[c][v] = SDL_MapRGB(f, c == 0 ? v : 0, c == 1 ? v : 0, c == 2 ? v : 0);
        }
    }
}

// Fills BlurA with the screen's raw pixels, or else with red, green, blue and a zero byte each.
static void CaptureScreen(SDL_Surface* screen, bool copyPixels) {
    SDL_PixelFormat* f = screen->format;
    static ChannelTables tables;
    bool tabled = !copyPixels && FitsChannelTables(f);
    if (tabled) FillChannelTables(f, tables);
    for (int y = 0; y < BlurHeight; y++) {
        Uint8* out = BlurA[y];
        if (copyPixels) {
            memcpy(out, (const Uint8*)screen->pixels + y * screen->pitch, BlurWidth * 4);
            continue;
        }
        for (int x = 0; x < BlurWidth; x++, out += 4) {
            Uint32 pixel = GetPixel(screen, x, y);
            if (!tabled) {
                SDL_GetRGB(pixel, f, &out[0], &out[1], &out[2]);
            } else {
                out[0] = tables.value[0][(pixel & f->Rmask) >> f->Rshift];
                out[1] = tables.value[1][(pixel & f->Gmask) >> f->Gshift];
                out[2] = tables.value[2][(pixel & f->Bmask) >> f->Bshift];
            }
            out[3] = 0;
        }
    }
}

// One averaging pass over the pixels at least `reach` from every edge: each channel becomes
// the floor of (its four neighbours `reach` away + bias) / 4. Pixels outside keep `to`'s values.
static void BlurPass(const BlurBuffer& from, BlurBuffer& to, int reach, int bias) {
    const int side = reach * 4;
    for (int y = reach; y < BlurHeight - reach; y++) {
        const Uint8* __restrict up = from[y - reach];
        const Uint8* __restrict row = from[y];
        const Uint8* __restrict down = from[y + reach];
        Uint8* __restrict out = to[y];
        for (int i = side; i < BlurWidth * 4 - side; i++) {
            out[i] = (Uint8)((down[i] + row[i + side] + up[i] + row[i - side] + bias) >> 2);
        }
    }
}

static void Brighten(BlurBuffer& buffer) {
    Uint8* v = buffer[0];
    for (size_t i = 0; i < sizeof(BlurBuffer); i++) {
        v[i] = v[i] > 255 - Brightening ? 255 : v[i] + Brightening;
    }
}

// Writes BlurA, laid out as CaptureScreen left it, into the backdrop.
static void WriteBackdrop(SDL_Surface* backdrop, bool copyPixels) {
    SDL_PixelFormat* f = backdrop->format;
    const Uint32 channels = f->Rmask | f->Gmask | f->Bmask;
    static ChannelTables tables;
    bool tabled = !copyPixels && FitsChannelTables(f);
    if (tabled) FillChannelTables(f, tables);
    for (int y = 0; y < BlurHeight; y++) {
        const Uint8* in = BlurA[y];
        if (copyPixels) {
            // The byte beside the channels was blurred too; it becomes what SDL_MapRGB puts there.
            Uint32* row = (Uint32*)((Uint8*)backdrop->pixels + y * backdrop->pitch);
            memcpy(row, in, BlurWidth * 4);
            for (int x = 0; x < BlurWidth; x++) row[x] = (row[x] & channels) | f->Amask;
            continue;
        }
        for (int x = 0; x < BlurWidth; x++, in += 4) {
            Uint32 pixel = !tabled ? SDL_MapRGB(f, in[0], in[1], in[2])
                                   : tables.bits[0][in[0]] | tables.bits[1][in[1]] | tables.bits[2][in[2]];
            PutPixel(backdrop, x, y, pixel);
        }
    }
}

void MakeBlurredBackdrop() {
    SDL_Surface* screen = ScreenSurface;
    SDL_Surface* backdrop = BlurredBackdrop;
    if (!screen || !backdrop || screen->w < BlurWidth || screen->h < BlurHeight ||
        backdrop->w < BlurWidth || backdrop->h < BlurHeight) {
        return;
    }
    bool copyPixels = CanCopyPixels(screen->format, backdrop->format);
    LockPixels(screen);
    CaptureScreen(screen, copyPixels);
    UnlockPixels(screen);
    memcpy(BlurB, BlurA, sizeof(BlurA));
    BlurPass(BlurA, BlurB, 3, 0);
    BlurPass(BlurB, BlurA, 3, 1);
    for (int i = 0; i < 3; i++) {
        BlurPass(BlurA, BlurB, 1, 0);
        BlurPass(BlurB, BlurA, 1, 0);
    }
    Brighten(BlurA);
    LockPixels(backdrop);
    WriteBackdrop(backdrop, copyPixels);
    UnlockPixels(backdrop);
}
