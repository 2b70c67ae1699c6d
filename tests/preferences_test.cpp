// The player's settings at work in the real start-up and frame loop: a first start is the game
// of old and writes nothing; the file's options, music and keys apply at start, the command line
// winning; M mutes and unmutes through the frame loop on any screen, as SDL_mixer reports it;
// each change the player makes is written at once, the rest of the file kept.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <string>
#include <vector>

#include "frontend/menus.h"
#include "overlay/pause_overlay.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/keyboard.h"
#include "shell/options.h"
#include "shell/preferences.h"
#include "test_support.h"

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempDirWithMedia());
        Launch = LaunchOptions();  // as the page and the tools leave it: no command line read
    }
    // Starts the game as main does, with these command-line words when there are any.
    void Start(std::vector<std::string> words = {}) {
        if (words.empty()) {
            ASSERT_TRUE(StartTestGame());
            return;
        }
        words.insert(words.begin(), "quorb");
        kept = words;
        std::vector<char*> argv;
        for (std::string& w : kept) argv.push_back(&w[0]);
        ASSERT_EQ(ParseLaunchOptions((int)argv.size(), argv.data()), OptionsPlay);
        ASSERT_TRUE(StartTestGame());
    }
    // Holds a key for one frame of the real loop and lets it go in the next.
    void Tap(int sym) {
        PushKey(SDL_KEYDOWN, sym);
        RunFrame();
        PushKey(SDL_KEYUP, sym);
        RunFrame();
    }
    std::vector<std::string> kept;
};

TEST_F(PreferencesTest, FirstStartIsTheGameOfOldAndWritesNothing) {
    Start();
    for (int i = 0; i < 5; i++) RunFrame();
    EXPECT_EQ(CameraZoomEnabled, 1);
    EXPECT_EQ(ScreenOverlayEnabled, 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 100);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"Media"});
}

TEST_F(PreferencesTest, TheFileAppliesAtStartAndTheCommandLineWins) {
    struct Case {
        const char* file;
        std::vector<std::string> words;
        int zoom, overlay, mixVolume;
        float soundLevel;  // 0.7: the game's own
    } cases[] = {
        {"camera_zoom = off\nscreen_overlay = off\nmusic_volume = 50\n", {}, 0, 0, 64, 0.7f},
        {"music_volume = 50\n", {"--volume", "20"}, 1, 1, 26, 0.7f},
        {"music_volume = 50\nmusic_mute = on\n", {"--volume", "100"}, 1, 1, 0, 0},
        {"music_volume = 100\n", {}, 1, 1, MIX_MAX_VOLUME, 0.7f},
        {"", {"--volume", "0"}, 1, 1, 0, 0.7f},
        {"camera_zoom = maybe\nmusic_volume = loud\n", {}, 1, 1, 100, 0.7f},
        {"sound_volume = 40\n", {}, 1, 1, 100, 0.4f},
        {"sound_volume = 40\nmusic_volume = 0\n", {"--sound-volume", "100"}, 1, 1, 0, 1},
        {"sound_volume = 40\nmusic_mute = on\n", {}, 1, 1, 0, 0},
        {"sound_volume = 400\n", {}, 1, 1, 100, 0.7f},
        {"", {"--sound-volume", "0"}, 1, 1, 100, 0},
    };
    for (const Case& c : cases) {
        CameraZoomEnabled = ScreenOverlayEnabled = 1;
        Launch = LaunchOptions();
        WriteTextFile(SettingsFileName, c.file);
        testing::internal::CaptureStderr();
        Start(c.words);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(CameraZoomEnabled, c.zoom) << c.file;
        EXPECT_EQ(ScreenOverlayEnabled, c.overlay) << c.file;
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixVolume) << c.file;
        EXPECT_FLOAT_EQ(SoundMixLevel(), c.soundLevel) << c.file;
        EXPECT_EQ(ReadFileBytes(SettingsFileName), c.file) << "start-up rewrote the file";
        ShutDown();
    }
}

// M through the frame loop on the main menu, the options screen, in a game and under the pause
// overlay: the music's volume as SDL_mixer reports it goes to 0 and back to the level set.
TEST_F(PreferencesTest, MMutesAndUnmutesOnEveryScreenAndIsKept) {
    WriteTextFile(SettingsFileName, "music_volume = 75\nrecords_name = Ana\n");
    Start();
    const int level = 96;
    ASSERT_EQ(Mix_VolumeMusic(-1), level);
    struct Step {
        const char* where;
        int screen;
        bool overlay;
    } steps[] = {{"main menu", MainMenu, false}, {"options", Options, false}, {"game", NewGame, false},
                 {"pause overlay", Playing, true}};
    for (const Step& step : steps) {
        ScreenState = step.screen;
        RunFrame();
        if (step.overlay) Tap(SDLK_ESCAPE);
        Tap(SDLK_m);
        EXPECT_EQ(Mix_VolumeMusic(-1), 0) << step.where;
        EXPECT_EQ(ReadFileBytes(SettingsFileName).find("music_mute = on\n") != std::string::npos, true) << step.where;
        Tap(SDLK_m);
        EXPECT_EQ(Mix_VolumeMusic(-1), level) << step.where;
        std::string file = ReadFileBytes(SettingsFileName);
        EXPECT_NE(file.find("music_mute = off\n"), std::string::npos) << step.where << file;
        EXPECT_NE(file.find("music_volume = 75\n"), std::string::npos) << step.where << file;
        EXPECT_NE(file.find("records_name = Ana\n"), std::string::npos) << step.where << file;
        if (step.overlay) {
            EXPECT_GT(OverlayOpenness, 0) << "M closed the overlay";
        }
    }
}

// Held over several frames M mutes once; a bound key mutes in its place and M then does not.
TEST_F(PreferencesTest, MuteKeyActsOncePerPressAndFollowsItsBinding) {
    WriteTextFile(SettingsFileName, "key_mute = f5\n");
    Start();
    PushKey(SDL_KEYDOWN, SDLK_F5);
    for (int i = 0; i < 4; i++) RunFrame();
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    PushKey(SDL_KEYUP, SDLK_F5);
    RunFrame();
    Tap(SDLK_m);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "M still mutes though F5 took its place";
    Tap(SDLK_F5);
    EXPECT_EQ(Mix_VolumeMusic(-1), 100);
}

// A switch on the options screen is written at once, both options with it; lines the file could
// not read are not written back, the others are.
TEST_F(PreferencesTest, AnOptionSwitchedIsWrittenAtOnce) {
    WriteTextFile(SettingsFileName, "records_server = https://board.example\nvolume = 3\n");
    testing::internal::CaptureStderr();
    Start();
    testing::internal::GetCapturedStderr();
    ScreenState = Options;
    RunFrame();
    SDL_WarpMouse(320, 205);  // the Screen Overlay switch
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 1);
    RunFrame();
    PushMouseButton(SDL_MOUSEBUTTONUP, 1);
    RunFrame();
    EXPECT_EQ(ScreenOverlayEnabled, 0);
    std::string file = ReadFileBytes(SettingsFileName);
    EXPECT_NE(file.find("\ncamera_zoom = on\nscreen_overlay = off\nrecords_server = https://board.example\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(file.find("volume"), std::string::npos) << file;
}

}  // namespace
