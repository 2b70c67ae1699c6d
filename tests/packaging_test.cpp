#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

// The launcher is run from a made-up installation in a temporary folder, laid out as make
// install lays it out; its "program" only writes down the folder it was started in.

namespace {

const char* const LauncherPath = "/games/quorb";
const char* const ProgramPath = "/lib/games/quorb/quorb";
const char* const MediaPath = "/share/games/quorb/Media";

std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

std::string Here() {
    char here[4096];
    return getcwd(here, sizeof here) ? here : "";
}

bool IsLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A space in every path: the launcher must quote them all.
        base = EnterTempDir() + "/a folder";
        prefix = base + "/prefix";
        home = base + "/home";
        std::string launcher = ReadFileBytes(BuildDir() + "/packaging/quorb");
        ASSERT_FALSE(launcher.empty()) << "the build configures the launcher";
        WriteTextFile(prefix + LauncherPath, launcher);
        WriteTextFile(prefix + ProgramPath, "#!/bin/sh\npwd -P > \"$LAUNCHER_TEST_REPORT\"\n"
                                            "printf '%s\\n' \"$@\" > \"$LAUNCHER_TEST_REPORT.args\"\n");
        chmod((prefix + LauncherPath).c_str(), 0755);
        chmod((prefix + ProgramPath).c_str(), 0755);
        WriteTextFile(prefix + MediaPath + "/Game/map.dat", "map\n");
        mkdir(home.c_str(), 0755);
    }

    // Runs the launcher at path with only the environment given (and PATH); returns its exit
    // status, with what it said in `said`.
    int Launch(const std::vector<std::string>& env, const std::string& path, const std::string& arguments = "") {
        std::string command = "env -i PATH=/usr/bin:/bin 'LAUNCHER_TEST_REPORT=" + base + "/report'";
        for (const std::string& setting : env) command += " '" + setting + "'";
        return RunCommand(command + " '" + path + "'" + arguments, said);
    }
    int Launch(const std::vector<std::string>& env) { return Launch(env, prefix + LauncherPath); }

    // The folder the program was started in, "" when it was not started.
    std::string StartedIn() {
        std::string report = ReadFileBytes(base + "/report");
        return report.empty() ? report : report.substr(0, report.size() - 1);
    }

    std::string base, prefix, home, said;
};

struct FolderCase {
    const char* what;
    const char* xdgDataHome;  // nullptr: not set; starting with '/': below the test's folder
    bool withHome;
    const char* folder;       // the player's folder expected, below the test's folder
};

const FolderCase FolderCases[] = {
    {"under HOME by default", nullptr, true, "/home/.local/share/quorb"},
    {"under XDG_DATA_HOME when set", "/data", true, "/data/quorb"},
    {"under XDG_DATA_HOME without HOME", "/data", false, "/data/quorb"},
    {"under HOME when XDG_DATA_HOME is relative", "relative", true, "/home/.local/share/quorb"},
    {"under HOME when XDG_DATA_HOME is empty", "", true, "/home/.local/share/quorb"},
};

TEST_F(LauncherTest, StartsTheGameInThePlayersFolderWithTheMediaLinkedThere) {
    for (const FolderCase& c : FolderCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = {"DISPLAY=:99"};
        if (c.withHome) env.push_back("HOME=" + home);
        if (c.xdgDataHome) env.push_back(std::string("XDG_DATA_HOME=") + (c.xdgDataHome[0] == '/' ? base : "") + c.xdgDataHome);
        remove((base + "/report").c_str());
        ASSERT_EQ(Launch(env), 0) << said;
        std::string folder = base + c.folder;
        EXPECT_EQ(StartedIn(), Resolved(folder));
        EXPECT_TRUE(IsLink(folder + "/Media"));
        EXPECT_EQ(Resolved(folder + "/Media"), Resolved(prefix + MediaPath));
    }
}

