#include "headless_game.h"

#include <cstdlib>

#include <SDL.h>

#include "overlay/kit.h"
#include "shell/frame_loop.h"
#include "shell/media.h"

bool StartHeadlessGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) return false;
    ScreenSurface = SDL_SetVideoMode(640, 480, 32, 0);
    if (!ScreenSurface) return false;
    LoadMedia();
    InitOverlayKit();
    return true;
}
