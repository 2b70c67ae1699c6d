// The player's settings file: what good, bad and hostile files give, one complaint for each
// line left out, files missing, too long or not files at all. (A write cut off midway is among
// the faults of files_and_faults_test.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL_keysym.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "test_support.h"

namespace {

// Every field, plainly, so that a difference shows which one.
std::string Describe(const Settings& s) {
    std::string text = "zoom " + std::to_string(s.cameraZoom) + ", overlay " + std::to_string(s.screenOverlay) +
                       ", fullscreen " + std::to_string(s.fullscreen) + ", scale " + std::to_string(s.scale) +
                       ", volume " + std::to_string(s.musicVolume) + ", mute " + std::to_string(s.musicMute) + ", keys";
    // The keys are told as SDL key numbers in the order of the action indices, so a swapped pair
    // of actions shows as a difference.
    for (int key : s.keys) text += " " + std::to_string(key);
    return text + ", server '" + s.recordsServer + "', name '" + s.recordsName + "', race " + std::to_string(s.race);
}

// What one parse gave: the settings, and all it wrote to stderr meanwhile.
struct Parsed {
    Settings settings;
    std::string complaints;
};

// The parser reports bad lines on stderr, so the capture has to start before it runs and be
// collected after it. The file name passed here is only a label; CheckCases looks for it in the
// complaints.
Parsed Parse(const std::string& text) {
    testing::internal::CaptureStderr();
    Settings settings = ParseSettings(text.data(), text.size(), "settings.ini");
    return {settings, testing::internal::GetCapturedStderr()};
}

// Counts complaints by their newlines, so each complaint has to be exactly one line ending in a
// newline.
int Lines(const std::string& text) {
    return (int)std::count(text.begin(), text.end(), '\n');
}

using Change = std::function<void(Settings&)>;

// Builds the expected settings from the unset ones, so a case states only what its file should
// change and every other field is checked to be still unset.
Settings With(const Change& change) {
    Settings settings = UnsetSettings();
    change(settings);
    return settings;
}

const Change Nothing = [](Settings&) {};

struct Case {
    const char* what;
    std::string text;
    Change expected;
    std::vector<int> badLines;  // the numbers of the lines that must be named on stderr
};

// Runs each text through Parse and compares both results. The number of complaints must equal the
// number of bad lines and each bad line must be named, so a good line complained of, or a bad one
// reported twice, fails too.
void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.text);
        EXPECT_EQ(Describe(parsed.settings), Describe(With(c.expected))) << c.what;
        EXPECT_EQ(Lines(parsed.complaints), (int)c.badLines.size()) << c.what << ":\n" << parsed.complaints;
        for (int line : c.badLines) {
            std::string named = "settings.ini line " + std::to_string(line) + ": ";
            EXPECT_NE(parsed.complaints.find(named), std::string::npos) << c.what << ": line " << line << " not named:\n"
                                                                         << parsed.complaints;
        }
    }
}

TEST(SettingsFile, GoodFiles) {
    // None of these files may cause a complaint, as their lists of bad lines are empty. In
    // "key_mute = =" the line is split at its first equals sign and the second one is the key.
    CheckCases({
        {"empty", "", Nothing, {}},
        {"only comments and blank lines", "# a comment\n; another\n\n   \n\t\n", Nothing, {}},
        {"every name",
         "camera_zoom = off\nscreen_overlay = on\nfullscreen = on\nscale = 3\nmusic_volume = 40\nmusic_mute = on\n"
         "key_up = i\nkey_left = j\nkey_down = k\nkey_right = l\nkey_pause = p\nkey_mute = n\n"
         "records_server = https://board.example:8443/quorb\nrecords_name = Ana Lou\n",
         [](Settings& s) {
             s.cameraZoom = 0, s.screenOverlay = 1, s.fullscreen = 1, s.scale = 3, s.musicVolume = 40, s.musicMute = 1;
             // SDL 1.2 numbers its letter and punctuation keys by their ASCII codes, so a plain
             // character stands for the key.
             s.keys[ActionUp] = 'i', s.keys[ActionLeft] = 'j', s.keys[ActionDown] = 'k', s.keys[ActionRight] = 'l';
             s.keys[ActionPause] = 'p', s.keys[ActionMute] = 'n';
             strcpy(s.recordsServer, "https://board.example:8443/quorb");
             strcpy(s.recordsName, "Ana Lou");
         },
         {}},
        {"spacing, case, CR LF, a byte-order mark and no newline at the end",
         "\xEF\xBB\xBF  Camera_Zoom=NO\r\n\tscale\t=\tAUTO \r\nmusic_volume=0\r\nmusic_mute = False",
         [](Settings& s) { s.cameraZoom = 0, s.scale = SettingsScaleAuto, s.musicVolume = 0, s.musicMute = 0; },
         {}},
        {"the other ways of saying on and off, the limits of the numbers",
         "camera_zoom = 1\nscreen_overlay = yes\nfullscreen = true\nscale = 8\nmusic_volume = 100\n",
         [](Settings& s) { s.cameraZoom = 1, s.screenOverlay = 1, s.fullscreen = 1, s.scale = 8, s.musicVolume = 100; },
         {}},
        {"the later of two lines wins", "scale = 2\nscale = 5\nmusic_mute = on\nmusic_mute = off\n",
         [](Settings& s) { s.scale = 5, s.musicMute = 0; }, {}},
        {"key names: upper case, named keys, punctuation",
         "key_up = Z\nkey_left = left shift\nkey_down = Keypad 2\nkey_right = ;\nkey_pause = f5\nkey_mute = =\n",
         [](Settings& s) {
             // The upper-case Z in the file must give the lower-case key, since SDL 1.2 has no key
             // numbers for capital letters.
             s.keys[ActionUp] = 'z', s.keys[ActionLeft] = SDLK_LSHIFT, s.keys[ActionDown] = SDLK_KP2;
             s.keys[ActionRight] = ';', s.keys[ActionPause] = SDLK_F5, s.keys[ActionMute] = '=';
         },
         {}},
        {"UTF-8 in a name, an empty server", "records_name = Zoë\nrecords_server =\n",
         [](Settings& s) { strcpy(s.recordsName, "Zoë"); }, {}},
    });
}

