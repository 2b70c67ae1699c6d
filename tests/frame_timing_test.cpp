#include <gtest/gtest.h>

#include "shell/frame_timing.h"
#include "test_support.h"

TEST(FrameTimingTest, ScaleFollowsFrameLengthWithinLimits) {
    struct Case {
        int frameMs;
        float scale;
    } cases[] = {
        {100, 3.0f}, {50, 3.0f}, {16, 0.96f}, {17, 1.02f}, {1, 0.1f}, {0, 0.1f}, {2, 0.12f},
    };
    for (const Case& c : cases) {
        FrameTimeMs = c.frameMs;
        UpdateFrameTimeScale();
        EXPECT_FLOAT_EQ(FrameTimeScale, c.scale) << c.frameMs << " ms";
    }
}

TEST(FrameTimingTest, SixtyFramesPerSecondScalesToAboutOne) {
    FrameTimeMs = 17;
    UpdateFrameTimeScale();
    EXPECT_NEAR(FrameTimeScale, 1.0f, 0.05f);
}

TEST(FrameTimingTest, MeasureTakesTimeSincePreviousCallAcrossTheWrap) {
    OpenTestScreen();
    // Bounded by the ticks read around the call: however long the machine keeps the test
    // waiting between them, the length is the one the counter saw.
    Uint32 before = SDL_GetTicks();
    PreviousFrameTicks = before - 40;
    MeasureFrameTime();
    EXPECT_GE(FrameTimeMs, 40);
    EXPECT_LE(FrameTimeMs, (int)(SDL_GetTicks() - before) + 40);

    // The previous measurement just before the counter wrapped to 0.
    before = SDL_GetTicks();
    PreviousFrameTicks = before + 0xFFFFFFF0u;
    MeasureFrameTime();
    EXPECT_GE(FrameTimeMs, 16);
    EXPECT_LE(FrameTimeMs, (int)(SDL_GetTicks() - before) + 16);
}

TEST(FrameTimingTest, FirstMeasurementIsTimeSinceTimerStart) {
    OpenTestScreen();
    SDL_Delay(5);
    MeasureFrameTime();
    EXPECT_GE(FrameTimeMs, 5);
    EXPECT_EQ(PreviousFrameTicks, (Uint32)FrameTimeMs);
}
