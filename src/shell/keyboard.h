// Which key of the game a keyboard event stands for: the player's bindings, the keys at the
// W, A, S, D places of the player's own keyboard, and the key's own symbol for everything else.
#pragma once
#include <SDL.h>

#include "shell/settings.h"

// What a key event's scancode tells about where the key lies.
enum KeyPlaces { PlacesUnknown, PlacesXKeycodes, PlacesPcSet1 };

extern const int ActionGameKeys[KeyActionCount];  // the KeyState entry each action sets (w, a, s, d, Escape, m)
extern int KeyboardPlaces;                         // KeyPlaces of the video driver in use
extern int KeyBindings[KeyActionCount];            // SDL key symbol bound to each action; 0: its own key

// Learns from the video driver's name what its scancodes mean ("x11" and the page's "web": X
// key codes; Windows' "windib" and "directx": PC scan codes; anything else: nothing).
void ChooseKeyPlaces(const char* videoDriverName);
// Binds the actions the settings give a key; the others keep their own keys.
void BindKeys(const Settings& settings);
// The KeyState entry a key event sets; -1 when it sets none.
int GameKeyForEvent(Uint32 sym, Uint8 scancode);
