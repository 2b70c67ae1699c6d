#include "shell/input.h"

#include <cstring>

#include "shell/device_hooks.h"
#include "shell/display_hooks.h"
#include "shell/keyboard.h"

int KeyState[500];
int MouseButtonState[10];
int MouseX, MouseY;

static const int KeyCount = sizeof(KeyState) / sizeof(KeyState[0]);
static const int MouseButtonCount = sizeof(MouseButtonState) / sizeof(MouseButtonState[0]);

static void AgePressed(int* states, int count) {
    for (int i = 0; i < count; i++) {
        if (states[i] == Pressed) states[i] = Held;
    }
}

// A key event can carry a symbol beyond SDLKey's own values (sdl12-compat passes on what SDL 2
// gives it); loading such a value as an SDLKey is undefined, so the field is read as a number.
static Uint32 KeySymbol(const SDL_keysym& keysym) {
    static_assert(sizeof(keysym.sym) == sizeof(Uint32), "SDLKey is a 32-bit field");
    Uint32 sym;
    memcpy(&sym, &keysym.sym, sizeof sym);
    return sym;
}

// Applies every queued event of one type to the array; indices outside it are ignored.
static void TakeKeyEvents(Uint32 mask, int phase) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) {
        int key = GameKeyForEvent(KeySymbol(event.key.keysym), event.key.keysym.scancode);
        if (key >= 0 && key < KeyCount) KeyState[key] = phase;
    }
}

static void TakeButtonEvents(Uint32 mask, int phase) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) {
        int button = event.button.button;
        if (button < MouseButtonCount) MouseButtonState[button] = phase;
    }
}

void SampleInput() {
    AgePressed(KeyState, KeyCount);
    TakeKeyEvents(SDL_KEYDOWNMASK, Pressed);
    TakeKeyEvents(SDL_KEYUPMASK, Up);
    AgePressed(MouseButtonState, MouseButtonCount);
    TakeButtonEvents(SDL_MOUSEBUTTONDOWNMASK, Pressed);
    TakeButtonEvents(SDL_MOUSEBUTTONUPMASK, Up);
    if (DisplayHooks.readPointer) {
        DisplayHooks.readPointer(&MouseX, &MouseY);
    } else {
        SDL_GetMouseState(&MouseX, &MouseY);
    }
    if (DeviceHooks.read) DeviceHooks.read();
}
