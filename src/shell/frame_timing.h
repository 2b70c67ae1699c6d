// Frame length measurement and the simulation's time scale.
#pragma once
#include <SDL.h>

extern int FrameTimeMs;            // milliseconds between the two latest measurements
extern Uint32 PreviousFrameTicks;  // tick count of the latest measurement
extern float FrameTimeScale;       // frame length in sixtieths of a second, limited to 0.1..3.0

// Measures the time since the previous call.
void MeasureFrameTime();
// Turns FrameTimeMs into FrameTimeScale.
void UpdateFrameTimeScale();
