#include "shell/media.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/game_fonts.h"
#include "frontend/run_timer.h"
#include "render/rotation_sheets.h"
#include "shell/frame_loop.h"
#include "shell/pixels.h"
#include "shell/preferences.h"
#include "shell/sound_hooks.h"
#include "world/tile_map.h"

SDL_Surface* ScreenBorderSurface = nullptr;
SDL_Surface* GroundTilesSurface = nullptr;
SDL_Surface* ViewCanvas = nullptr;
SDL_Surface* GroundCanvas = nullptr;

SDL_Surface* MenuBackgroundSurface = nullptr;
SDL_Surface* MenuTitleSurface = nullptr;
SDL_Surface* MenuButtonSurfaces[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
SDL_Surface* BackButtonSurface = nullptr;
SDL_Surface* ToggleOnSurface = nullptr;
SDL_Surface* ToggleOffSurface = nullptr;
Mix_Music* BackgroundMusic = nullptr;

static void LoadMenuPictures() {
    MenuBackgroundSurface = LoadKeyedPicture("Media/Game/menubg.png");
    MenuTitleSurface = LoadAlphaPicture("Media/Game/menutitle.png");
    for (int i = 0; i < 5; i++) {
        char path[64];
        snprintf(path, sizeof path, "Media/Game/menubutton%d.png", i + 1);
        MenuButtonSurfaces[i] = LoadKeyedPicture(path);
    }
    BackButtonSurface = LoadKeyedPicture("Media/Game/menubuttonback.png");
    ToggleOnSurface = LoadKeyedPicture("Media/Game/menubuttonon.png");
    ToggleOffSurface = LoadKeyedPicture("Media/Game/menubuttonoff.png");
}

// The renderer cannot draw a single frame without its work surfaces, so their absence ends
// the program at once rather than later in a crash.
static SDL_Surface* CreateWorkSurface(int w, int h, const char* name) {
    SDL_Surface* surface = nullptr;
    if (ScreenSurface) {
        SDL_PixelFormat* f = ScreenSurface->format;
        surface = SDL_CreateRGBSurface(ScreenSurface->flags, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                       f->Amask);
    }
    if (!surface) {
        fprintf(stderr, "quorb: cannot create the %dx%d %s: %s\n", w, h, name, SDL_GetError());
        exit(1);
    }
    return surface;
}

// Without an audio device or the track the game simply stays silent. The rate, format and
// channels are SDL's own, as the music has always played; only the chunk is smaller than SDL's
// 1024 frames (46 ms at 22050 Hz): 256 frames, 11.6 ms, so a sound starts within the frame
// of its event.
enum { AudioChunkFrames = 256 };

static void StartMusic() {
    Mix_OpenAudio(0, 0, 0, AudioChunkFrames);
    BackgroundMusic = Mix_LoadMUS("Media/Game/music/Nimbrel.ogg");
    Mix_VolumeMusic(MusicMixVolume());
    Mix_PlayMusic(BackgroundMusic, -1);
}

void LoadMedia() {
    LoadBestTime();
    LoadGameFonts();
    ScreenBorderSurface = LoadAlphaPicture("Media/Game/overlays/screenborder.png");
    GroundTilesSurface = LoadKeyedPicture("Media/Game/tiles/groundtiles.png");
    EncodeKeyedRuns(GroundTilesSurface);
    FillTileAtlasRects();
    LoadPersonSheets();
    LoadMenuPictures();
    ViewCanvas = CreateWorkSurface(640, 480, "view canvas");
    GroundCanvas = CreateWorkSurface(900, 900, "ground canvas");
    StartMusic();
    if (SoundHooks.open) SoundHooks.open();
}
