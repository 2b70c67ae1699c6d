// The page's pads: the page script reads the browser's gamepads (and its touch sticks) every
// animation frame and hands each slot's state in here, before the game's next frame.
#include <emscripten.h>

#include "devices/gamepad.h"

extern "C" {

// One slot's state in the browser's "standard" arrangement; connected 0 lets go of the slot.
EMSCRIPTEN_KEEPALIVE void QuorbPad(int slot, int connected, float lx, float ly, float rx, float ry, float lt,
                                   float rt, unsigned buttons) {
    if (!connected) {
        ClearPadReading(slot);
        return;
    }
    PadReading reading = {{lx, ly, rx, ry}, lt, rt, buttons};
    SetPadReading(slot, reading);
}
}
