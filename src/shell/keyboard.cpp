#include "shell/keyboard.h"

#include <cstring>

const int ActionGameKeys[KeyActionCount] = {SDLK_w, SDLK_a, SDLK_s, SDLK_d, SDLK_ESCAPE, SDLK_m};
int KeyboardPlaces = PlacesUnknown;
int KeyBindings[KeyActionCount];

enum { WalkActionCount = ActionRight + 1, GameKeyCount = 500 };

// The scancodes of the keys at W, A, S, D on a US keyboard, by KeyPlaces.
static const int WalkKeyPlaces[3][WalkActionCount] = {
    {0, 0, 0, 0},
    {25, 38, 39, 40},
    {0x11, 0x1E, 0x1F, 0x20},
};

void ChooseKeyPlaces(const char* videoDriverName) {
    static const struct {
        const char* name;
        int places;
    } Drivers[] = {{"x11", PlacesXKeycodes}, {"web", PlacesXKeycodes}, {"windib", PlacesPcSet1}, {"directx", PlacesPcSet1}};
    KeyboardPlaces = PlacesUnknown;
    for (const auto& driver : Drivers) {
        if (videoDriverName && strcmp(videoDriverName, driver.name) == 0) KeyboardPlaces = driver.places;
    }
}

void BindKeys(const Settings& settings) {
    for (int action = 0; action < KeyActionCount; action++) KeyBindings[action] = settings.keys[action];
}

// An action's own key given up for a binding: the key that is bound in its place walks instead.
static bool GivenUp(int action) {
    return KeyBindings[action] != 0;
}

// A walking key by its place on the keyboard, -1 when the key is at none of the four places.
static int WalkKeyAtPlace(Uint8 scancode) {
    for (int action = 0; action < WalkActionCount; action++) {
        if (scancode == WalkKeyPlaces[KeyboardPlaces][action] && !GivenUp(action)) return ActionGameKeys[action];
    }
    return -1;
}

static bool IsWalkLetter(Uint32 sym) {
    for (int action = 0; action < WalkActionCount; action++) {
        if (sym == (Uint32)ActionGameKeys[action]) return true;
    }
    return false;
}

int GameKeyForEvent(Uint32 sym, Uint8 scancode) {
    for (int action = 0; action < KeyActionCount; action++) {
        if (KeyBindings[action] != 0 && sym == (Uint32)KeyBindings[action]) return ActionGameKeys[action];
    }
    for (int action = 0; action < KeyActionCount; action++) {
        if (GivenUp(action) && sym == (Uint32)ActionGameKeys[action]) return -1;
    }
    // Where the platform tells the key's place, the letters w, a, s, d elsewhere on the player's
    // keyboard (AZERTY's a and w) do not walk: the keys at their US places do.
    if (KeyboardPlaces != PlacesUnknown && scancode != 0) {
        int walk = WalkKeyAtPlace(scancode);
        if (walk >= 0) return walk;
        if (IsWalkLetter(sym)) return -1;
    }
    return sym < (Uint32)GameKeyCount ? (int)sym : -1;
}
