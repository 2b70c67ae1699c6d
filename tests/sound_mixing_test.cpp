// The choices of the mix on their own: where a sound sits, and which voices play when many
// sounds are asked for at once (copies, spacing, the quieter giving way, the headroom).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/mixing.h"

namespace {

// A sound of steps of PeakStepMs at the given peak: flat to its end, or fading to nothing.
SoundShape MakeShape(int steps, float peak, bool fading) {
    SoundShape shape = {};
    shape.steps = steps;
    for (int k = 0; k < steps; k++) shape.peakFrom[k] = fading ? peak * (steps - k) / steps : peak;
    return shape;
}

const SoundShape LongFlat = MakeShape(100, 0.5f, false);   // a second at half of full scale
const SoundShape LongFading = MakeShape(100, 0.5f, true);  // a second, fading away
const SoundShape ShortFlat = MakeShape(20, 0.5f, false);   // a fifth of a second

struct Ask {
    int event;
    uint32_t at;   // ms
    float gain;
};

struct LimitCase {
    const char* name;
    const SoundShape* shape;
    int voices;                  // the channels the mixer gave
    std::vector<Ask> asks;
    std::vector<int> played;     // 1 for each ask that plays
    int replaced;                // the ask whose voice the last one took; -1: a free voice
};

const LimitCase LimitCases[] = {
    {"TwoAtOnceOnlyTheFirst", &LongFlat, 16, {{SoundDeath, 0, 0.2f}, {SoundDeath, 0, 0.2f}}, {1, 0}, -1},
    {"JustBeforeTheSpacingLeftOut", &LongFlat, 16, {{SoundDeath, 0, 0.2f}, {SoundDeath, 69, 0.2f}}, {1, 0}, -1},
    {"AtTheSpacingPlayed", &LongFlat, 16, {{SoundDeath, 0, 0.2f}, {SoundDeath, 70, 0.2f}}, {1, 1}, -1},
    {"SpacingIsEachSoundsOwn", &LongFlat, 16, {{SoundDeath, 0, 0.2f}, {SoundHit, 0, 0.2f}}, {1, 1}, -1},
    {"AFourthEqualCopyLeftOut", &LongFlat, 16,
     {{SoundDeath, 0, 0.2f}, {SoundDeath, 100, 0.2f}, {SoundDeath, 200, 0.2f}, {SoundDeath, 300, 0.2f}}, {1, 1, 1, 0}, -1},
    {"TheOldestFadingCopyGivesWay", &LongFading, 16,
     {{SoundDeath, 0, 0.2f}, {SoundDeath, 100, 0.2f}, {SoundDeath, 200, 0.2f}, {SoundDeath, 300, 0.2f}}, {1, 1, 1, 1}, 0},
    {"TheFarthestCopyGivesWayToANearerOne", &LongFlat, 16,
     {{SoundDeath, 0, 0.2f}, {SoundDeath, 100, 0.1f}, {SoundDeath, 200, 0.2f}, {SoundDeath, 300, 0.3f}}, {1, 1, 1, 1}, 1},
    {"AFartherOneNeverPushesANearerOut", &LongFlat, 16,
     {{SoundDeath, 0, 0.3f}, {SoundDeath, 100, 0.3f}, {SoundDeath, 200, 0.3f}, {SoundDeath, 300, 0.1f}}, {1, 1, 1, 0}, -1},
    {"AFinishedCopyCountsNoMore", &ShortFlat, 16,
     {{SoundDeath, 0, 0.2f}, {SoundDeath, 100, 0.2f}, {SoundDeath, 200, 0.2f}, {SoundDeath, 300, 0.2f}}, {1, 1, 1, 1}, -1},
    {"OneHeartbeatAtATime", &LongFlat, 16, {{SoundHeartbeat, 0, 0.5f}, {SoundHeartbeat, 849, 0.5f}}, {1, 0}, -1},
    {"NoVoiceFreeTheQuietestGivesWay", &LongFlat, 2,
     {{SoundShot, 0, 0.2f}, {SoundHit, 0, 0.1f}, {SoundDeath, 0, 0.3f}}, {1, 1, 1}, 1},
    {"NoVoiceFreeAQuieterOneLeftOut", &LongFlat, 2,
     {{SoundShot, 0, 0.2f}, {SoundHit, 0, 0.3f}, {SoundDeath, 0, 0.1f}}, {1, 1, 0}, -1},
    {"NoVoicesNothingPlays", &LongFlat, 0, {{SoundShot, 0, 0.2f}}, {0}, -1},
    {"SilentAsksPlayNothing", &LongFlat, 16, {{SoundShot, 0, 0}}, {0}, -1},
    {"BeyondTheHeadroomLeftOut", &LongFlat, 16,
     {{SoundShot, 0, 1}, {SoundWall, 0, 0.8f}, {SoundHit, 0, 0.8f}}, {1, 1, 0}, -1},
};

class VoiceLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VoiceLimitsTest, PlaysWhatTheLimitsAllow) {
    const LimitCase& c = GetParam();
    VoiceTable table = EmptyVoiceTable(c.voices);
    std::vector<int> played, voiceOf;
    int replaced = -1;
    for (size_t i = 0; i < c.asks.size(); i++) {
        SoundRequest request = {c.asks[i].event, c.shape, c.asks[i].gain, c.asks[i].at};
        VoiceChoice choice = ChooseVoice(table, request);
        played.push_back(choice.voice >= 0);
        voiceOf.push_back(choice.voice);
        bool last = i + 1 == c.asks.size();
        if (last && choice.voice >= 0 && VoiceLoudness(table.voices[choice.voice], request.now) > 0) {
            for (size_t k = 0; k < i; k++)
                if (voiceOf[k] == choice.voice) replaced = (int)k;
        }
        StartVoice(table, request, choice);
    }
    EXPECT_EQ(played, c.played);
    EXPECT_EQ(replaced, c.replaced);
}

