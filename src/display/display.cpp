#include "display/display.h"

#include <cstdio>
#include <cstring>

#include "shell/display_hooks.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/preferences.h"

PictureLayout Display = {PictureWidth, PictureHeight, 0, 0, PictureWidth, PictureHeight};
bool DisplayFullscreen = false;
SDL_Surface* VideoSurface = nullptr;
int DesktopWidth, DesktopHeight;

// Video surfaces wider or taller than this are not made: the tables below are fixed.
enum { MaxSurfaceSide = 16384 };

static int ColumnSource[MaxSurfaceSide];  // picture column shown in each window column
static int RowSource[MaxSurfaceSide];     // picture row shown in each window row
static PictureLayout Prepared;
static SDL_Surface* OffscreenPicture;     // what the game draws into when it is enlarged
static int VideoBits;                     // the depth every later mode is asked for

static int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

int LargestWholeScale(int areaW, int areaH) {
    int across = areaW / PictureWidth;
    int down = areaH / PictureHeight;
    return Clamp(across < down ? across : down, 1, MaxWholeScale);
}

PictureLayout ScaledWindowLayout(int scale) {
    int w = PictureWidth * scale, h = PictureHeight * scale;
    return PictureLayout{w, h, 0, 0, w, h};
}

// A surface never smaller than the picture nor larger than the tables.
static void SurfaceSize(int areaW, int areaH, int minW, int minH, int* w, int* h) {
    *w = Clamp(areaW, minW, MaxSurfaceSide);
    *h = Clamp(areaH, minH, MaxSurfaceSide);
}

PictureLayout FitLayout(int areaW, int areaH) {
    PictureLayout layout;
    SurfaceSize(areaW, areaH, PictureWidth, PictureHeight, &layout.windowW, &layout.windowH);
    if (layout.windowW * 3 <= layout.windowH * 4) {
        layout.w = layout.windowW;
        layout.h = layout.windowW * 3 / 4;
    } else {
        layout.h = layout.windowH;
        layout.w = layout.windowH * 4 / 3;
    }
    layout.x = (layout.windowW - layout.w) / 2;
    layout.y = (layout.windowH - layout.h) / 2;
    return layout;
}

PictureLayout CentredLayout(int areaW, int areaH, int scale) {
    PictureLayout layout;
    layout.w = PictureWidth * scale;
    layout.h = PictureHeight * scale;
    SurfaceSize(areaW, areaH, layout.w, layout.h, &layout.windowW, &layout.windowH);
    layout.x = (layout.windowW - layout.w) / 2;
    layout.y = (layout.windowH - layout.h) / 2;
    return layout;
}

PictureLayout ChooseWindowLayout(const LaunchOptions& options, int screenW, int screenH) {
    if (!options.scaleAuto) return ScaledWindowLayout(options.scale > 0 ? options.scale : 1);
    int areaW = screenW - WindowFrameAllowanceW;
    int areaH = screenH - WindowFrameAllowanceH;
    if (!options.fit) return ScaledWindowLayout(LargestWholeScale(areaW, areaH));
    // A fitted window is the picture itself, with nothing round it.
    PictureLayout layout = FitLayout(areaW, areaH);
    return PictureLayout{layout.w, layout.h, 0, 0, layout.w, layout.h};
}

PictureLayout ChooseFullscreenLayout(const LaunchOptions& options, int screenW, int screenH) {
    if (options.fit) return FitLayout(screenW, screenH);
    return CentredLayout(screenW, screenH, LargestWholeScale(screenW, screenH));
}

void WindowToPicture(const PictureLayout& layout, int windowX, int windowY, int* x, int* y) {
    int across = Clamp(windowX - layout.x, 0, layout.w - 1);
    int down = Clamp(windowY - layout.y, 0, layout.h - 1);
    *x = across * PictureWidth / layout.w;
    *y = down * PictureHeight / layout.h;
}

// The first window offset whose source is at least `at`: ceil(at * size / picture side).
static int FirstOffsetShowing(int at, int size, int side) {
    return (at * size + side - 1) / side;
}

void PictureToWindow(const PictureLayout& layout, int x, int y, int* windowX, int* windowY) {
    int left = FirstOffsetShowing(x, layout.w, PictureWidth);
    int right = FirstOffsetShowing(x + 1, layout.w, PictureWidth) - 1;
    int top = FirstOffsetShowing(y, layout.h, PictureHeight);
    int bottom = FirstOffsetShowing(y + 1, layout.h, PictureHeight) - 1;
    *windowX = layout.x + (left + right) / 2;
    *windowY = layout.y + (top + bottom) / 2;
}

// Nearest pixel: window offset i shows picture pixel floor(i * side / size), which spreads the
// wider and narrower pixels of a fitted picture evenly and gives whole NxN blocks at scale N.
void PrepareEnlargement(const PictureLayout& layout) {
    Prepared = layout;
    for (int i = 0; i < layout.w; i++) ColumnSource[i] = i * PictureWidth / layout.w;
    for (int i = 0; i < layout.h; i++) RowSource[i] = i * PictureHeight / layout.h;
}