// The game runs in the player's folder, so a replay, a raced run or a map named from where the
// command was typed must reach it by its whole path; the player's other options pass on as they
// were, after the scale.
TEST_F(LauncherTest, HandsOnTheOptionsWithTheReplayByItsWholePath) {
    struct Case {
        const char* arguments;
        std::string expected;
    } cases[] = {
        {" --replay 'my run.qreplay' --fullscreen", "--scale\nauto\n--replay\n" + Here() + "/my run.qreplay\n--fullscreen\n"},
        {" --replay /tmp/run.qreplay", "--scale\nauto\n--replay\n/tmp/run.qreplay\n"},
        {" --scale 3 run.qreplay", "--scale\nauto\n--scale\n3\nrun.qreplay\n"},
        {" --replay", "--scale\nauto\n--replay\n"},
        {" --map mine.map --race ../best.qreplay", "--scale\nauto\n--map\n" + Here() + "/mine.map\n--race\n" + Here() + "/../best.qreplay\n"},
        {" --map /maps/mine.map", "--scale\nauto\n--map\n/maps/mine.map\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}, prefix + LauncherPath, c.arguments), 0) << said;
        EXPECT_EQ(ReadFileBytes(base + "/report.args"), c.expected);
    }
}

// The map editor's launcher starts it in the same folder as the game's, with the map named
// from where the command was typed handed on by its whole path, the window's size as it is.
TEST_F(LauncherTest, StartsTheEditorInThePlayersFolderWithTheMapByItsWholePath) {
    std::string launcher = ReadFileBytes(BuildDir() + "/packaging/quorb-editor");
    ASSERT_FALSE(launcher.empty()) << "the build configures the editor's launcher";
    WriteTextFile(prefix + "/games/quorb-editor", launcher);
    WriteTextFile(prefix + "/lib/games/quorb/quorb-editor", ReadFileBytes(prefix + ProgramPath));
    chmod((prefix + "/games/quorb-editor").c_str(), 0755);
    chmod((prefix + "/lib/games/quorb/quorb-editor").c_str(), 0755);
    struct Case {
        const char* arguments;
        std::string expected;
    } cases[] = {
        {" 'my map.map'", Here() + "/my map.map\n"},
        {" --size 1000x700 /tmp/a.map", "--size\n1000x700\n/tmp/a.map\n"},
        {"", "\n"},  // no map: the stand-in program prints one empty line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}, prefix + "/games/quorb-editor", c.arguments), 0) << said;
        EXPECT_EQ(StartedIn(), Resolved(home + "/.local/share/quorb"));
        EXPECT_EQ(ReadFileBytes(base + "/report.args"), c.expected);
        EXPECT_TRUE(IsLink(home + "/.local/share/quorb/Media"));
    }
}

// The automatic scale is the launcher's default only: a window choice the player's settings
// keep (as Alt+Enter last left it) is the game's to apply.
TEST_F(LauncherTest, LeavesTheWindowToTheSettingsWhenTheyKeepOne) {
    struct Case {
        const char* settings;  // nullptr: no settings file
        std::string expected;
    } cases[] = {
        {nullptr, "--scale\nauto\n--fit\n"},
        {"camera_zoom = off\n# scale = 2\n", "--scale\nauto\n--fit\n"},
        {"camera_zoom = off\nfullscreen = on\n", "--fit\n"},
        {"  scale= 3\n", "--fit\n"},
    };
    std::string file = home + "/.local/share/quorb/settings.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        remove(file.c_str());
        if (c.settings) WriteTextFile(file, c.settings);
        ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}, prefix + LauncherPath, " --fit"), 0) << said;
        EXPECT_EQ(ReadFileBytes(base + "/report.args"), c.expected);
    }
}

TEST_F(LauncherTest, FindsTheInstallationWhenStartedThroughALink) {
    MakeParentDirs(base + "/bin/quorb");
    ASSERT_EQ(symlink((prefix + LauncherPath).c_str(), (base + "/bin/quorb").c_str()), 0);
    ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}, base + "/bin/quorb"), 0) << said;
    EXPECT_EQ(Resolved(home + "/.local/share/quorb/Media"), Resolved(prefix + MediaPath));
}

