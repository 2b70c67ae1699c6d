// What the sounds add up to at the output: the game played on SDL's disk audio driver, with the
// music at 0 and the sounds at full volume, while crowds of a hundred zombies die at once around
// the firing player. The mixed output, read back from the file, sounds and never reaches full
// scale. (The whole suite also runs on sdl12-compat: both SDL 1.2 libraries are heard.)
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/world_facts.h"
#include "shell/frame_loop.h"
#include "test_support.h"
#include "world/actors.h"
#include "world/new_game.h"
#include "world/tile_map.h"

namespace {

const long OneSecond = 22050 * 4;  // bytes of 16-bit stereo at 22050 Hz

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (long)info.st_size : 0;
}

// Gathers count living zombies into a ring round the player, close enough to be heard, and
// leaves them at no health: the next zombie pass takes them all in one frame.
int DoomCrowd(int count) {
    int doomed = 0;
    for (int r = 0; r < MapHeight && doomed < count; r++)
        for (int c = 0; c < MapWidth && doomed < count; c++)
            for (int k = 0; k < ActorBins.count[c][r] && doomed < count; k++) {
                Actor* a = ActorBins.actors[c][r][k];
                if (a->isPlayer || a->health <= 0) continue;
                float angle = 0.0628f * doomed;
                a->x = PlayerActor->x + (60 + doomed % 5 * 20) * std::cos(angle);
                a->y = PlayerActor->y + (60 + doomed % 5 * 20) * std::sin(angle);
                a->health = 0;
                doomed++;
            }
    RebinActors();
    return doomed;
}

// The pace of the disk writer's audio thread: a chunk of 256 frames (11.6 ms of sound) every
// delayMs. At 11 it keeps up with the frames; at 40 it falls behind them, as an audio thread
// kept waiting on a loaded machine does, so sounds started together wait longer to be heard.
struct AudioPace {
    const char* name;
    const char* delayMs;
};

// The start of the game the crowds die in: of the first forty seeds, the one whose nearest zombie
// stands farthest from the player (145 px): the game opens with no zombie at the player.
const unsigned StartSeed = 26;

class SoundOutput : public ::testing::TestWithParam<AudioPace> {};

INSTANTIATE_TEST_SUITE_P(Paces, SoundOutput,
                         ::testing::Values(AudioPace{"InStepWithTheFrames", "11"}, AudioPace{"BehindTheFrames", "40"}),
                         [](const ::testing::TestParamInfo<AudioPace>& info) { return std::string(info.param.name); });

TEST_P(SoundOutput, CrowdsDyingAtOnceStayBelowFullScale) {
    ASSERT_TRUE(EnterTempDirWithMedia());
    std::string output = EnterTempDir();
    ASSERT_TRUE(EnterTempDirWithMedia());
    WriteTextFile("settings.ini", "music_volume = 0\nsound_volume = 100\n");
    std::string raw = output + "/output.raw";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", GetParam().delayMs, 1);  // the original library otherwise waits 150 ms a chunk
    ASSERT_TRUE(StartUp(32));
    ASSERT_GT(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the disk driver opens the audio";
    srand(StartSeed);  // the start seeded the zombies from the clock
    ScreenState = NewGame;
    RunFrame();
    ASSERT_EQ(ScreenState, Playing);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 1);
    // Five crowds, a hundred each, a third of a second apart as the output counts time, then the
    // last of them heard out. The game's time runs on the frames' clock, however far the audio
    // lags: the player is kept at full health so that the game lasts as long as the output needs.
    int crowds = 0, frames = 0;
    long nextCrowd = FileSize(raw);
    while (crowds < 5 || FileSize(raw) < nextCrowd + OneSecond) {
        ASSERT_LT(frames, 20000) << "the output stopped growing at " << FileSize(raw) << " bytes, " << crowds
                                 << " crowds in";
        if (crowds < 5 && FileSize(raw) >= nextCrowd) {
            ASSERT_EQ(DoomCrowd(100), 100) << "crowd " << crowds + 1 << ", frame " << frames;
            crowds++;
            nextCrowd = FileSize(raw) + OneSecond / 3;
        }
        PlayerActor->health = 100;
        RunFrame();
        frames++;
        ASSERT_EQ(ScreenState, Playing) << "the game ended in frame " << frames << " with " << crowds
                                        << " crowds started and " << FileSize(raw) << " bytes of output, "
                                        << CountZombies() << " zombies left";
    }
    ShutDown();
    std::string bytes = ReadFileBytes(raw);
    ASSERT_GE((long)bytes.size(), 2 * OneSecond);
    int peak = 0;
    long sounding = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int v = std::abs((int)(int16_t)((unsigned char)bytes[i] | (unsigned char)bytes[i + 1] << 8));
        peak = std::max(peak, v);
        sounding += v > 0;
    }
    EXPECT_GT(sounding, OneSecond / 4) << "the crowds were heard";
    EXPECT_GT(peak, 8000) << "and loud";
    EXPECT_LT(peak, 32767) << "and never at full scale";
    EXPECT_LE(peak, 0.92 * 32767) << "within the mix's headroom";
}

}  // namespace
