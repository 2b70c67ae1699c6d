// What the page's touch controls ask of the game: whether the sticks are wanted now. They are
// in a running game; in the menus and the pause overlay a tap is a click instead.
#include <emscripten.h>

#include "devices/gamepad.h"

extern "C" {

// 1 while a game runs with the pause overlay closed (and not opening).
EMSCRIPTEN_KEEPALIVE int QuorbSticksWanted() {
    return TwinStickMode() ? 1 : 0;
}
}
