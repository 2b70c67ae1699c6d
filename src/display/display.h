// The window or full screen the finished 640x480 picture is shown in: the mode chosen from the
// command line, the enlargement onto the real video surface, the switch between window and
// full screen, and the pointer taken back from window pixels to picture pixels.
#pragma once
#include <SDL.h>

#include "shell/options.h"

enum { PictureWidth = 640, PictureHeight = 480 };

// Where the picture lies on the video surface: a window of windowW x windowH with the picture
// enlarged to w x h at (x, y); black around it.
struct PictureLayout {
    int windowW, windowH;
    int x, y, w, h;
};

// Room kept free round an automatic window for its title bar, frame and the desktop's panels.
enum { WindowFrameAllowanceW = 16, WindowFrameAllowanceH = 64 };
enum { MaxWholeScale = 8 };

extern PictureLayout Display;       // the layout now on screen
extern bool DisplayFullscreen;      // whether the video surface is full screen
extern SDL_Surface* VideoSurface;   // the real video surface; ScreenSurface itself at scale 1
extern int DesktopWidth, DesktopHeight;  // the screen as SDL saw it before the first window

// The largest whole scale, 1 to 8, at which 640x480 fits in areaW x areaH (1 when none does).
int LargestWholeScale(int areaW, int areaH);
// A window exactly scale times 640x480.
PictureLayout ScaledWindowLayout(int scale);
// The largest 4:3 picture inside areaW x areaH, any size from 640x480 up, centred on a surface
// of that area; 640x480 on a smaller area.
PictureLayout FitLayout(int areaW, int areaH);
// The picture at a whole scale, centred on a surface of areaW x areaH (at least 640x480).
PictureLayout CentredLayout(int areaW, int areaH, int scale);
// The window the options ask for on a screen of screenW x screenH (with room for its frame).
PictureLayout ChooseWindowLayout(const LaunchOptions& options, int screenW, int screenH);
// The full screen at the screen's own size, the picture centred at a whole scale or fitted.
PictureLayout ChooseFullscreenLayout(const LaunchOptions& options, int screenW, int screenH);

// Takes a window position to the picture pixel drawn there, clamped to the picture.
void WindowToPicture(const PictureLayout& layout, int windowX, int windowY, int* x, int* y);
// The window position at the middle of a picture pixel's enlarged block.
void PictureToWindow(const PictureLayout& layout, int x, int y, int* windowX, int* windowY);

// Works out the source column and row of every window pixel for a layout.
void PrepareEnlargement(const PictureLayout& layout);
// Enlarges picture (640x480) onto target by the prepared tables, black round it; both surfaces
// share one pixel format.
void EnlargePicture(SDL_Surface* picture, SDL_Surface* target);

// Opens the window or full screen that Launch asks for and sets ScreenSurface (the video
// surface itself at scale 1 in a window, an off-screen 640x480 surface otherwise); false when no
// mode could be set.
bool OpenDisplay(int bitsPerPixel);
// Switches between the window and full screen; a refused full screen keeps the window.
void ToggleFullscreen();
// Shows the finished picture, after switching modes when Alt+Enter or F11 was pressed.
void PresentFrame();
// Shows the finished picture in the window or full screen as it stands.
void ShowFrame();
// The pointer in picture pixels, as SDL_GetMouseState would give it at scale 1.
void ReadPicturePointer(int* x, int* y);
// Hands the shell the window above in place of its plain 640x480 one.
void InstallDisplay();
