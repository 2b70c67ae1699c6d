// Gamepads turned into the keys, mouse buttons and pointer position the game already reads.
// Every device (SDL's joysticks, the page's pads, the page's touch sticks) hands in one
// reading per slot; ApplyPads folds all connected slots into the input arrays once a frame.
#pragma once

// One pad's state in the browser's "standard" arrangement.
struct PadReading {
    float axes[4];                   // left x, left y, right x, right y; -1..1, -1 is left/up
    float leftTrigger, rightTrigger; // 0 released .. 1 fully pulled
    unsigned buttons;                // bit i: standard button i is down (see PadButton)
};

// Bit numbers of PadReading::buttons.
enum PadButton {
    PadA = 0, PadB = 1, PadX = 2, PadY = 3,
    PadLeftShoulder = 4, PadRightShoulder = 5, PadLeftTriggerButton = 6, PadRightTriggerButton = 7,
    PadBack = 8, PadStart = 9, PadLeftStickClick = 10, PadRightStickClick = 11,
    PadUp = 12, PadDown = 13, PadLeft = 14, PadRight = 15,
    PadButtonCount = 16
};

const int PadSlotCount = 8;  // 0-3 the page's pads (or SDL's joysticks), 4 the page's touch sticks

const float PadDeadZone = 0.25f;      // a stick pushed less than this far counts as centred
const float PadDeadZoneExit = 0.20f;  // once out, a stick counts as centred only below this
const float PadAimNear = 60.0f;       // pointer distance from the player just past the dead zone
const float PadAimFar = 220.0f;       // pointer distance from the player at full push
const float PadPointerTopSpeed = 640.0f / 60.0f;  // menu pointer pixels per frame at full push

// Sets a slot's reading and marks it connected; axes and triggers are clamped to their range
// (the first reading out of range or not a number is reported once on stderr).
void SetPadReading(int slot, const PadReading& reading);
// The slot's latest (clamped) reading; false when nothing is connected there.
bool GetPadReading(int slot, PadReading* reading);
// True while the game itself runs (not a menu, not the pause overlay): the sticks move and aim.
bool TwinStickMode();
// Marks a slot disconnected; whatever it held is let go at the next ApplyPads.
void ClearPadReading(int slot);
// Folds every connected slot into KeyState, MouseButtonState, MouseX and MouseY; called at the
// end of SampleInput, after the keys, the mouse buttons and the pointer have been read.
void ApplyPads();
// Forgets every slot and all mapping state (a fresh start, for tests and restarts).
void ResetPads();

// The stick's 8-way direction (0 right, then every 45 degrees clockwise on screen: 2 down,
// 4 left, 6 up) or -1 when centred, given the direction it had before (or -1).
int StickDirection(float x, float y, int previous);
// How far out the pointer goes from the player for a stick of this length (0 inside the dead zone).
float AimDistance(float length);
// The menu pointer's speed in pixels per frame for a stick of this length (0 inside the dead zone).
float PointerSpeed(float length);