TEST(SettingsFile, BadLinesAreNamedAndLeftOutTheRestIsUsed) {
    CheckCases({
        {"unknown names", "volume = 50\ncamera_zoom = off\ncamera zoom = on\nkey_fire = x\n",
         [](Settings& s) { s.cameraZoom = 0; }, {1, 3, 4}},
        {"bad numbers",
         "music_volume = 101\nmusic_volume = -5\nmusic_volume = 1e2\nmusic_volume = 0x10\nmusic_volume = 5 0\n"
         "music_volume =\nmusic_volume = 1000\nscale = 0\nscale = 9\nscale = 2x\nscale = +2\nmusic_volume = 77\n",
         [](Settings& s) { s.musicVolume = 77; }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"bad switches and keys",
         "camera_zoom = maybe\nfullscreen =\nmusic_mute = onn\nkey_up = ww\nkey_up = %\nkey_up = page  up\n"
         "key_left = \xC3\xA9\nkey_down = s\n",
         [](Settings& s) { s.keys[ActionDown] = 's'; }, {1, 2, 3, 4, 5, 6, 7}},
        {"no equals sign", "fullscreen on\n[quorb]\nfullscreen = on\n", [](Settings& s) { s.fullscreen = 1; }, {1, 2}},
        {"a name too long for the board", "records_name = " + std::string(RecordsNameSize, 'n') + "\nrecords_name = Ed\n",
         [](Settings& s) { strcpy(s.recordsName, "Ed"); }, {1}},
    });
}

TEST(SettingsFile, HostileFiles) {
    std::string junk;
    // The newline byte is replaced by a zero so that all 256 bytes stay on a single line and give
    // a single complaint.
    for (int i = 0; i < 256; i++) junk += (char)(i == '\n' ? 0 : i);
    // An overlong line still counts as one, so the lines after it keep their numbers and are read.
    // The server line has 17 characters before its value, which makes it exactly SettingsMaxLine
    // long. The text with a NUL is built with its length, 40, because a string made from the bare
    // literal would end at the NUL.
    CheckCases({
        {"a very long line between good ones",
         "scale = 2\n" + std::string(100000, 'x') + " = on\nmusic_mute = on\n",
         [](Settings& s) { s.scale = 2, s.musicMute = 1; }, {2}},
        {"a long value on a line just within the limit",
         "records_server = " + std::string(SettingsMaxLine - 17, 'h') + "\nfullscreen = on\n",
         [](Settings& s) { s.fullscreen = 1; }, {1}},
        {"every byte value on one line", "fullscreen = on\n" + junk + "\nscale = 4\n",
         [](Settings& s) { s.fullscreen = 1, s.scale = 4; }, {2}},
        {"a NUL inside a good-looking line", std::string("camera_zoom = o\0ff\nscreen_overlay = off\n", 40),
         [](Settings& s) { s.screenOverlay = 0; }, {1}},
        {"terminal escapes", "\x1b[2J\x1b[31m = on\nrecords_name = a\x1b]0;pwned\x07\n", Nothing, {1, 2}},
        {"only newlines and CRs", std::string(5000, '\n') + "\r\r\n", Nothing, {5001}},
        {"binary junk, no newline at all", junk + junk, Nothing, {1}},
    });
}

