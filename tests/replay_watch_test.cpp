// Watching a replay in a real window (under Xvfb) against the autoplay tool's own pictures.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

TEST(ReplayWatchTest, TheWindowShowsTheRecordedRunFrameForFrame) {
    std::string root = GeneratedMediaRoot(), build = BuildDir();
    if (root.empty() || build.empty()) GTEST_SKIP() << "the media have not been generated";
    std::string output;
    int status = RunCommand("cd '" + root + "' && sh '" QUORB_SOURCE_DIR "/tests/replay_watch_check.sh' '" + build + "'",
                            output);
    if (status == 77) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
}
