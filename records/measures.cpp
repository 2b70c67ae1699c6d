#include "measures.h"

#include <cmath>
#include <cstdio>
#include <vector>

// Published figures on hands and the bot's own runs (docs/records-api.md, "The fair rules"):
// people press and let go of keys and buttons at most 20 or so times a second even in short
// bursts, while the bot changes them 60 to 160 times a second on average and up to 250; a
// person's pointer speeds up and slows down over several frames, while the bot's jumps onto its
// target in one frame 300 to 480 times a minute.
const FairLimit FairLimits[FairMeasureCount] = {
    {"input_changes_per_second", 40,
     "its keys and buttons changed %.0f times a second over 5 seconds of play, more than hands do (at most %.0f)"},
    {"pointer_snaps_per_minute", 60,
     "its pointer jumped onto a new place within one frame %.0f times a minute, more than a hand moves it (at most %.0f)"},
};

static bool Down(uint8_t phase) { return phase != 0; }

// Keys and buttons that went down or came up in this frame.
static int Changes(const ReplayInput& before, const ReplayInput& now) {
    int changes = 0;
    for (int i = 0; i < ReplayKeyCount; i++) changes += Down(before.keys[i]) != Down(now.keys[i]);
    for (int i = 0; i < ReplayButtonCount; i++) changes += Down(before.buttons[i]) != Down(now.buttons[i]);
    return changes;
}

// One frame's changes and pointer travel, and its length.
struct FrameMotion {
    int changes, ms;
    double travel;
};

// The most changes a second in any stretch of ChangeWindowMs of play; 0 for a shorter run.
static double PeakChangeRate(const std::vector<FrameMotion>& frames) {
    double peak = 0;
    long long inWindow = 0, windowMs = 0;
    size_t first = 0;
    for (const FrameMotion& f : frames) {
        inWindow += f.changes, windowMs += f.ms;
        while (first < frames.size() && windowMs - frames[first].ms >= ChangeWindowMs)
            inWindow -= frames[first].changes, windowMs -= frames[first].ms, first++;
        if (windowMs >= ChangeWindowMs) peak = std::fmax(peak, inWindow * 1000.0 / (double)windowMs);
    }
    return peak;
}

// One-frame jumps a minute: a frame moving the pointer far while the frames on either side
// hardly move it.
static double SnapRate(const std::vector<FrameMotion>& frames, long long playedMs) {
    if (playedMs < SnapMinimumPlayMs) return 0;
    long long snaps = 0;
    for (size_t i = 1; i + 1 < frames.size(); i++) {
        double d = frames[i].travel, around = std::fmax(frames[i - 1].travel, frames[i + 1].travel);
        snaps += d >= SnapMinimumPixels && around <= d * SnapNeighbourShare;
    }
    return snaps * 60000.0 / (double)playedMs;
}

bool MeasureReplayInput(const ReplayFile& file, InputMeasures* measures) {
    *measures = InputMeasures();
    std::vector<FrameMotion> frames;
    frames.reserve(file.header.frameCount);
    ReplayDecoder decoder;
    StartReplayDecoder(&decoder, file);
    ReplayInput before = decoder.input;
    while (frames.size() < file.header.frameCount) {
        if (!DecodeReplayFrame(&decoder)) return false;
        const ReplayInput& now = decoder.input;
        double dx = (double)now.mouseX - before.mouseX, dy = (double)now.mouseY - before.mouseY;
        int ms = now.frameTimeMs > 0 ? now.frameTimeMs : 0;
        frames.push_back(FrameMotion{Changes(before, now), ms, std::sqrt(dx * dx + dy * dy)});
        measures->playedMs += ms;
        before = now;
    }
    measures->value[MeasureInputChanges] = PeakChangeRate(frames);
    measures->value[MeasurePointerSnaps] = SnapRate(frames, measures->playedMs);
    return true;
}

int HeldByMeasure(const InputMeasures& measures, std::string* reason) {
    for (int i = 0; i < FairMeasureCount; i++) {
        if (!(measures.value[i] > FairLimits[i].limit)) continue;
        char text[300];
        snprintf(text, sizeof text, FairLimits[i].sentence, measures.value[i], FairLimits[i].limit);
        *reason = std::string("Held for review: ") + text + ".";
        return i;
    }
    reason->clear();
    return -1;
}
