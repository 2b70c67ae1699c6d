#include "overlay/pause_overlay.h"

#include "shell/frame_timing.h"

float OverlayOpenness = 0;
Uint8 OverlayRequested = 0;

void RunOverlay() { MeasureFrameTime(); }
void AnimateOverlay() {}
void RunOverlayButtons() {}
void DrawOverlayPanel() {}
void SaveScreenshot() {}
std::string FormatDateLine(const std::tm&) { return std::string(); }
std::string FormatClockLine(const std::tm&) { return std::string(); }
