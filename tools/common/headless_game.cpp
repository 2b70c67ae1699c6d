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
    // Let go of SDL before the libraries are unloaded at exit: on sdl12-compat, a thread of
    // SDL 2's would otherwise now and then call into the unloaded compatibility layer, and the
    // tool would crash after its work was done.
    atexit(SDL_Quit);
    ScreenSurface = SDL_SetVideoMode(640, 480, 32, 0);
    if (!ScreenSurface) return false;
    LoadMedia();
    InitOverlayKit();
    return true;
}
