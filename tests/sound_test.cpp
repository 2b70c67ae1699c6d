// The sound effects in the game: what the game announces and where, and how the sound edge
// loads, plays and mutes them through SDL_mixer (here on SDL's dummy audio driver).
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/input.h"
#include "shell/preferences.h"
#include "sim/game_update.h"
#include "sim/player.h"
#include "sim_fixture.h"
#include "sound/sound.h"
#include "world/terrain.h"

namespace {

// One announcement as the hook received it. x and y are kept whatever they hold, and mean a place
// in the world only when placed is true.
struct Heard {
    int event;
    bool placed;
    float x, y;
};

// Global because the hook is a plain function with no object to write to. The order is the order
// of announcement, which the tests compare; a test that updates the game more than once must clear
// it in between.
std::vector<Heard> HeardSounds;

// Stands in for the sound edge: keeps what the game announces.
void KeepSound(int event, bool placed, float x, float y) { HeardSounds.push_back({event, placed, x, y}); }

// One frame of the game's update in a small open world, with the sounds it announces kept.
class AnnouncementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTestScreen();
        EnterTempDir();
        UseOpenMap();
        MakeFixtureCanvas();
        ScreenState = Playing;
        FrameTimeScale = 1.0f;
        FrameTimeMs = 17;
        CameraX = 1000, CameraY = 1000, CameraZoom = 1;
        // The hooks are global, so the whole set is copied before KeepSound goes in and TearDown
        // puts it back; otherwise later tests in the same process would still announce to
        // KeepSound.
        saved = SoundHooks;
        SoundHooks.play = KeepSound;
        HeardSounds.clear();
    }
    void TearDown() override { SoundHooks = saved; }
    SoundHookSet saved;
    // The player at (1000, 1000) aiming right, firing when fire is set.
    Actor* Player(bool fire) {
        Actor* player = PlacePlayer(1000, 1000);
        // The aim and the mouse name the same point: with the camera at (1000, 1000) and zoom 1,
        // 200 to the right of the camera is 320 + 200 = 520 on the screen, level with its centre
        // at 240.
        AimX = 1200, AimY = 1000, MouseX = 520, MouseY = 240;
        // Set in both cases, since the button state is global and a held button would carry over
        // from an earlier call.
        MouseButtonState[1] = fire ? Held : Up;
        return player;
    }
    // Leaves out the places, so that one comparison checks which sounds came, in what order, and
    // that no others did.
    std::vector<int> Events() const {
        std::vector<int> events;
        for (const Heard& h : HeardSounds) events.push_back(h.event);
        return events;
    }
    // The first announcement of the event, or null when there was none. It points into
    // HeardSounds, so it is good only until that vector next changes.
    const Heard* Find(int event) const {
        for (const Heard& h : HeardSounds)
            if (h.event == event) return &h;
        return nullptr;
    }
};

TEST_F(AnnouncementsTest, AShotAtAZombieIsAShotAndAHitWhereEachHappens) {
    Player(true);
    Actor* zombie = PlaceZombie(1100, 1000);
    PlaceZombie(4000, 4000);  // so the game goes on
    UpdateGame();
    ASSERT_EQ(Events(), (std::vector<int>{SoundShot, SoundHit}));
    EXPECT_TRUE(HeardSounds[0].placed);
    EXPECT_NEAR(HeardSounds[0].x, 1010, 1);  // the muzzle
    EXPECT_NEAR(HeardSounds[1].x, zombie->x - 9.5f, 1);  // where it was struck, before the knock back
}

TEST_F(AnnouncementsTest, AShotIntoAWallCutsItWithASoundAndAMissIntoNothingHasNone) {
    Player(true);
    PlaceZombie(4000, 4000);
    // The two blocks meet at y = 1000, the line of the shot, and together cover 950 to 1050, so a
    // shot slightly off the line still strikes a wall.
    AddTerrainRect(Wall, 1150, 950, 50, 50);
    AddTerrainRect(Wall, 1150, 1000, 50, 50);
    UpdateGame();
    ASSERT_EQ(Events(), (std::vector<int>{SoundShot, SoundWall}));
    EXPECT_NEAR(HeardSounds[1].x, 1151, 2);
    // SetUp does not run again within a test, so the actors, the walls and the kept sounds of the
    // first half are cleared by hand before the second shot.
    ClearActors();
    ClearTerrain();
    HeardSounds.clear();
    Player(true);
    PlaceZombie(4000, 4000);
    UpdateGame();
    EXPECT_EQ(Events(), (std::vector<int>{SoundShot}));
}