TEST_F(LauncherTest, MendsAStaleMediaLinkButLeavesThePlayersOwnMediaFolderAlone) {
    std::string folder = home + "/.local/share/quorb";
    MakeParentDirs(folder + "/Media");
    ASSERT_EQ(symlink("/nonexistent/Media", (folder + "/Media").c_str()), 0);
    ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}), 0) << said;
    EXPECT_EQ(Resolved(folder + "/Media"), Resolved(prefix + MediaPath));

    remove((folder + "/Media").c_str());
    WriteTextFile(folder + "/Media/Game/map.dat", "the player's own map\n");
    ASSERT_EQ(Launch({"DISPLAY=:99", "HOME=" + home}), 0) << said;
    EXPECT_FALSE(IsLink(folder + "/Media"));
    EXPECT_FALSE(IsLink(folder + "/Media/Media")) << "nothing is put inside it either";
    EXPECT_EQ(ReadFileBytes(folder + "/Media/Game/map.dat"), "the player's own map\n");
}

struct RefusalCase {
    const char* what;
    bool blockFolder;   // XDG_DATA_HOME names a file, so the player's folder cannot be made
    bool withHome;
    bool withDisplay;
    bool withMedia;
    const char* message;
};

const RefusalCase RefusalCases[] = {
    {"the player's folder cannot be made", true, true, true, true, "cannot make or write to the folder"},
    {"neither HOME nor XDG_DATA_HOME is set", false, false, true, true, "neither HOME nor XDG_DATA_HOME is set"},
    {"there is no display", false, true, false, true, "no graphical display"},
    {"the installed media are missing", false, true, true, false, "media are missing"},
};

TEST_F(LauncherTest, RefusesWithAClearMessageAndDoesNotStartTheGame) {
    for (const RefusalCase& c : RefusalCases) {
        SCOPED_TRACE(c.what);
        remove((base + "/report").c_str());
        std::vector<std::string> env;
        if (c.withHome) env.push_back("HOME=" + home);
        if (c.withDisplay) env.push_back("DISPLAY=:99");
        if (c.blockFolder) {
            WriteTextFile(base + "/file", "");
            env.push_back("XDG_DATA_HOME=" + base + "/file");
        }
        std::string media = prefix + MediaPath, away = base + "/Media elsewhere";
        if (!c.withMedia) {
            ASSERT_EQ(rename(media.c_str(), away.c_str()), 0);
        }
        EXPECT_EQ(Launch(env), 1);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(StartedIn(), "");
        if (!c.withMedia) {
            ASSERT_EQ(rename(away.c_str(), media.c_str()), 0);
        }
    }
}

// The icon the build draws for the desktop, at each size installed.
TEST(DesktopIconTest, EachSizeIsSquareWithClearCornersAndAPaintedMiddle) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        std::string path = BuildDir() + "/packaging/icons/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/quorb.png";
        SDL_Surface* icon = IMG_Load(path.c_str());
        ASSERT_NE(icon, nullptr) << path;
        SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 32, 0xff, 0xff00, 0xff0000, 0xff000000);
        ASSERT_NE(rgba, nullptr);
        SDL_SetAlpha(icon, 0, 255);
        SDL_BlitSurface(icon, nullptr, rgba, nullptr);
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        const Uint32* px = (const Uint32*)rgba->pixels;
        int stride = rgba->pitch / 4;
        EXPECT_EQ(px[0] >> 24, 0u) << "the tile's corners are round";
        EXPECT_EQ(px[size / 2 * stride + size / 2] >> 24, 255u);
        std::set<Uint32> colours(px, px + size * stride);
        EXPECT_GE(colours.size(), 8u) << "the icon is more than a flat tile";
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(icon);
    }
}

}  // namespace
