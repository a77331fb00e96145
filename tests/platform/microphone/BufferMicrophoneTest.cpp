#include "platform/microphone/BufferMicrophone.h"
#include "platform/microphone/SphinxadMicrophone.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
TEST(BufferMicrophoneTest, ReadsTheRecordingInOrderThenFindsNothing)
{
    BufferMicrophone microphone({1, 2, 3, 4, 5});
    std::vector<int16_t> samples(3, 0);
    EXPECT_LT(microphone.Read(samples.data(), samples.size()), 0) << "not open yet";
    ASSERT_TRUE(microphone.Open(16000));
    EXPECT_EQ(microphone.Read(samples.data(), 3), 3);
    EXPECT_EQ(samples, (std::vector<int16_t>{1, 2, 3}));
    microphone.Append({6});
    EXPECT_EQ(microphone.Read(samples.data(), 3), 3);
    EXPECT_EQ(samples, (std::vector<int16_t>{4, 5, 6}));
    EXPECT_EQ(microphone.Read(samples.data(), 3), 0);
    EXPECT_EQ(microphone.Remaining(), 0u);
    microphone.Close();
    EXPECT_LT(microphone.Read(samples.data(), 3), 0);
}

TEST(BufferMicrophoneTest, RawFilesHoldLittleEndianSamples)
{
    const ZvTest::TempDir folder;
    const std::string even = (folder / "even.raw").string();
    const std::string odd = (folder / "odd.raw").string();
    std::ofstream(even, std::ios::binary).write("\x01\x00\xff\xff\x00\x80", 6);
    std::ofstream(odd, std::ios::binary).write("\x01\x00\xff", 3);

    auto microphone = BufferMicrophone::FromRawFile(even);
    ASSERT_NE(microphone, nullptr);
    ASSERT_TRUE(microphone->Open(16000));
    std::vector<int16_t> samples(4, 0);
    EXPECT_EQ(microphone->Read(samples.data(), samples.size()), 3);
    EXPECT_EQ(samples, (std::vector<int16_t>{1, -1, -32768, 0}));
    EXPECT_EQ(BufferMicrophone::FromRawFile(odd), nullptr);
    EXPECT_EQ(BufferMicrophone::FromRawFile((folder / "missing.raw").string()), nullptr);
}

TEST(SphinxadMicrophoneTest, ReadsNothingUntilOpened)
{
    SphinxadMicrophone microphone;
    int16_t sample = 0;
    EXPECT_LT(microphone.Read(&sample, 1), 0);
    microphone.Close();
}

// Without a sound server to record from, the capture device does not open, and
// nothing is printed on the process's error stream: the application says it once.
TEST(SphinxadMicrophoneTest, WithoutASoundServerItDoesNotOpenAndPrintsNothing)
{
    const ZvTest::TempDir folder;
    const std::string server = "unix:" + (folder / "no-server").string();
    const char* previous = std::getenv("PULSE_SERVER");
    const std::string kept = previous ? previous : "";
    ASSERT_EQ(setenv("PULSE_SERVER", server.c_str(), 1), 0);

    const std::string errors = (folder / "errors.txt").string();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(dup2(file, STDERR_FILENO), 0);
    SphinxadMicrophone microphone;
    const bool opened = microphone.Open(16000);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    if (previous)
        setenv("PULSE_SERVER", kept.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");

    EXPECT_FALSE(opened);
    int16_t sample = 0;
    EXPECT_LT(microphone.Read(&sample, 1), 0);
    std::ifstream printed(errors);
    std::stringstream text;
    text << printed.rdbuf();
    EXPECT_EQ(text.str(), "");
}
} // namespace
