// The pause overlay: frozen blurred screen, date and time, resume, exit and screenshots.
#pragma once
#include <SDL.h>
#include <ctime>
#include <string>

extern float OverlayOpenness;   // 0 fully closed .. 100 fully open
extern Uint8 OverlayRequested;  // 1 while opening or open
extern std::tm OverlayClock;    // the local time read in this frame
extern Uint8 OverlayClockKnown; // 0 when the local time could not be read

// The overlay's frame step, run every frame: frame timing, Escape, animation, panel and pointer.
void RunOverlay();
// Handles Escape, draws the backdrop and moves the openness.
void AnimateOverlay();
// The three buttons: resume, exit, save a screenshot.
void RunOverlayButtons();
// The top and bottom bars with the date, the time and the address line.
void DrawOverlayPanel();
// Reads the local time into OverlayClock (OverlayClockKnown says whether it could be read).
void ReadOverlayClock();
// Saves the frozen screen as the first free "screenshotN.bmp".
void SaveScreenshot();
// "Sunday December 14th 2025"
std::string FormatDateLine(const std::tm& t);
// "1:05:09 PM"
std::string FormatClockLine(const std::tm& t);
