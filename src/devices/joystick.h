// SDL 1.2's joysticks turned into pad readings: each device's axes, buttons and hats are read
// from the event queue and arranged by a layout chosen by the name the device reports.
#pragma once
#include <string>

#include "devices/gamepad.h"

// Where one standard input of a pad comes from on a device.
struct PadSource {
    char kind;         // 0 none, 'a' an axis, 'b' a button, 'h' a hat
    signed char index; // the axis, button or hat number
    signed char mode;  // axis: 0 whole travel, 1 its positive half, -1 its negative half (a stick:
                       // reversed); hat: the SDL_HAT_ direction bit
};

// A device's arrangement: the four stick axes and the sixteen standard buttons (the two
// trigger buttons give the triggers' travel when they come from an axis).
struct PadLayout {
    PadSource sticks[4];
    PadSource buttons[PadButtonCount];
};

const int JoystickMaxAxes = 16, JoystickMaxButtons = 32, JoystickMaxHats = 4;

// The layout for a device of this name (the table's match, or the common one), before
// QUORB_PAD_LAYOUT is applied.
PadLayout PadLayoutForName(const char* name);
// Applies "role=source,..." entries (or a layout's name) over a layout; entries that cannot be
// read are skipped and listed in ignored, separated by spaces. False when any was skipped.
bool ParsePadLayout(const char* text, PadLayout* layout, std::string* ignored);
// Drops the sources a device of these counts cannot have; lists them like ParsePadLayout.
bool FitPadLayout(PadLayout* layout, int axes, int buttons, int hats, std::string* ignored);

// Opens every joystick SDL sees (after SDL_Init) and picks each one's layout; problems are
// said once on stderr.
void OpenJoysticks();
// Takes this frame's joystick events from the queue and hands each device's reading to its
// pad slot; devices that were never opened (events pushed by tests) use the common layout.
void TakeJoystickEvents();
// Gives a device a layout of its own (the device's slot starts afresh).
void UseJoystickLayout(int device, const PadLayout& layout);
// Closes nothing, forgets every device's state and layout.
void ResetJoysticks();
// Hands the shell the joysticks and pads: opened at start-up, read at the end of every sample.
void InstallDevices();
