// Where the shell hands over to the window and its scaler. Without them the game shows its
// 640x480 picture in a plain window of that size, which is all a headless program needs.
#pragma once

// Each called at one place; a null entry takes the plain window's way.
struct DisplayHookSet {
    bool (*open)(int bitsPerPixel);  // in StartUp: open the window and set ScreenSurface
    void (*present)();               // in PresentPicture: the window keys' mode switch, then the picture
    void (*show)();                  // in ShowPicture: the picture alone
    void (*readPointer)(int* x, int* y);  // in SampleInput: the pointer in picture pixels
};

extern DisplayHookSet DisplayHooks;  // all null until the display is installed
