// Which SDL 1.2 the suite runs on. The suite runs on the original library and again on
// sdl12-compat (SDL 1.2's interface over SDL 2, what most current distributions ship);
// QUORB_EXPECT_SDL12 ("original" or "compat") names the one a run means to test, so a run that
// quietly resolved the other library fails here.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

// sdl12-compat numbers its releases from 1.2.50 on; the original ended at 1.2.15.
const int FirstCompatPatch = 50;

// The file a symbol was loaded from, links resolved as /proc/self/maps shows them.
std::string LibraryFileOf(void* symbol) {
    Dl_info info;
    if (!dladdr(symbol, &info) || !info.dli_fname) return "";
    char* real = realpath(info.dli_fname, nullptr);
    std::string file = real ? real : info.dli_fname;
    free(real);
    return file;
}

// Every file mapped into this process whose name holds the given library name.
std::set<std::string> MappedFiles(const std::string& library) {
    std::set<std::string> files;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        size_t path = line.find('/');
        if (path != std::string::npos && line.find(library, path) != std::string::npos) files.insert(line.substr(path));
    }
    return files;
}

}  // namespace

TEST(SdlLibraryTest, RunsOnTheExpectedSdl12) {
    const SDL_version* linked = SDL_Linked_Version();
    ASSERT_EQ(linked->major, 1);
    ASSERT_EQ(linked->minor, 2);
    std::string file = LibraryFileOf((void*)&SDL_Linked_Version);
    bool compat = linked->patch >= FirstCompatPatch;
    EXPECT_EQ(compat, file.find("/sdl12-compat/") != std::string::npos) << file << " reports 1.2." << (int)linked->patch;

    const char* expected = getenv("QUORB_EXPECT_SDL12");
    std::string want = expected ? expected : "";
    ASSERT_TRUE(want.empty() || want == "original" || want == "compat") << "QUORB_EXPECT_SDL12=" << want;
    if (!want.empty()) {
        std::string running = compat ? "compat" : "original";
        EXPECT_EQ(running, want) << file << " reports 1.2." << (int)linked->patch;
    }
    std::cout << "running on SDL 1.2." << (int)linked->patch << " from " << file << "\n";
}

// SDL_image and SDL_mixer are linked against the original's name: they must take the same
// library as the game, never load a second SDL beside it.
TEST(SdlLibraryTest, ImageAndMixerShareTheGamesSdl) {
    ASSERT_NE(IMG_Linked_Version(), nullptr);
    ASSERT_NE(Mix_Linked_Version(), nullptr);
    std::set<std::string> sdl = MappedFiles("libSDL-1.2.so");
    ASSERT_EQ(sdl.size(), 1u) << "SDL 1.2 files mapped: " << sdl.size();
    EXPECT_EQ(*sdl.begin(), LibraryFileOf((void*)&SDL_Linked_Version));
}
