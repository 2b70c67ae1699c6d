#include "shell/frame_timing.h"

#include "shell/replay_hooks.h"

int FrameTimeMs = 0;
Uint32 PreviousFrameTicks = 0;
float FrameTimeScale = 0;

void MeasureFrameTime() {
    Uint32 now = SDL_GetTicks();
    // Unsigned subtraction keeps the length right across the tick counter's wrap.
    FrameTimeMs = (int)(now - PreviousFrameTicks);
    PreviousFrameTicks = now;
    if (ReplayHooks.afterMeasureFrameTime) ReplayHooks.afterMeasureFrameTime();
}

void UpdateFrameTimeScale() {
    // A zero-length frame divides to infinity and scales to 0, then limited to 0.1.
    FrameTimeScale = (float)(60.0 / (1000.0 / (double)FrameTimeMs));
    if (FrameTimeScale < 0.1) {
        FrameTimeScale = 0.1f;
    } else if (FrameTimeScale > 3.0) {
        FrameTimeScale = 3.0f;
    }
}
