// The frame benchmark's worst frame timed with the clock alone, without the benchmark library,
// so that the very same program runs natively and compiled for the browser; the two figures are
// set side by side. Prints the median of five means, each over FRAMES frames (default 200).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "frame_state.h"

static double MeanFrameMs(const FrameState& saved, int frames) {
    double total = 0;
    for (int i = 0; i < frames; i++) {
        RestoreFrameState(saved);
        auto start = std::chrono::steady_clock::now();
        PlayMeasuredFrame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return total / frames;
}

int main(int argc, char** argv) {
    int frames = argc > 1 ? atoi(argv[1]) : 200;
    if (frames < 1 || !StartBenchGame()) {
        fprintf(stderr, "worst_frame_timer: no generated media (or a bad frame count)\n");
        return 1;
    }
    FrameState saved;
    SetUpWorstFrame(saved);
    // One frame first, untimed: it scrolls the ground canvas to the camera, once for all.
    RestoreFrameState(saved);
    PlayMeasuredFrame();
    double means[5];
    for (double& mean : means) mean = MeanFrameMs(saved, frames);
    std::sort(means, means + 5);
    printf("worst frame %.3f ms (median of 5 means of %d frames; %.3f to %.3f)\n", means[2], frames, means[0],
           means[4]);
    return 0;
}
