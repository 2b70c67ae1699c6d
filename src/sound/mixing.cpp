#include "sound/mixing.h"

#include <cmath>

const float MixHeadroom = 0.9f;

// Shots come every four time units and ring a fifth of a second, so three overlap when firing;
// deaths in a crowd come by the dozen and three at once already sound like many. The heart beats
// about seventy times a minute.
const SoundLimit SoundLimits[SoundEventCount] = {
    {3, 50},   // SoundShot
    {2, 80},   // SoundWall
    {3, 45},   // SoundHit
    {3, 70},   // SoundDeath
    {1, 420},  // SoundHurt
    {1, 850},  // SoundHeartbeat
    {1, 0},    // SoundWon
    {1, 0},    // SoundLost
    {2, 40},   // SoundClick
};

// Screen pixels beyond each edge within which a sound is still heard.
static const float HearingMargin = 160.0f;
// The distance, in world pixels, at which a sound is heard at half its level.
static const float HalfLevelDistance = 400.0f;
// How far to one side a sound at the screen's edge is put: never wholly in one ear.
static const float PanWidth = 0.8f;
// A sound that would have to play below this share of its wanted level is left out.
static const float LeastShare = 0.3f;

SoundPlace PlaceSound(float x, float y, const Listener& listener) {
    float zoom = listener.zoom > 0 ? listener.zoom : 1;
    float screenX = (x - listener.cameraX) / zoom + 320;
    float screenY = (y - listener.cameraY) / zoom + 240;
    SoundPlace place = {false, 0, 0};
    if (!(screenX >= -HearingMargin && screenX <= 640 + HearingMargin && screenY >= -HearingMargin &&
          screenY <= 480 + HearingMargin))
        return place;
    float dx = x - listener.playerX, dy = y - listener.playerY;
    place.audible = true;
    place.gain = 1 / (1 + std::sqrt(dx * dx + dy * dy) / HalfLevelDistance);
    place.pan = std::fmax(-1.0f, std::fmin(1.0f, (screenX - 320) / 320)) * PanWidth;
    return place;
}

void MeasureShape(const int16_t* samples, long count, int channels, int rate, SoundShape* shape) {
    long perStep = (long)rate * channels * PeakStepMs / 1000;
    if (perStep < 1) perStep = 1;
    long steps = (count + perStep - 1) / perStep;
    shape->steps = steps < MaxPeakSteps ? (int)steps : MaxPeakSteps;
    float peak = 0;
    // Walked from the end, so each step's peak holds every later sample too; whatever lies past
    // the last step counts towards it.
    for (long k = steps - 1; k >= 0; k--) {
        long end = k + 1 == steps ? count : (k + 1) * perStep;
        for (long i = k * perStep; i < end; i++) peak = std::fmax(peak, std::fabs(samples[i] / 32768.0f));
        if (k < MaxPeakSteps) shape->peakFrom[k] = peak;
    }
}

VoiceTable EmptyVoiceTable(int count) {
    VoiceTable table = {};
    table.count = count < 0 ? 0 : count > SoundVoiceCount ? SoundVoiceCount : count;
    for (Voice& voice : table.voices) voice.event = -1;
    return table;
}

float VoiceLoudness(const Voice& voice, uint32_t now) {
    if (voice.event < 0 || !voice.shape) return 0;
    uint32_t age = now - voice.startedAt;
    uint32_t heard = age > MixLatencyMs ? age - MixLatencyMs : 0;
    uint32_t step = heard / PeakStepMs;
    if (step >= (uint32_t)voice.shape->steps) return 0;
    if (step >= MaxPeakSteps) step = MaxPeakSteps - 1;
    return voice.gain * voice.shape->peakFrom[step];
}

static bool TooSoon(const VoiceTable& table, const SoundRequest& request) {
    return table.started[request.event] && request.now - table.lastStart[request.event] < SoundLimits[request.event].spacingMs;
}

// The quietest voice now, of the one event (or of any, with event -1); a free voice, counted
// silent, is the first choice; -1 when there is none of that event.
static int QuietestVoice(const VoiceTable& table, int event, uint32_t now) {
    int best = -1;
    float bestLoudness = 0;
    for (int i = 0; i < table.count; i++) {
        const Voice& voice = table.voices[i];
        float loudness = VoiceLoudness(voice, now);
        if (event >= 0 && (voice.event != event || loudness == 0)) continue;
        if (best < 0 || loudness < bestLoudness) best = i, bestLoudness = loudness;
    }
    return best;
}

static int CopiesPlaying(const VoiceTable& table, int event, uint32_t now) {
    int copies = 0;
    for (int i = 0; i < table.count; i++)
        copies += table.voices[i].event == event && VoiceLoudness(table.voices[i], now) > 0;
    return copies;
}

VoiceChoice ChooseVoice(const VoiceTable& table, const SoundRequest& request) {
    VoiceChoice none = {-1, 0};
    if (table.count == 0 || !request.shape || request.shape->steps == 0 || !(request.gain > 0) || TooSoon(table, request)) return none;
    bool full = CopiesPlaying(table, request.event, request.now) >= SoundLimits[request.event].copies;
    int voice = QuietestVoice(table, full ? request.event : -1, request.now);
    float wanted = request.gain * request.shape->peakFrom[0];
    // A quieter sound never pushes a louder one out: the crowd's nearest deaths are the ones heard.
    if (VoiceLoudness(table.voices[voice], request.now) >= wanted) return none;
    float others = 0;
    for (int i = 0; i < table.count; i++)
        if (i != voice) others += VoiceLoudness(table.voices[i], request.now);
    float room = MixHeadroom - others;
    float gain = wanted <= room ? request.gain : request.gain * room / wanted;
    if (!(gain >= request.gain * LeastShare)) return none;
    return {voice, gain};
}

void StartVoice(VoiceTable& table, const SoundRequest& request, const VoiceChoice& choice) {
    if (choice.voice < 0) return;
    table.voices[choice.voice] = {request.event, request.shape, request.now, choice.gain};
    table.lastStart[request.event] = request.now;
    table.started[request.event] = true;
}