// What the game writes, it reads back as it was; what was not set is not written.
TEST(SettingsFile, WrittenFilesReadBackTheSame) {
    // Zero and off are set values here, not the same as unset, so they have to be written and read
    // back as well. The '#' key checks that a character which starts a comment line survives as a
    // value.
    Settings full = With([](Settings& s) {
        s.cameraZoom = 0, s.screenOverlay = 1, s.fullscreen = 0, s.scale = SettingsScaleAuto, s.musicVolume = 0;
        s.musicMute = 1, s.keys[ActionUp] = SDLK_UP, s.keys[ActionLeft] = 'q', s.keys[ActionDown] = SDLK_KP_ENTER;
        s.keys[ActionRight] = '#', s.keys[ActionPause] = SDLK_F12, s.keys[ActionMute] = SDLK_SPACE;
        // The longest server that fits: memset writes no closing zero, so the last byte must still
        // be the one UnsetSettings left there.
        memset(s.recordsServer, 's', RecordsServerSize - 1);
        strcpy(s.recordsName, "Ana Lou");
    });
    Settings partial = With([](Settings& s) { s.musicVolume = 55; });
    for (const Settings& settings : {full, partial, UnsetSettings()}) {
        char text[8192];
        size_t size = FormatSettings(settings, text, sizeof text);
        // Even settings with nothing set must give some text, so a size of zero means that
        // formatting failed.
        ASSERT_GT(size, 0u);
        Parsed parsed = Parse(std::string(text, size));
        EXPECT_EQ(Describe(parsed.settings), Describe(settings)) << std::string(text, size);
        EXPECT_EQ(parsed.complaints, "");
    }
    char text[8192];
    // FormatSettings fills the buffer while the arguments are evaluated, before the string copies
    // from it.
    std::string written(text, FormatSettings(partial, text, sizeof text));
    // The newline in front makes this match a whole line and not the tail of another one.
    EXPECT_NE(written.find("\nmusic_volume = 55\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("scale"), std::string::npos) << written;
}

class SettingsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { folder = EnterTempDir(); }
    std::string folder;
};

TEST_F(SettingsFileOnDisk, MissingHugeAndUnreadableFiles) {
    testing::internal::CaptureStderr();
    // Having no settings file is normal: it gives unset settings without a complaint, unlike the
    // folder further down.
    Settings missing = LoadSettingsFile(SettingsFileName);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Describe(missing), Describe(UnsetSettings()));

    // Beyond the size limit nothing is read, the line the limit cuts through included.
    std::string huge = "scale = 2\n";
    while (huge.size() < SettingsMaxFileBytes - 15) huge += "#" + std::string(98, '-') + "\n";
    // This line is 16 bytes long and starts at most 15 bytes before the limit, so its end always
    // falls beyond it. If the cut line were used, fullscreen would be set and the comparison below
    // would fail.
    huge += "fullscreen = on\n";
    WriteTextFile(SettingsFileName, huge + std::string(SettingsMaxFileBytes, 'y'));
    testing::internal::CaptureStderr();
    Settings cut = LoadSettingsFile(SettingsFileName);
    std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Describe(cut), Describe(With([](Settings& s) { s.scale = 2; })));
    EXPECT_EQ(Lines(complaints), 1) << complaints;

    unlink(SettingsFileName);
    // A folder under the file's name can be neither read nor replaced as a file, so loading and
    // saving each have to fail with one complaint.
    mkdir(SettingsFileName, 0755);
    testing::internal::CaptureStderr();
    Settings folderInstead = LoadSettingsFile(SettingsFileName);
    complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Describe(folderInstead), Describe(UnsetSettings()));
    EXPECT_EQ(Lines(complaints), 1) << complaints;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettingsFile(SettingsFileName, With([](Settings& s) { s.scale = 3; })));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
}

}  // namespace

TEST(SettingsFile, RaceSwitchReadsWritesAndComplains) {
    // The number 2 is refused although 1 is a way of saying on for the other switches: a switch is
    // not read as any number but zero.
    CheckCases({
        {"off", "race = off\n", [](Settings& s) { s.race = 0; }, {}},
        {"on, in other words", "Race = YES\n", [](Settings& s) { s.race = 1; }, {}},
        {"not a switch", "race = ghost\nrace = 2\n", Nothing, {1, 2}},
    });
    // Both values differ from unset, so "race = off" has to be written out too and not dropped as
    // if nothing had been chosen.
    for (int race : {0, 1}) {
        Settings settings = UnsetSettings();
        settings.race = race;
        char text[1024];
        size_t size = FormatSettings(settings, text, sizeof text);
        std::string written(text, size);
        EXPECT_NE(written.find(race ? "race = on\n" : "race = off\n"), std::string::npos) << written;
        EXPECT_EQ(Describe(Parse(written).settings), Describe(settings));
    }
}