INSTANTIATE_TEST_SUITE_P(Table, VoiceLimitsTest, ::testing::ValuesIn(LimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(VoiceLimitsHeadroom, TheLastSoundIsTurnedDownToFitAndNotBelowAThird) {
    VoiceTable table = EmptyVoiceTable(16);
    SoundRequest first = {SoundShot, &LongFlat, 1, 0};
    StartVoice(table, first, ChooseVoice(table, first));
    SoundRequest second = {SoundWall, &LongFlat, 1, 0};
    VoiceChoice choice = ChooseVoice(table, second);
    ASSERT_GE(choice.voice, 0);
    EXPECT_NEAR(choice.gain * 0.5f + 0.5f, MixHeadroom, 1e-5f);
}

// A crowd dying for two seconds: every frame a hundred deaths, hits and shots at random
// distances. However they come, no sound has more copies than its limit, no two of one sound
// start closer than its spacing, and what the voices can add up to stays below the headroom.
TEST(VoiceLimitsCrowd, AHundredDeathsAFrameStayACrowd) {
    VoiceTable table = EmptyVoiceTable(SoundVoiceCount);
    srand(7);
    uint32_t lastStart[SoundEventCount] = {};
    bool started[SoundEventCount] = {};
    int starts = 0;
    const int events[] = {SoundDeath, SoundHit, SoundShot, SoundWall};
    for (uint32_t now = 0; now < 2000; now += 16) {
        for (int k = 0; k < 100; k++) {
            int event = events[k % 4];
            SoundRequest request = {event, k % 3 ? &LongFading : &LongFlat, 0.05f + (rand() % 96) / 100.0f, now};
            VoiceChoice choice = ChooseVoice(table, request);
            if (choice.voice < 0) continue;
            ASSERT_LE(choice.gain, request.gain);
            if (started[event]) {
                ASSERT_GE(now - lastStart[event], SoundLimits[event].spacingMs);
            }
            StartVoice(table, request, choice);
            lastStart[event] = now, started[event] = true, starts++;
        }
        float sum = 0;
        int copies[SoundEventCount] = {};
        for (const Voice& voice : table.voices) {
            float loudness = VoiceLoudness(voice, now);
            sum += loudness;
            if (loudness > 0) copies[voice.event]++;
        }
        ASSERT_LE(sum, MixHeadroom + 1e-5f) << "at " << now << " ms";
        for (int event : events) ASSERT_LE(copies[event], SoundLimits[event].copies) << event << " at " << now;
    }
    EXPECT_GT(starts, 40) << "still a crowd: sounds keep starting";
}

struct PlaceCase {
    const char* name;
    Listener listener;
    float x, y;
    bool audible;
    float gain, pan;
};

const PlaceCase PlaceCases[] = {
    {"AtThePlayerFullAndCentred", {1000, 1000, 1, 1000, 1000}, 1000, 1000, true, 1, 0},
    {"AtTheRightEdgeToTheRight", {1000, 1000, 1, 1000, 1000}, 1320, 1000, true, 1 / (1 + 320 / 400.0f), 0.8f},
    {"AtTheLeftEdgeToTheLeft", {1000, 1000, 1, 1000, 1000}, 680, 1000, true, 1 / (1 + 320 / 400.0f), -0.8f},
    {"HalfADistanceAwayAtHalfLevel", {1000, 1000, 1, 1000, 1000}, 1000, 1400, true, 0.5f, 0},
    {"JustOffScreenStillHeard", {1000, 1000, 1, 1000, 1000}, 1470, 1000, true, 1 / (1 + 470 / 400.0f), 0.8f},
    {"FarOffScreenSilent", {1000, 1000, 1, 1000, 1000}, 1490, 1000, false, 0, 0},
    {"FarAboveSilent", {1000, 1000, 1, 1000, 1000}, 1000, 590, false, 0, 0},
    {"ZoomedInTheSameSpotIsFarOff", {1000, 1000, 0.5f, 1000, 1000}, 1320, 1000, false, 0, 0},
    {"ZoomedInPannedByTheScreen", {1000, 1000, 0.5f, 1000, 1000}, 1080, 1000, true, 1 / (1 + 80 / 400.0f), 0.4f},
    {"TheCameraLeadsThePlayer", {1200, 1000, 1, 1000, 1000}, 1200, 1000, true, 1 / (1 + 200 / 400.0f), 0},
};

class SoundPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SoundPlaceTest, SitsWhereTheEventIs) {
    const PlaceCase& c = GetParam();
    SoundPlace place = PlaceSound(c.x, c.y, c.listener);
    EXPECT_EQ(place.audible, c.audible);
    if (!c.audible) return;
    EXPECT_NEAR(place.gain, c.gain, 1e-4f);
    EXPECT_NEAR(place.pan, c.pan, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundPlaceTest, ::testing::ValuesIn(PlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// Stereo at 1000 frames a second: ten frames, twenty samples, a step. The loudest sample sits
// in the right channel of the third step; the tail after the last whole step counts in it.
TEST(SoundShapeTest, EachStepHoldsThePeakOfAllThatFollows) {
    std::vector<int16_t> samples(20 * 4 + 6, 0);
    samples[1] = 1000;
    samples[2 * 20 + 7] = -16384;
    samples[3 * 20 + 4] = 8192;
    samples[4 * 20 + 5] = 4096;  // in the tail of 6 samples past the fourth whole step
    SoundShape shape;
    MeasureShape(samples.data(), (long)samples.size(), 2, 1000, &shape);
    ASSERT_EQ(shape.steps, 5);
    EXPECT_FLOAT_EQ(shape.peakFrom[0], 0.5f);
    EXPECT_FLOAT_EQ(shape.peakFrom[2], 0.5f);
    EXPECT_FLOAT_EQ(shape.peakFrom[3], 0.25f);
    EXPECT_FLOAT_EQ(shape.peakFrom[4], 0.125f);
}

// A voice is counted from when it is heard: the mixer's two chunks of lag keep it at its start.
TEST(SoundShapeTest, AVoiceIsAsLoudAsWhatItHasLeftToPlay) {
    Voice voice = {SoundDeath, &LongFading, 1000, 0.5f};
    EXPECT_FLOAT_EQ(VoiceLoudness(voice, 1000 + MixLatencyMs), 0.25f);
    EXPECT_FLOAT_EQ(VoiceLoudness(voice, 1000 + MixLatencyMs + 500), 0.125f);
    EXPECT_EQ(VoiceLoudness(voice, 1000 + MixLatencyMs + 1000), 0);
    voice.event = -1;
    EXPECT_EQ(VoiceLoudness(voice, 1000), 0);
}

}  // namespace
