#include "devices/gamepad.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "world/actors.h"
#include "world/new_game.h"

// What a pad can hold down: the game reads only these.
enum PadOutput { OutUp, OutDown, OutLeft, OutRight, OutEscape, OutClick, PadOutputCount };

static PadReading Readings[PadSlotCount];
static bool Connected[PadSlotCount];

// Per slot, what each stick was doing last frame, so a push near a border does not flicker.
static int MoveDirection[PadSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
static bool AimOut[PadSlotCount];
static bool PointerStickOut[PadSlotCount][2];
static bool TriggerPulled[PadSlotCount];

// Per output: whether the pads held it, what was written, and whether the keyboard or mouse
// holds it too (so letting go of the pad does not let go of a key the player still holds).
static bool PadHeld[PadOutputCount];
static int Written[PadOutputCount];
static bool DeviceDown[PadOutputCount];

// The pointer: once a pad moves it, it stays where the pad left it until the mouse moves.
static bool PointerOwned;
static float PointerX, PointerY;
static int DeviceX = INT_MIN, DeviceY = INT_MIN;

static const float TriggerPull = 0.5f;     // a trigger fires from here
static const float TriggerRelease = 0.35f; // and stops firing below here
static const double SectorHold = 30.0;     // degrees either side a held direction survives
static const int ScreenW = 640, ScreenH = 480;

static bool OutOfRangeReported;

static int* OutputEntry(int output) {
    switch (output) {
    case OutUp: return &KeyState[SDLK_w];
    case OutDown: return &KeyState[SDLK_s];
    case OutLeft: return &KeyState[SDLK_a];
    case OutRight: return &KeyState[SDLK_d];
    case OutEscape: return &KeyState[SDLK_ESCAPE];
    default: return &MouseButtonState[SDL_BUTTON_LEFT];
    }
}

static float Clamped(float v, float lo, float hi, bool* bad) {
    if (!(v == v)) {  // not a number
        *bad = true;
        return 0;
    }
    if (v < lo || v > hi) *bad = true;
    return v < lo ? lo : v > hi ? hi : v;
}

void SetPadReading(int slot, const PadReading& reading) {
    if (slot < 0 || slot >= PadSlotCount) return;
    PadReading r = reading;
    bool bad = false;
    for (float& a : r.axes) a = Clamped(a, -1, 1, &bad);
    r.leftTrigger = Clamped(r.leftTrigger, 0, 1, &bad);
    r.rightTrigger = Clamped(r.rightTrigger, 0, 1, &bad);
    if (bad && !OutOfRangeReported) {
        OutOfRangeReported = true;
        fprintf(stderr, "quorb: pad %d reported values out of range; they are clamped\n", slot);
    }
    Readings[slot] = r;
    Connected[slot] = true;
}

bool GetPadReading(int slot, PadReading* reading) {
    if (slot < 0 || slot >= PadSlotCount || !Connected[slot]) return false;
    *reading = Readings[slot];
    return true;
}

void ClearPadReading(int slot) {
    if (slot < 0 || slot >= PadSlotCount) return;
    Connected[slot] = false;
    Readings[slot] = PadReading{};
    MoveDirection[slot] = -1;
    AimOut[slot] = false;
    PointerStickOut[slot][0] = PointerStickOut[slot][1] = false;
    TriggerPulled[slot] = false;
}

void ResetPads() {
    for (int slot = 0; slot < PadSlotCount; slot++) ClearPadReading(slot);
    for (int o = 0; o < PadOutputCount; o++) {
        PadHeld[o] = false;
        Written[o] = Up;
        DeviceDown[o] = false;
    }
    PointerOwned = false;
    DeviceX = DeviceY = INT_MIN;
    OutOfRangeReported = false;
}

static double Degrees(float x, float y) {
    double a = atan2((double)y, (double)x) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

int StickDirection(float x, float y, int previous) {
    float length = sqrtf(x * x + y * y);
    if (length < (previous < 0 ? PadDeadZone : PadDeadZoneExit)) return -1;
    double angle = Degrees(x, y);
    if (previous >= 0) {
        double off = fabs(angle - previous * 45.0);
        if (off > 180.0) off = 360.0 - off;
        if (off <= SectorHold) return previous;
    }
    return (int)floor(angle / 45.0 + 0.5) % 8;
}

// How far past the dead zone a stick is, 0 at its edge to 1 at full push.
static float Push(float length) {
    float t = (length - PadDeadZone) / (1 - PadDeadZone);
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

float AimDistance(float length) {
    if (length < PadDeadZone) return 0;
    return PadAimNear + (PadAimFar - PadAimNear) * Push(length);
}

float PointerSpeed(float length) {
    if (length < PadDeadZone) return 0;
    float t = Push(length);
    return PadPointerTopSpeed * t * t;
}

static float Length(float x, float y) { return sqrtf(x * x + y * y); }

// True once the stick is out of its dead zone, until it comes back well inside it.
static bool StickOut(float length, bool wasOut) {
    return length >= (wasOut ? PadDeadZoneExit : PadDeadZone);
}

bool TwinStickMode() {
    return ScreenState == Playing && OverlayOpenness == 0 && !OverlayRequested && PlayerActor;
}

static void TakePointer() {
    if (PointerOwned) return;
    PointerOwned = true;
    PointerX = (float)MouseX;
    PointerY = (float)MouseY;
}

static void ClampPointer() {
    PointerX = PointerX < 0 ? 0 : PointerX > ScreenW - 1 ? ScreenW - 1 : PointerX;
    PointerY = PointerY < 0 ? 0 : PointerY > ScreenH - 1 ? ScreenH - 1 : PointerY;
}

// The eight directions as held movement keys: right, down-right, down, ... up-right.
static void HoldDirection(int direction, bool* held) {
    static const int Keys[8][2] = {
        {OutRight, -1}, {OutDown, OutRight}, {OutDown, -1}, {OutDown, OutLeft},
        {OutLeft, -1},  {OutUp, OutLeft},    {OutUp, -1},   {OutUp, OutRight},
    };
    if (direction < 0) return;
    for (int k : Keys[direction]) {
        if (k >= 0) held[k] = true;
    }
}

// The pointer goes out from the player's place on the screen along the stick.
static void Aim(float x, float y, float length) {
    float distance = AimDistance(length < PadDeadZone ? PadDeadZone : length);
    float zoom = CameraZoom > 0 ? CameraZoom : 1;
    int playerX = 320 + (int)((PlayerActor->x - CameraX) / zoom);
    int playerY = 240 + (int)((PlayerActor->y - CameraY) / zoom);
    TakePointer();
    PointerX = (float)(int)(playerX + x / length * distance);
    PointerY = (float)(int)(playerY + y / length * distance);
    ClampPointer();
}

static void ReadTwinStick(int slot, bool* held) {
    const PadReading& r = Readings[slot];
    MoveDirection[slot] = StickDirection(r.axes[0], r.axes[1], MoveDirection[slot]);
    HoldDirection(MoveDirection[slot], held);
    if (r.buttons & (1u << PadUp)) held[OutUp] = true;
    if (r.buttons & (1u << PadDown)) held[OutDown] = true;
    if (r.buttons & (1u << PadLeft)) held[OutLeft] = true;
    if (r.buttons & (1u << PadRight)) held[OutRight] = true;

    float length = Length(r.axes[2], r.axes[3]);
    AimOut[slot] = StickOut(length, AimOut[slot]);
    if (AimOut[slot]) Aim(r.axes[2], r.axes[3], length);

    TriggerPulled[slot] = r.rightTrigger >= (TriggerPulled[slot] ? TriggerRelease : TriggerPull);
    if (TriggerPulled[slot] || (r.buttons & (1u << PadRightShoulder)) || (r.buttons & (1u << PadRightTriggerButton)))
        held[OutClick] = true;
}

static void ReadMenuPointer(int slot, bool* held) {
    const PadReading& r = Readings[slot];
    for (int stick = 0; stick < 2; stick++) {
        float x = r.axes[2 * stick], y = r.axes[2 * stick + 1];
        float length = Length(x, y);
        PointerStickOut[slot][stick] = StickOut(length, PointerStickOut[slot][stick]);
        if (!PointerStickOut[slot][stick]) continue;
        float speed = PointerSpeed(length);
        if (speed <= 0) continue;
        TakePointer();
        PointerX += x / length * speed;
        PointerY += y / length * speed;
        ClampPointer();
    }
    if (r.buttons & (1u << PadA)) held[OutClick] = true;
}

// Hysteresis belongs to one way of reading; a mode change starts the other afresh.
static void ForgetOtherMode(int slot, bool twinStick) {
    if (twinStick) {
        PointerStickOut[slot][0] = PointerStickOut[slot][1] = false;
    } else {
        MoveDirection[slot] = -1;
        AimOut[slot] = false;
        TriggerPulled[slot] = false;
    }
}

// Writes one output as a key or button would: a new hold is a press, a hold goes on as held,
// and a release lets go unless the keyboard or mouse still holds it.
static void WriteOutput(int output, bool held) {
    int* entry = OutputEntry(output);
    int expected = Written[output] == Pressed ? Held : Written[output];
    if (*entry != expected) DeviceDown[output] = *entry != Up;  // a device event landed
    if (held && !PadHeld[output]) {
        *entry = Pressed;
    } else if (held) {
        if (*entry == Up) *entry = Held;
    } else if (PadHeld[output] && !DeviceDown[output]) {
        *entry = Up;
    }
    PadHeld[output] = held;
    Written[output] = *entry;
}

void ApplyPads() {
    if (MouseX != DeviceX || MouseY != DeviceY) {
        // The mouse moved: it has the pointer back.
        DeviceX = MouseX;
        DeviceY = MouseY;
        PointerOwned = false;
    }
    // So does a click of the mouse where it stands (a pad's own press is never Pressed here yet).
    for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_RIGHT; button++) {
        if (MouseButtonState[button] == Pressed) PointerOwned = false;
    }
    bool held[PadOutputCount] = {};
    bool twinStick = TwinStickMode();
    for (int slot = 0; slot < PadSlotCount; slot++) {
        if (!Connected[slot]) continue;
        ForgetOtherMode(slot, twinStick);
        if (twinStick) {
            ReadTwinStick(slot, held);
        } else {
            ReadMenuPointer(slot, held);
        }
        if (Readings[slot].buttons & (1u << PadStart)) held[OutEscape] = true;
    }
    for (int o = 0; o < PadOutputCount; o++) WriteOutput(o, held[o]);
    if (PointerOwned) {
        MouseX = (int)PointerX;
        MouseY = (int)PointerY;
    }
}
