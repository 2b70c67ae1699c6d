// Replays every kept fuzz input, the seeds and the ones that once found a fault.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "test_support.h"

// Gives the paths in whatever order the directory yields them. A folder that can't be opened gives
// an empty list, which Replay reports as a failure.
static std::vector<std::string> CorpusFiles(const std::string& target) {
    std::string folder = std::string(QUORB_SOURCE_DIR) + "/tests/fuzz-corpus/" + target;
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    while (dirent* entry = readdir(dir)) {
        // Skips the entries for the folder itself and its parent, along with hidden files.
        if (entry->d_name[0] != '.') files.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    return files;
}

// Feeds each file whole to one fuzz target. The target's return value is ignored, so a fault must
// show itself as a crash or a failure raised inside the target.
static void Replay(const std::string& target, int (*run)(const uint8_t*, size_t)) {
    EnterTempDir();
    PrepareFuzzFolder();
    std::vector<std::string> files = CorpusFiles(target);
    ASSERT_FALSE(files.empty()) << "no corpus for " << target;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty file gives size 0 and possibly a null pointer, which the target has to accept.
        run(bytes.data(), bytes.size());
    }
}

TEST(FuzzCorpusTest, MapFiles) { Replay("map", FuzzMapFile); }
TEST(FuzzCorpusTest, MapLibraryFiles) { Replay("mapfile", FuzzMapLibrary); }
TEST(FuzzCorpusTest, ReplayMapParts) { Replay("replaymap", FuzzReplayMapPart); }
TEST(FuzzCorpusTest, BestTimeFiles) { Replay("besttime", FuzzBestTimeFile); }
TEST(FuzzCorpusTest, MaskPictures) { Replay("masks", FuzzMaskPicture); }
TEST(FuzzCorpusTest, ReplayFiles) { Replay("replay", FuzzReplayFile); }
