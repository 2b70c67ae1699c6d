// The sound effects the build generated, read byte by byte as any WAV reader would: a plain PCM
// header in the one format every build's mixer takes, a length that suits the sound, a peak
// loud enough to hear and below full scale, and ends at rest so that nothing clicks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct SoundFileCase {
    const char* file;
    double shortest, longest;  // seconds
    double quietestPeak;       // the peak at least, as a share of full scale
};

const SoundFileCase SoundFileCases[] = {
    {"shot_1.wav", 0.1, 0.4, 0.2},  {"shot_2.wav", 0.1, 0.4, 0.2},  {"shot_3.wav", 0.1, 0.4, 0.2},
    {"shot_4.wav", 0.1, 0.4, 0.2},  {"wall_1.wav", 0.1, 0.5, 0.15}, {"wall_2.wav", 0.1, 0.5, 0.15},
    {"wall_3.wav", 0.1, 0.5, 0.15}, {"hit_1.wav", 0.05, 0.3, 0.15}, {"hit_2.wav", 0.05, 0.3, 0.15},
    {"hit_3.wav", 0.05, 0.3, 0.15}, {"death_1.wav", 0.3, 1.0, 0.2}, {"death_2.wav", 0.3, 1.0, 0.2},
    {"death_3.wav", 0.3, 1.0, 0.2}, {"death_4.wav", 0.3, 1.0, 0.2}, {"hurt_1.wav", 0.1, 0.5, 0.2},
    {"hurt_2.wav", 0.1, 0.5, 0.2},  {"hurt_3.wav", 0.1, 0.5, 0.2},  {"heartbeat.wav", 0.3, 0.8, 0.2},
    {"won.wav", 0.8, 3.0, 0.3},     {"lost.wav", 0.8, 3.0, 0.3},    {"click.wav", 0.02, 0.15, 0.1},
};

uint32_t Little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--) value = value << 8 | (unsigned char)bytes[at + i];
    return value;
}

// The samples of a canonical 16-bit mono 22050 Hz PCM file; empty, with why, when it is not one.
std::vector<int16_t> ReadMonoPcm(const std::string& bytes, std::string& why) {
    std::vector<int16_t> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") || bytes.compare(36, 4, "data")) {
        why = "no RIFF/WAVE header with fmt and data chunks";
        return samples;
    }
    if (Little(bytes, 4, 4) != bytes.size() - 8) why = "the RIFF size is not the file's";
    else if (Little(bytes, 16, 4) != 16 || Little(bytes, 20, 2) != 1) why = "not plain PCM";
    else if (Little(bytes, 22, 2) != 1 || Little(bytes, 24, 4) != 22050) why = "not mono at 22050 Hz";
    else if (Little(bytes, 28, 4) != 44100 || Little(bytes, 32, 2) != 2 || Little(bytes, 34, 2) != 16) why = "not 16-bit";
    else if (Little(bytes, 40, 4) != bytes.size() - 44 || bytes.size() % 2) why = "the data size is not the file's";
    if (!why.empty()) return samples;
    for (size_t at = 44; at < bytes.size(); at += 2) samples.push_back((int16_t)Little(bytes, at, 2));
    return samples;
}

class SoundFilesTest : public ::testing::TestWithParam<SoundFileCase> {};

TEST_P(SoundFilesTest, IsACleanMonoPcmSoundOfItsLength) {
    const SoundFileCase& c = GetParam();
    std::string bytes = ReadFileBytes(GeneratedMediaRoot() + "/Media/Game/sounds/" + c.file);
    std::string why;
    std::vector<int16_t> samples = ReadMonoPcm(bytes, why);
    ASSERT_TRUE(why.empty()) << why;
    double seconds = samples.size() / 22050.0;
    EXPECT_GE(seconds, c.shortest);
    EXPECT_LE(seconds, c.longest);
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs((int)s));
    EXPECT_GE(peak, c.quietestPeak * 32767) << "loud enough to hear";
    EXPECT_LE(peak, 0.8 * 32767) << "room left below full scale for the sounds to overlap";
    // At rest at both ends, rising from silence no faster than to the peak in a millisecond and
    // falling back to it over the last ten: a wave that starts or stops in mid-swing clicks.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    for (size_t i = 0; i < 220; i++) {
        if (i < 22) {
            EXPECT_LE(std::abs(samples[i]), peak * (double)i / 22) << "start, sample " << i;
        }
        EXPECT_LE(std::abs(samples[samples.size() - 1 - i]), peak * (double)i / 220) << "end, " << i << " before";
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, SoundFilesTest, ::testing::ValuesIn(SoundFileCases),
                         [](const ::testing::TestParamInfo<SoundFileCase>& info) {
                             std::string name = info.param.file;
                             name.resize(name.size() - 4);
                             return name;
                         });

// The generator writes the same bytes again: the sounds are part of the reproducible media.
// (The Windows build ships the media the Linux build made and has no generator of its own.)
#ifndef _WIN32
TEST(SoundFilesRegenerated, AreTheSameBytes) {
    std::string folder = EnterTempDir();
    std::string output;
    ASSERT_EQ(RunBuiltTool("tools/mediagen/quorb-mediagen", folder + "/Media", output), 0) << output;
    for (const SoundFileCase& c : SoundFileCases) {
        std::string again = ReadFileBytes(folder + "/Media/Game/sounds/" + c.file);
        std::string built = ReadFileBytes(GeneratedMediaRoot() + "/Media/Game/sounds/" + c.file);
        EXPECT_FALSE(again.empty()) << c.file;
        EXPECT_TRUE(again == built) << c.file;
    }
}
#endif

}  // namespace