TEST_F(AnnouncementsTest, AZombieDiesWhereItFallsAndTheLastOneWinsTheGame) {
    Player(false);
    // The only zombie in the world, so its death also ends the game: the death must be announced
    // first, then the win, which has no place.
    Actor* zombie = PlaceZombie(1300, 1200);
    zombie->health = 0;
    UpdateGame();
    ASSERT_EQ(Events(), (std::vector<int>{SoundDeath, SoundWon}));
    EXPECT_NEAR(HeardSounds[0].x, 1300, 1);
    EXPECT_NEAR(HeardSounds[0].y, 1200, 1);
    EXPECT_FALSE(HeardSounds[1].placed);
}

TEST_F(AnnouncementsTest, ContactHurtsAudiblyLowHealthBeatsAndNoHealthLoses) {
    struct Case {
        float health;
        bool touched;
        std::vector<int> events;
    } cases[] = {
        {100, false, {}},
        {100, true, {SoundHurt}},
        {50, false, {}},
        {20, false, {SoundHeartbeat}},
        {20, true, {SoundHurt, SoundHeartbeat}},
        {0.1f, true, {SoundHurt, SoundLost}},
    };
    // A zombie at 1010 is 10 from the player and touches; at 1500 it is out of reach. The last
    // case goes from 0.1 health to none, so the loss takes the place of the heartbeat that 20
    // health gives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        Actor* player = Player(false);
        player->health = c.health;
        PlaceZombie(c.touched ? 1010 : 1500, 1000);
        HeardSounds.clear();
        UpdateGame();
        EXPECT_EQ(Events(), c.events);
        if (const Heard* hurt = Find(SoundHurt)) {
            EXPECT_NEAR(hurt->x, player->x, 0.01f);
        }
        ClearActors();
        // Each case has to begin in play, whatever the update before it did to the state.
        ScreenState = Playing;
    }
}

// With the sound edge itself, on the generated sounds.
class SoundEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempDirWithMedia());
        ASSERT_TRUE(StartTestGame());
        // Mix_QuerySpec gives 0 while no audio is open. Without this check, the tests that expect
        // silence would pass with no device at all.
        ASSERT_GT(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the dummy driver opens the audio";
    }
};

TEST_F(SoundEdgeTest, EveryVariantLoads) {
    // Indexed by event, in the order of the event numbers. An event added without a count here
    // would be expected to have 0 variants.
    const int variants[SoundEventCount] = {4, 3, 3, 4, 3, 1, 1, 1, 1};
    for (int event = 0; event < SoundEventCount; event++) EXPECT_EQ(LoadedVariants(event), variants[event]) << event;
    // Asking for -1 channels changes nothing and returns the present number.
    EXPECT_EQ(Mix_AllocateChannels(-1), 16);
}

TEST_F(SoundEdgeTest, PlaysAtTheVolumeChosenAndMIsSilence) {
    SoundVolumePercent = 50;
    PlaySound(SoundWon, false, 0, 0);
    ASSERT_EQ(Mix_Playing(-1), 1);
    int channel = 0;
    while (!Mix_Playing(channel)) channel++;
    // A volume of -1 only reads it. Half of SDL_mixer's full 128 is 64, so this unplaced sound is
    // lowered by nothing but the setting.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    ToggleMusicMute();
    EXPECT_EQ(Mix_Playing(-1), 0) << "muting stops what plays";
    PlaySound(SoundLost, false, 0, 0);
    EXPECT_EQ(Mix_Playing(-1), 0) << "and starts nothing";
    ToggleMusicMute();
    PlaySound(SoundLost, false, 0, 0);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // Stops the sound just started, so that the count below can only come from the play at volume
    // 0.
    Mix_HaltChannel(-1);
    SoundVolumePercent = 0;
    PlaySound(SoundWon, false, 0, 0);
    EXPECT_EQ(Mix_Playing(-1), 0) << "volume 0 plays nothing";
}

TEST_F(SoundEdgeTest, FarOffScreenIsNotPlayedAndTheNearerIsLouder) {
    PlayerActor = nullptr;
    CameraX = 1000, CameraY = 1000, CameraZoom = 1;
    PlaySound(SoundDeath, true, 2000, 1000);
    EXPECT_EQ(Mix_Playing(-1), 0);
    PlaySound(SoundDeath, true, 1300, 1000);
    ASSERT_EQ(Mix_Playing(-1), 1);
    int channel = 0;
    while (!Mix_Playing(channel)) channel++;
    // The sound is 300 from the camera: 0.7 / (1 + 0.75) = 0.4, and 0.4 of 128 is 51.2, rounded to
    // 51.
    EXPECT_EQ(Mix_Volume(channel, -1), (int)lrintf(0.7f / (1 + 300 / 400.0f) * MIX_MAX_VOLUME));
}

