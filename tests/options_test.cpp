// The command line: what each option sets, and the complaints that stop the program before
// any window opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/options.h"

// Builds an argument list as main receives it, with the program name first and a null pointer
// last, and returns what the parser decided. The values themselves land in the global Launch.
static OptionsOutcome Parse(std::vector<std::string> words) {
    // --replay keeps a pointer into argv, as into a real command line: the words outlive the call.
    static std::vector<std::string> kept;
    // Replacing the words ends the life of the previous ones, so a path that Launch took from an
    // earlier call must be read before the next call.
    kept = std::move(words);
    kept.insert(kept.begin(), "quorb");
    std::vector<char*> argv;
    // The pointers are taken only after the program name is inserted, because that insertion moves
    // the strings.
    for (std::string& w : kept) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // The count includes the program name but not the closing null, as argc does.
    return ParseLaunchOptions((int)kept.size(), argv.data());
}

TEST(Options, NoneLeavesEverythingOff) {
    EXPECT_EQ(Parse({}), OptionsPlay);
    EXPECT_EQ(Launch.scale, 0);
    EXPECT_FALSE(Launch.scaleAuto || Launch.fullscreen || Launch.fit);
    EXPECT_EQ(Launch.replayPath, nullptr);
}

TEST(Options, AcceptedLines) {
    struct Case {
        std::vector<std::string> words;
        int scale;
        bool scaleAuto, fullscreen, fit;
    } cases[] = {
        {{"--scale", "1"}, 1, false, false, false},
        {{"--scale", "8"}, 8, false, false, false},
        {{"--scale", "auto"}, 0, true, false, false},
        {{"--scale", "auto", "--fit"}, 0, true, false, true},
        {{"--fullscreen"}, 0, false, true, false},
        {{"--fit", "--fullscreen"}, 0, false, true, true},
        {{"--scale", "3", "--fullscreen"}, 3, false, true, false},
        {{"--scale", "auto", "--scale", "2"}, 2, false, false, false},
    };
    // The cases run one after another on the same Launch, so they also show that a parse clears
    // what the last one set: "auto" turns scaleAuto on, and the later --fullscreen line expects it
    // off. When an option is repeated the last value wins, so "auto" followed by 2 leaves scale 2
    // and scaleAuto off.
    for (const Case& c : cases) {
        ASSERT_EQ(Parse(c.words), OptionsPlay) << c.words[0];
        EXPECT_EQ(Launch.scale, c.scale) << c.words[0];
        EXPECT_EQ(Launch.scaleAuto, c.scaleAuto) << c.words[0];
        EXPECT_EQ(Launch.fullscreen, c.fullscreen) << c.words[0];
        EXPECT_EQ(Launch.fit, c.fit) << c.words[0];
    }
}

TEST(Options, VolumeTakesAWholeNumberFrom0To100) {
    ASSERT_EQ(Parse({}), OptionsPlay);
    // The flag is what tells a missing option from --volume 0, since 0 is a valid level.
    EXPECT_FALSE(Launch.volumeGiven);
    for (int volume : {0, 7, 55, 100}) {
        ASSERT_EQ(Parse({"--volume", std::to_string(volume)}), OptionsPlay) << volume;
        EXPECT_TRUE(Launch.volumeGiven);
        EXPECT_EQ(Launch.volume, volume);
        EXPECT_FALSE(Launch.soundVolumeGiven);
    }
}

// The sounds' own level, apart from the music's.
TEST(Options, SoundVolumeTakesAWholeNumberFrom0To100) {
    EXPECT_FALSE(Launch.soundVolumeGiven);
    for (int volume : {0, 30, 100}) {
        // Gives both levels at once, so an option that wrote into the other's field would show up.
        ASSERT_EQ(Parse({"--sound-volume", std::to_string(volume), "--volume", "90"}), OptionsPlay) << volume;
        EXPECT_TRUE(Launch.soundVolumeGiven);
        EXPECT_EQ(Launch.soundVolume, volume);
        EXPECT_EQ(Launch.volume, 90);
    }
}

TEST(Options, ReplayTakesItsFile) {
    // The name contains a space but is one word of argv, so it must come through whole.
    ASSERT_EQ(Parse({"--replay", "run 1.qreplay"}), OptionsPlay);
    ASSERT_NE(Launch.replayPath, nullptr);
    EXPECT_STREQ(Launch.replayPath, "run 1.qreplay");
}

TEST(Options, RefusedLines) {
    // Besides values out of range, this covers spelling: "02" and "0100" are refused for the
    // leading zero although the numbers would fit. --fit is refused alone or with a fixed scale,
    // while the accepted lines pair it with "auto" or --fullscreen.
    const std::vector<std::string> cases[] = {
        {"--scale"}, {"--scale", "0"}, {"--scale", "9"}, {"--scale", "12"}, {"--scale", "-1"},
        {"--scale", "2x"}, {"--scale", ""}, {"--scale", "02"}, {"--scale", "Auto"}, {"--replay"},
        {"--replay", ""}, {"--fit"}, {"--fit", "--scale", "2"}, {"--windowed"}, {"-s"}, {"2"},
        {"--volume"}, {"--volume", "101"}, {"--volume", "-1"}, {"--volume", ""}, {"--volume", "5.5"},
        {"--volume", "0100"}, {"--volume", "loud"},
        {"--sound-volume"}, {"--sound-volume", "101"}, {"--sound-volume", "-5"}, {"--sound-volume", ""},
        {"--sound-volume", "1e2"}, {"--sound-volume", "quiet"}, {"--sounds", "50"},
    };
    for (const auto& words : cases) {
        // Captured afresh for each case, so the single newline counted below belongs to one
        // complaint.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Parse(words), OptionsRefused) << words[0];
        std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_NE(complaint.find("quorb: "), std::string::npos) << complaint;
        EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
        // A missing value is left out here; this exact wording is expected only when a value was
        // given and is wrong.
        if (words[0] == "--sound-volume" && words.size() > 1) {
            EXPECT_NE(complaint.find("--sound-volume takes a whole number from 0 to 100"), std::string::npos) << complaint;
        }
    }
}

