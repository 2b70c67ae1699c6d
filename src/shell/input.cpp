#include "shell/input.h"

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

// Applies every queued event of one type to the array; indices outside it are ignored.
static void TakeKeyEvents(Uint32 mask, int phase) {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) > 0) {
        int sym = event.key.keysym.sym;
        if (sym >= 0 && sym < KeyCount) KeyState[sym] = phase;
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
    SDL_GetMouseState(&MouseX, &MouseY);
}