struct Pixel24 {
    Uint8 bytes[3];
};

// A window row repeating the row above is copied whole; any other row is gathered by columns.
template <typename Pixel>
static void EnlargeRows(SDL_Surface* picture, SDL_Surface* target) {
    const PictureLayout& layout = Prepared;
    const int w = layout.w;
    const int* columns = ColumnSource;
    Uint8* first = (Uint8*)target->pixels + layout.y * target->pitch + layout.x * (int)sizeof(Pixel);
    const Pixel* previous = nullptr;
    int previousRow = -1;
    for (int i = 0; i < layout.h; i++) {
        Pixel* out = (Pixel*)(first + i * target->pitch);
        int row = RowSource[i];
        if (row == previousRow) {
            memcpy(out, previous, w * sizeof(Pixel));
            continue;
        }
        const Pixel* in = (const Pixel*)((const Uint8*)picture->pixels + row * picture->pitch);
        for (int j = 0; j < w; j++) out[j] = in[columns[j]];
        previous = out;
        previousRow = row;
    }
}

// A whole scale without tables: every picture pixel written `scale` times along the row.
template <int Scale>
static void EnlargeWholeRows(SDL_Surface* picture, SDL_Surface* target) {
    const PictureLayout& layout = Prepared;
    Uint8* first = (Uint8*)target->pixels + layout.y * target->pitch + layout.x * 4;
    for (int row = 0; row < PictureHeight; row++) {
        const Uint32* in = (const Uint32*)((const Uint8*)picture->pixels + row * picture->pitch);
        Uint32* out = (Uint32*)(first + row * Scale * target->pitch);
        for (int j = 0; j < PictureWidth; j++) {
            Uint32 pixel = in[j];
            for (int k = 0; k < Scale; k++) out[j * Scale + k] = pixel;
        }
        for (int k = 1; k < Scale; k++) {
            memcpy(first + (row * Scale + k) * target->pitch, out, PictureWidth * Scale * 4);
        }
    }
}

static void FillBorders(SDL_Surface* target) {
    const PictureLayout& l = Prepared;
    SDL_Rect strips[4] = {
        {0, 0, (Uint16)target->w, (Uint16)l.y},
        {0, (Sint16)(l.y + l.h), (Uint16)target->w, (Uint16)(target->h - l.y - l.h)},
        {0, (Sint16)l.y, (Uint16)l.x, (Uint16)l.h},
        {(Sint16)(l.x + l.w), (Sint16)l.y, (Uint16)(target->w - l.x - l.w), (Uint16)l.h},
    };
    for (SDL_Rect& strip : strips) {
        if (strip.w > 0 && strip.h > 0) SDL_FillRect(target, &strip, 0);
    }
}

void EnlargePicture(SDL_Surface* picture, SDL_Surface* target) {
    const PictureLayout& l = Prepared;
    if (!picture || !target || target->w < l.x + l.w || target->h < l.y + l.h) return;
    if (picture->format->BytesPerPixel != target->format->BytesPerPixel) return;
    FillBorders(target);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) < 0) return;
    bool whole = l.w % PictureWidth == 0 && l.h == l.w / PictureWidth * PictureHeight;
    int scale = l.w / PictureWidth;
    switch (picture->format->BytesPerPixel) {
    case 4:
        if (whole && scale == 2) EnlargeWholeRows<2>(picture, target);
        else if (whole && scale == 3) EnlargeWholeRows<3>(picture, target);
        else if (whole && scale == 4) EnlargeWholeRows<4>(picture, target);
        else EnlargeRows<Uint32>(picture, target);
        break;
    case 3: EnlargeRows<Pixel24>(picture, target); break;
    case 2: EnlargeRows<Uint16>(picture, target); break;
    default: EnlargeRows<Uint8>(picture, target); break;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

// Sets a video mode for a layout; false when SDL refuses it, the layout on record unchanged
// (the old video surface may be gone: the caller sets another mode).
static bool SetMode(const PictureLayout& layout, bool fullscreen) {
    Uint32 flags = SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0);
    // SDL's check wants a real depth; 0 (the display's own) is what the first mode asks for.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int bits = VideoBits ? VideoBits : info && info->vfmt ? info->vfmt->BitsPerPixel : 32;
    if (fullscreen && !SDL_VideoModeOK(layout.windowW, layout.windowH, bits, flags)) return false;
    SDL_Surface* surface = SDL_SetVideoMode(layout.windowW, layout.windowH, VideoBits, flags);
    if (!surface) return false;
    VideoSurface = surface;
    Display = layout;
    DisplayFullscreen = fullscreen;
    if (!VideoBits) VideoBits = surface->format->BitsPerPixel;
    PrepareEnlargement(layout);
    SDL_FillRect(surface, nullptr, 0);
    return true;
}

