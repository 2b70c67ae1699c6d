#include "replay/recorder.h"

#include <cstdio>
#include <cstring>

#include "frontend/menus.h"
#include "frontend/run_timer.h"
#include "maps/map_play.h"
#include "overlay/pause_overlay.h"
#include "replay/world_facts.h"
#include "shell/files.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/options.h"
#include "shell/records_hooks.h"
#include "shell/replay_hooks.h"
#include "sim/player.h"
#include "world/actors.h"
#include "world/terrain.h"
#include "world/tile_map.h"

const char GameVersion[] = "1.0";

static const char LastRunName[] = "lastrun.qreplay";
static const char BestRunName[] = "bestrun.qreplay";

// Room for about nine hours of ordinary play; a longer game is played on without a recording.
enum { FrameRoom = 4 << 20, MaxHashes = 600000 };

enum RecorderState { Idle, Recording, Finished, Dropped };

static uint8_t RecordedFrames[FrameRoom];
static uint64_t RecordedHashes[MaxHashes];
static RecorderState Recorder = Idle;
static ReplayHeader RecordedHeader;
uint16_t RecordingFlags = 0;
static ReplayResult RecordedResult;
static ReplayEncoder Encoder;
static ReplayInput PendingInput;
static uint32_t RecordedBytes, RecordedFrameCount, RecordedHashCount;
static int ZombiesAtStart;
static std::string RecordedMap;  // the map file the game is played on; empty on the shipped map
static bool NewBestSaved;
static bool WriteFailureTold;

// ---- Recording

bool IsRecording() { return Recorder == Recording; }

void KeepCarriedState(ReplayHeader* h) {
    SaveRandomState(&h->random);
    RandomSeeding seeding;
    SaveRandomSeeding(&seeding);
    h->seed = seeding.seed;
    h->randomDraws = seeding.draws;
    h->cameraZoomEnabled = CameraZoomEnabled;
    h->screenOverlayEnabled = ScreenOverlayEnabled;
    h->aimX = AimX;
    h->aimY = AimY;
    h->bestTimeMs = BestTimeMs;
}

void PutBackCarriedState(const ReplayHeader& h) {
    LoadRandomState(&h.random);
    RandomSeeding seeding = {h.seed, h.randomDraws};
    LoadRandomSeeding(&seeding);
    CameraZoomEnabled = h.cameraZoomEnabled;
    ScreenOverlayEnabled = h.screenOverlayEnabled;
    AimX = h.aimX;
    AimY = h.aimY;
    BestTimeMs = h.bestTimeMs;
}

static void TakeTheMap(ReplayHeader* h) {
    h->courseHash = CourseHash();
    RecordedMap = PlayedMapBytes();
    h->flags = (uint16_t)(RecordedMap.empty() ? h->flags & ~ReplayFlagMap : h->flags | ReplayFlagMap);
}

void BeginRecording() {
    ReplayHeader& h = RecordedHeader;
    memset(&h, 0, sizeof h);
    h.formatVersion = ReplayFormatVersion;
    h.flags = RecordingFlags;
    snprintf(h.gameVersion, sizeof h.gameVersion, "%s", GameVersion);
    TakeTheMap(&h);
    KeepCarriedState(&h);
    h.frameTimeMs = FrameTimeMs;
    h.frameTimeScale = FrameTimeScale;
    h.previousFrameTicks = PreviousFrameTicks;
    h.mouseX = MouseX;
    h.mouseY = MouseY;
    StartReplayEncoder(&Encoder, h);
    RecordedBytes = RecordedFrameCount = RecordedHashCount = 0;
    ZombiesAtStart = 0;
    NewBestSaved = false;
    Recorder = Recording;
}

// Phases outside 0..2 cannot occur in the arrays; anything else is kept as the game read it.
static uint8_t Phase(int value) { return value == Held || value == Pressed ? (uint8_t)value : (uint8_t)Up; }

void RecordInput() {
    if (Recorder != Recording) return;
    for (int i = 0; i < ReplayKeyCount; i++) PendingInput.keys[i] = Phase(KeyState[i]);
    for (int i = 0; i < ReplayButtonCount; i++) PendingInput.buttons[i] = Phase(MouseButtonState[i]);
    PendingInput.mouseX = MouseX;
    PendingInput.mouseY = MouseY;
}

// A run longer than the tables hold is not recorded; the game goes on untouched.
static void Drop(const char* why) {
    Recorder = Dropped;
    fprintf(stderr, "quorb: this game is not recorded: %s\n", why);
}

static void Finish(int outcome) {
    RecordedResult.outcome = (uint8_t)outcome;
    RecordedResult.runTimeMs = RunTimeMs;
    RecordedResult.zombiesKilled = ZombiesAtStart - CountZombies();
    RecordedHashes[RecordedHashCount++] = WorldHash();
    Recorder = Finished;
}