TEST_F(SoundEdgeTest, AHundredDeathsInOneFrameStartOneSound) {
    CameraX = 1000, CameraY = 1000, CameraZoom = 1;
    // The places run from 900 to 1098, all different and all near the camera, so it is neither
    // distance nor an identical place that leaves a single sound.
    for (int k = 0; k < 100; k++) PlaySound(SoundDeath, true, 900 + 2.0f * k, 1000);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// The frequent sounds come in variants: never the same one twice in a row, and every one heard.
TEST_F(SoundEdgeTest, VariantsTakeTurnsWithoutRepeatingTheLast) {
    std::vector<Mix_Chunk*> played;
    for (int k = 0; k < 20; k++) {
        // Stops the previous shot, so that the scan below finds just the new one; a shot still
        // sounding would be gathered twice and spoil the count of 20.
        Mix_HaltChannel(-1);
        PlaySound(SoundShot, false, 0, 0);
        for (int channel = 0; channel < 16; channel++)
            if (Mix_Playing(channel)) played.push_back(Mix_GetChunk(channel));
        SDL_Delay(60);  // past the spacing of shots
    }
    ASSERT_EQ(played.size(), 20u);
    for (size_t k = 1; k < played.size(); k++) EXPECT_NE(played[k], played[k - 1]) << k;
    // Sorting loses the order of play, so it comes after the check of neighbours. It brings equal
    // chunks together for unique to count the different ones: the 4 variants of the shot.
    std::sort(played.begin(), played.end());
    EXPECT_EQ(std::unique(played.begin(), played.end()) - played.begin(), 4);
}

// A sound that cannot be read is named once and left silent; its siblings still play.
TEST_F(SoundEdgeTest, ABrokenSoundFileIsSilentAndNamedOnce) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file at all
    } cases[] = {{"missing", nullptr}, {"empty", ""}, {"garbage", "this is not a sound at all, only words"},
                 {"only a header", "RIFF\x24\0\0\0WAVEfmt "}};
    std::string media = GeneratedMediaRoot() + "/Media/Game/sounds/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = EnterTempDir();
        mkdir("Media", 0755), mkdir("Media/Game", 0755), mkdir("Media/Game/sounds", 0755);
        const char* names[] = {"shot_1", "shot_2", "shot_3", "shot_4", "hit_1", "hit_2", "hit_3"};
        for (const char* name : names) {
            std::string file = std::string("Media/Game/sounds/") + name + ".wav";
            if (std::string(name) == "shot_2") {
                // The header case holds zero bytes, where strlen would stop after 5, so its 16
                // bytes are given outright. It is picked by the first letter of its name.
                if (c.contents) WriteTextFile(file, std::string(c.contents, c.name[0] == 'o' ? 16 : strlen(c.contents)));
            } else {
                WriteTextFile(file, ReadFileBytes(media + name + ".wav"));
            }
        }
        testing::internal::CaptureStderr();
        // Opens the sound again within the running game, now that the current folder holds this
        // case's files.
        OpenSound();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LoadedVariants(SoundShot), 3);
        EXPECT_EQ(LoadedVariants(SoundHit), 3);
        EXPECT_NE(said.find("Media/Game/sounds/shot_2.wav"), std::string::npos) << said;
        EXPECT_EQ(said.find("shot_1"), std::string::npos) << said;
        // Six shots are twice the three variants left, so the turns pass over the broken one more
        // than once. Earlier shots may still be sounding, hence at least 1.
        for (int k = 0; k < 6; k++) {
            PlaySound(SoundShot, false, 0, 0);
            EXPECT_GE(Mix_Playing(-1), 1) << "shot " << k;
            SDL_Delay(60);  // past the spacing of shots, so that each may play
        }
        Mix_HaltChannel(-1);
    }
}

// Stands outside SoundEdgeTest, whose SetUp demands an open device. The driver is named before
// StartUp because SDL reads the variable when its audio starts.
TEST(SoundWithoutAudio, NoDeviceIsSilentAndSaysNothing) {
    ASSERT_TRUE(EnterTempDirWithMedia());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartUp(32));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("sound"), std::string::npos) << said;
    for (int event = 0; event < SoundEventCount; event++) EXPECT_EQ(LoadedVariants(event), 0);
    PlaySound(SoundShot, false, 0, 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