TEST(Options, HelpWinsOverEverythingElse) {
    for (const char* help : {"--help", "-h"}) {
        testing::internal::CaptureStdout();
        // The scale of 99 comes first and would be refused on its own, so help has to win even
        // over an earlier mistake.
        EXPECT_EQ(Parse({"--scale", "99", help}), OptionsHelpShown);
        std::string text = testing::internal::GetCapturedStdout();
        for (const char* option : {"--scale", "--fullscreen", "--fit", "--replay", "--volume", "--sound-volume", "settings.ini", "music_mute", "sound_volume", "key_up"}) {
            EXPECT_NE(text.find(option), std::string::npos) << option;
        }
    }
}

TEST(Options, DailyIsReadWithTheOthersAndListedInTheHelp) {
    struct Case {
        std::vector<std::string> words;
        OptionsOutcome outcome;
        bool daily;
    } cases[] = {
        {{}, OptionsPlay, false},
        {{"--daily"}, OptionsPlay, true},
        {{"--scale", "2", "--daily", "--fullscreen"}, OptionsPlay, true},
        {{"--daily", "1"}, OptionsRefused, false},  // it takes no value
        {{"--Daily"}, OptionsRefused, false},
    };
    for (const Case& c : cases) {
        // Keeps the complaints of the refused lines out of the test output; the text itself is
        // dropped.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Parse(c.words), c.outcome) << ::testing::PrintToString(c.words);
        testing::internal::GetCapturedStderr();
        // What Launch holds after a refusal is not checked, so the false in those rows plays no
        // part.
        if (c.outcome == OptionsPlay) {
            EXPECT_EQ(Launch.daily, c.daily) << ::testing::PrintToString(c.words);
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse({"--daily", "--help"}), OptionsHelpShown);
    // The two leading spaces and the trailing one match the option's own entry in the list and not
    // a mention inside a sentence.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  --daily "), std::string::npos);
}

TEST(Options, RaceTakesItsFileAndIsListedInTheHelp) {
    EXPECT_EQ(Parse({"--race", "best.qreplay", "--daily"}), OptionsPlay);
    EXPECT_STREQ(Launch.racePath, "best.qreplay");
    EXPECT_TRUE(Launch.daily);
    // A line without --race must clear the path left by the line before it.
    EXPECT_EQ(Parse({"--scale", "2"}), OptionsPlay);
    EXPECT_EQ(Launch.racePath, nullptr);
    // A missing file and an empty one must lead to the same complaint.
    for (std::vector<std::string> words : {std::vector<std::string>{"--race"}, {"--race", ""}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Parse(words), OptionsRefused);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("--race needs a file"), std::string::npos);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse({"--help"}), OptionsHelpShown);
    std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("  --race FILE "), std::string::npos);
    EXPECT_NE(help.find("race (on or off)"), std::string::npos);
}

TEST(Options, BoardMapTakesAMapsNumberAndIsListedInTheHelp) {
    // The number is a long long because the largest accepted value has 15 digits, too many for a
    // 32-bit int. One more, with 16 digits, is refused, as are zero, a sign and a leading zero.
    // Naming a board map together with a map file is refused as well.
    struct Case {
        std::vector<std::string> words;
        OptionsOutcome outcome;
        long long boardMap;
    } cases[] = {
        {{"--board-map", "3"}, OptionsPlay, 3},
        {{"--records", "http://127.0.0.1:8080", "--board-map", "120", "--daily"}, OptionsPlay, 120},
        {{"--board-map", "999999999999999"}, OptionsPlay, 999999999999999LL},
        {{"--scale", "2"}, OptionsPlay, 0},
        {{"--board-map"}, OptionsRefused, 0},
        {{"--board-map", ""}, OptionsRefused, 0},
        {{"--board-map", "0"}, OptionsRefused, 0},
        {{"--board-map", "07"}, OptionsRefused, 0},
        {{"--board-map", "-3"}, OptionsRefused, 0},
        {{"--board-map", "3x"}, OptionsRefused, 0},
        {{"--board-map", "1000000000000000"}, OptionsRefused, 0},  // past any number the board gives
        {{"--board-map", "3", "--map", "mine.map"}, OptionsRefused, 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        OptionsOutcome outcome = Parse(c.words);
        // Ends the capture before the checks, so their own messages are not swallowed.
        std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(outcome, c.outcome) << c.words.back();
        // A play line without the option expects 0, which can stand for "none" because 0 is
        // refused as a map number.
        if (outcome == OptionsPlay) EXPECT_EQ(Launch.boardMap, c.boardMap) << c.words.back();
        // Every complaint is one line.
        if (outcome == OptionsRefused) EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1) << complaint;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse({"--help"}), OptionsHelpShown);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  --board-map ID "), std::string::npos);
}