// The set-up frame has read the map this game is played on: the replay names it, and carries
// it when it is not the shipped map. Taken at the start, taken again should the set-up have
// found the map's file changed (its words alone too).
static void NoteTheGameSetUp() {
    ZombiesAtStart = CountZombies();
    if (RecordedHeader.courseHash != CourseHash() || (PlayedMap() && PlayedMapBytes() != RecordedMap))
        TakeTheMap(&RecordedHeader);
}

bool RecordFrameTime(int frameTimeMs) {
    if (Recorder != Recording) return false;
    if (RecordedBytes + ReplayMaxFrameBytes > FrameRoom || RecordedHashCount + 2 > MaxHashes) {
        Drop("it is too long");
        return false;
    }
    PendingInput.frameTimeMs = frameTimeMs;
    RecordedBytes += (uint32_t)EncodeReplayFrame(&Encoder, PendingInput, RecordedFrames + RecordedBytes);
    RecordedFrameCount++;
    if (RecordedFrameCount == 1) NoteTheGameSetUp();
    if (ReplayHashSlot(RecordedFrameCount) >= 0) RecordedHashes[RecordedHashCount++] = QuickWorldHash();
    if (ScreenState == Playing) return false;
    Finish(CountZombies() == 0 ? ReplayWon : ReplayLost);
    return true;
}

bool FinishRecording(int outcome) {
    if (Recorder == Recording && RecordedFrameCount > 0) Finish(outcome);
    return Recorder == Finished;
}

bool FinishedReplayBytes(std::vector<uint8_t>* bytes) {
    if (Recorder != Finished) return false;
    ReplayHeader h = RecordedHeader;
    h.frameCount = RecordedFrameCount;
    h.frameBytes = RecordedBytes;
    h.hashCount = RecordedHashCount;
    size_t mapPart = RecordedMap.empty() ? 0 : ReplayMapPartBytes + RecordedMap.size();
    bytes->resize(ReplayHeaderBytes + (size_t)RecordedBytes + 8 * (size_t)RecordedHashCount + ReplayResultBytes + mapPart);
    uint8_t* out = bytes->data();
    WriteReplayHeader(h, out);
    out += ReplayHeaderBytes;
    memcpy(out, RecordedFrames, RecordedBytes);
    out += RecordedBytes;
    for (uint32_t i = 0; i < RecordedHashCount; i++, out += 8) WriteReplayHash(RecordedHashes[i], out);
    WriteReplayResult(RecordedResult, out);
    if (mapPart) WriteReplayMapPart((const uint8_t*)RecordedMap.data(), (uint32_t)RecordedMap.size(), out + ReplayResultBytes);
    return true;
}

bool WriteFinishedReplay(const char* path) {
    std::vector<uint8_t> bytes;
    return FinishedReplayBytes(&bytes) && WriteFileAtomically(path, bytes.data(), bytes.size());
}

// Both files are extras: a failure is told once per program run and changes nothing else.
static void WriteGameReplays() {
    std::string lastRun = PlayerFilePath(LastRunName), bestRun = PlayerFilePath(BestRunName);
    bool written = WriteFinishedReplay(lastRun.c_str());
    if (written && NewBestSaved) written = WriteFinishedReplay(bestRun.c_str());
    // The board's sender takes a new best, or else the daily run that came to its end: the first
    // game after a daily start, as only it meets the day's zombies; later games go on from there.
    bool dailyEnded = Launch.daily && RecordedHeader.randomDraws == 0 && RecordedResult.outcome != ReplayLeft;
    if (written && RecordsHooks.runWritten && (NewBestSaved || dailyEnded))
        RecordsHooks.runWritten(NewBestSaved ? bestRun.c_str() : lastRun.c_str());
    if (!written && !WriteFailureTold) {
        fprintf(stderr, "quorb: the replay could not be written (lastrun.qreplay/bestrun.qreplay)\n");
        WriteFailureTold = true;
    }
    Recorder = Idle;
}

// ---- The game's hooks

void ReplayAfterSampleInput() {
    if (ReplayPlayingBack) return;
    if (ScreenState == NewGame && OverlayOpenness == 0) BeginRecording();
    RecordInput();
}

void ReplayAfterMeasureFrameTime() {
    if (ReplayPlayingBack) return;
    if (RecordFrameTime(FrameTimeMs)) WriteGameReplays();
}

void ReplayBestTimeSaved() { NewBestSaved = true; }

void ReplayProgramEnds() {
    if (ReplayPlayingBack || !FinishRecording(ReplayLeft)) return;
    WriteGameReplays();
}

void InstallRecorder() {
    ReplayHooks.afterSampleInput = ReplayAfterSampleInput;
    ReplayHooks.afterMeasureFrameTime = ReplayAfterMeasureFrameTime;
    ReplayHooks.bestTimeSaved = ReplayBestTimeSaved;
}
