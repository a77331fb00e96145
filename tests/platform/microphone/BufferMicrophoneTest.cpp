#include "platform/microphone/BufferMicrophone.h"
#include "platform/microphone/SphinxadMicrophone.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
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
} // namespace
