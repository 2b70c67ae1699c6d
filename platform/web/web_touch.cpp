// What the page's touch controls ask of the game: whether the sticks are wanted now. They are
// in a running game; in the menus and the pause overlay a tap is a click instead.
#include <emscripten.h>

#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "world/new_game.h"

extern "C" {

// 1 while a game runs with the pause overlay closed (and not opening).
EMSCRIPTEN_KEEPALIVE int QuorbSticksWanted() {
    return ScreenState == Playing && OverlayOpenness == 0 && !OverlayRequested && PlayerActor ? 1 : 0;
}
}