// The game's drawing surface when the picture is enlarged: 640x480 in the video surface's
// format, so that pictures converted to the display format blit into it unchanged.
static SDL_Surface* MakeOffscreenPicture(SDL_Surface* video) {
    SDL_PixelFormat* f = video->format;
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, PictureWidth, PictureHeight,
                                                f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (picture && f->palette) SDL_SetColors(picture, f->palette->colors, 0, f->palette->ncolors);
    return picture;
}

// From here on the game draws off-screen: the video surface is replaced at every mode change.
static bool UseOffscreenPicture() {
    if (OffscreenPicture && ScreenSurface == OffscreenPicture) return true;
    SDL_Surface* video = VideoSurface ? VideoSurface : ScreenSurface;
    if (!video) return false;
    if (!OffscreenPicture) OffscreenPicture = MakeOffscreenPicture(video);
    if (!OffscreenPicture) return false;
    if (ScreenSurface && ScreenSurface != OffscreenPicture) SDL_BlitSurface(ScreenSurface, nullptr, OffscreenPicture, nullptr);
    VideoSurface = video;
    ScreenSurface = OffscreenPicture;
    return true;
}

static bool IsPlainWindow(const PictureLayout& layout) {
    return layout.windowW == PictureWidth && layout.windowH == PictureHeight;
}

static void RememberDesktop() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    DesktopWidth = info ? info->current_w : 0;
    DesktopHeight = info ? info->current_h : 0;
}

// The window of old: the game draws straight into the video surface and it is flipped.
static bool OpenPlainDisplay(int bitsPerPixel) {
    OpenPlainWindow(bitsPerPixel);
    VideoSurface = ScreenSurface;
    Display = ScaledWindowLayout(1);
    DisplayFullscreen = false;
    return ScreenSurface != nullptr;
}

bool OpenDisplay(int bitsPerPixel) {
    RememberDesktop();
    if (OffscreenPicture) SDL_FreeSurface(OffscreenPicture);
    OffscreenPicture = nullptr;
    VideoBits = bitsPerPixel;
    PictureLayout window = ChooseWindowLayout(Launch, DesktopWidth, DesktopHeight);
    if (!Launch.fullscreen && IsPlainWindow(window)) return OpenPlainDisplay(bitsPerPixel);
    bool opened = Launch.fullscreen && SetMode(ChooseFullscreenLayout(Launch, DesktopWidth, DesktopHeight), true);
    if (Launch.fullscreen && !opened) fprintf(stderr, "quorb: full screen refused (%s); opening a window\n", SDL_GetError());
    if (!opened && !SetMode(window, false)) {
        fprintf(stderr, "quorb: no %dx%d window (%s); opening 640x480\n", window.windowW, window.windowH, SDL_GetError());
        return OpenPlainDisplay(bitsPerPixel);
    }
    ScreenSurface = nullptr;
    return UseOffscreenPicture();
}

void ToggleFullscreen() {
    if (!UseOffscreenPicture()) return;
    PictureLayout window = ChooseWindowLayout(Launch, DesktopWidth, DesktopHeight);
    PictureLayout full = ChooseFullscreenLayout(Launch, DesktopWidth, DesktopHeight);
    if (DisplayFullscreen) {
        if (!SetMode(window, false)) SetMode(full, true);
        return;
    }
    if (SetMode(full, true)) return;
    fprintf(stderr, "quorb: full screen refused (%s); staying in the window\n", SDL_GetError());
    // A failed mode change may have taken the window with it.
    SetMode(window, false);
}

// In the page the browser owns F11 and the page has its own full-screen button.
static bool ToggleAsked() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    bool alt = KeyState[SDLK_LALT] != Up || KeyState[SDLK_RALT] != Up || (SDL_GetModState() & KMOD_ALT);
    bool enter = KeyState[SDLK_RETURN] == Pressed || KeyState[SDLK_KP_ENTER] == Pressed;
    return KeyState[SDLK_F11] == Pressed || (alt && enter);
#endif
}

void PresentFrame() {
    if (ToggleAsked()) {
        ToggleFullscreen();
        KeepWindowChoice(DisplayFullscreen);
    }
    ShowFrame();
}

void ShowFrame() {
    if (!VideoSurface || ScreenSurface == VideoSurface) {
        SDL_Flip(ScreenSurface);
        return;
    }
    EnlargePicture(ScreenSurface, VideoSurface);
    SDL_Flip(VideoSurface);
}

void ReadPicturePointer(int* x, int* y) {
    int windowX, windowY;
    SDL_GetMouseState(&windowX, &windowY);
    bool identity = Display.x == 0 && Display.y == 0 && Display.w == PictureWidth && Display.h == PictureHeight;
    if (identity) {
        *x = windowX;
        *y = windowY;
        return;
    }
    WindowToPicture(Display, windowX, windowY, x, y);
}

void InstallDisplay() {
    DisplayHooks.open = OpenDisplay;
    DisplayHooks.present = PresentFrame;
    DisplayHooks.show = ShowFrame;
    DisplayHooks.readPointer = ReadPicturePointer;
}
