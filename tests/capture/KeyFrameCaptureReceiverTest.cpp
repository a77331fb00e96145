#include "capture/CaptureHost.h"
#include "capture/KeyFrameCaptureReceiver.h"
#include "configsettings/ConfigManager.h"
#include "support/ProgramOutput.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

constexpr glm::ivec2 kSize(64, 48);

// One line per stream: codec name, kind and the number of frames decoded.
std::string ProbeStreams(const fs::path& file)
{
    return ZvTest::ProgramOutput("ffprobe -v error -count_frames -show_entries stream=codec_name,codec_type,nb_read_frames -of csv=p=0 '" +
               file.string() + "'");
}

// The bottom row red, every other row blue, stored bottom row first as the renderer
// hands its frames over.
Raster RedBottomRow()
{
    Raster frame = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(kSize, 1));
    for (int y = 0; y < kSize.y; ++y)
    {
        uint8_t* row = frame.GetScanLinePtr(y, 0, true);
        for (int x = 0; x < kSize.x; ++x)
        {
            row[3 * x] = y < 8 ? 220 : 0;
            row[3 * x + 2] = y < 8 ? 0 : 220;
        }
    }
    return frame;
}

// 16-bit mono silence with a tone, as the audio scene hands it over.
std::vector<char> VoiceBlock(int bytes)
{
    std::vector<char> block(size_t(bytes), 0);
    for (int i = 0; i + 1 < bytes; i += 2)
        block[size_t(i) + 1] = char((i / 2) % 24 < 12 ? 16 : -16);
    return block;
}

class SceneHost : public ICaptureHost
{
public:
    bool HasSurfacesToLoad() const override { return loading; }
    bool IsFirstUserAvatarReady() const override { return avatar; }
    bool loading = false;
    bool avatar = true;
};

class KeyFrameCaptureReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir);
        setenv("XDG_VIDEOS_DIR", (m_dir / "Videos").string().c_str(), 1);
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetIntVariable("captureFrameRate", 30);
        ConfigManager::SetFloatVariable("captureBitRateMbps", 2.0f);
    }
    void TearDown() override
    {
        boost::system::error_code error;
        fs::remove_all(m_dir, error);
        unsetenv("XDG_VIDEOS_DIR");
    }

    std::unique_ptr<KeyFrameCaptureReceiver> Make(int32_t durationMs, const std::string& stem = "clip",
                                                  glm::ivec2 size = kSize)
    {
        return std::make_unique<KeyFrameCaptureReceiver>((m_dir / stem).string(), size, durationMs, &m_host);
    }

    fs::path m_dir = fs::temp_directory_path() / fs::unique_path("video-%%%%-%%%%");
    SceneHost m_host;
};

TEST(KeyFrameCaptureSettings, CodecAndBitRateFollowTheSettings)
{
    struct Mode
    {
        const char* mode;
        bool hevc;
    };
    for (const Mode& c : {Mode{"Stereo for Phone", true}, Mode{"Stereo for PC", true}, Mode{"Stereo", true},
                          Mode{"Normal", false}, Mode{"", false}, Mode{"stereo for PC", false}, Mode{"Stere", false}})
        EXPECT_EQ(KeyFrameCaptureReceiver::UsesHevc(c.mode), c.hevc) << c.mode;

    struct Rate
    {
        float mbps;
        int64_t bitsPerSecond;
    };
    for (const Rate& c : {Rate{2.9f, 2000000}, Rate{0.5f, 0}, Rate{20.0f, 20000000}, Rate{1.0f, 1000000}})
        EXPECT_EQ(KeyFrameCaptureReceiver::BitRateFromMbps(c.mbps), c.bitsPerSecond) << c.mbps;
}

TEST_F(KeyFrameCaptureReceiverTest, TheFrameClockCountsSkippedFramesAndEndsPastTheEndTime)
{
    // 100 ms at 30 frames per second: done once the clock passes 3 frames.
    std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(100);
    ASSERT_TRUE(receiver->IsReady());
    EXPECT_EQ(receiver->GetVideoBitRate(), 2000000);
    EXPECT_EQ(receiver->GetVideoCodecName(), "h264");
    EXPECT_EQ(receiver->GetSize(), kSize);
    EXPECT_FLOAT_EQ(receiver->GetFOV(), 75.0f);
    EXPECT_TRUE(receiver->IsOffscreen());
    EXPECT_FALSE(receiver->IsAlphaNeeded());

    EXPECT_FLOAT_EQ(receiver->GetNextFrameTime(), 0.0f);
    receiver->PushFrame(RedBottomRow());
    receiver->PushFrame(Raster());
    EXPECT_EQ(receiver->GetEncodedFrames(), 1);
    EXPECT_EQ(receiver->GetSkippedFrames(), 1);
    EXPECT_FLOAT_EQ(receiver->GetNextFrameTime(), 2.0f / 30.0f);
    receiver->PushFrame(RedBottomRow());
    EXPECT_FALSE(receiver->IsDone());
    receiver->PushFrame(RedBottomRow());
    EXPECT_TRUE(receiver->IsDone());

    // The open-ended end time never ends the video; 0 ends it once a frame was taken.
    std::unique_ptr<KeyFrameCaptureReceiver> open = Make(2147483647, "open");
    open->SetEndTime(2147483647);
    for (int i = 0; i < 5; ++i)
        open->PushFrame(Raster());
    EXPECT_FALSE(open->IsDone());
    std::unique_ptr<KeyFrameCaptureReceiver> stopped = Make(2147483647, "stopped");
    stopped->SetEndTime(0);
    EXPECT_FALSE(stopped->IsDone());
    stopped->PushFrame(Raster());
    EXPECT_TRUE(stopped->IsDone());
}

TEST_F(KeyFrameCaptureReceiverTest, TenSecondsAtThirtyFramesEndAfterTheThreeHundredAndFirstFrame)
{
    std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(10000);
    for (int i = 0; i < 300; ++i)
        receiver->PushFrame(Raster());
    EXPECT_FALSE(receiver->IsDone());
    receiver->PushFrame(Raster());
    EXPECT_TRUE(receiver->IsDone());
}

TEST_F(KeyFrameCaptureReceiverTest, VoiceBlocksAreCutIntoWholeEncoderFrames)
{
    std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000);
    const std::vector<char> block = VoiceBlock(2708);
    struct Step
    {
        int carried;
        int64_t samples;
    };
    for (const Step& expected : {Step{660, 1024}, Step{1320, 2048}, Step{1980, 3072}, Step{592, 5120}})
    {
        receiver->PushAudioBuffer(block.data(), int32_t(block.size()));
        EXPECT_EQ(receiver->GetCarriedBytes(), expected.carried);
        EXPECT_EQ(receiver->GetAudioSamples(), expected.samples);
    }
    // Nothing to take.
    receiver->PushAudioBuffer(nullptr, 100);
    receiver->PushAudioBuffer(block.data(), -5);
    EXPECT_EQ(receiver->GetCarriedBytes(), 592);
}

TEST_F(KeyFrameCaptureReceiverTest, TheFileHoldsEveryFrameUprightAndTheVoice)
{
    const fs::path file = m_dir / "clip.mp4";
    {
        std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000);
        const std::vector<char> block = VoiceBlock(2708);
        for (int i = 0; i < 30; ++i)
        {
            receiver->PushFrame(RedBottomRow());
            receiver->PushAudioBuffer(block.data(), int32_t(block.size()));
        }
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_EQ(ProbeStreams(file), "h264,video,30\naac,audio,39\n");

    // The first picture, top row first: blue above, red at the bottom.
    const std::string rgb =
        ZvTest::ProgramOutput("ffmpeg -v error -i '" + file.string() + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), size_t(kSize.x * kSize.y * 3));
    const auto pixel = [&rgb](int x, int y, int channel) {
        return int(uint8_t(rgb[size_t((y * kSize.x + x) * 3 + channel)]));
    };
    EXPECT_GT(pixel(32, 2, 2), 150);
    EXPECT_LT(pixel(32, 2, 0), 60);
    EXPECT_GT(pixel(32, kSize.y - 2, 0), 150);
    EXPECT_LT(pixel(32, kSize.y - 2, 2), 60);

    // At a low frame rate too, the last picture lasts its frame and stays in the video.
    ConfigManager::SetIntVariable("captureFrameRate", 10);
    {
        std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000, "slow");
        for (int i = 0; i < 11; ++i)
            receiver->PushFrame(RedBottomRow());
    }
    const std::string streams = ProbeStreams(m_dir / "slow.mp4");
    EXPECT_EQ(streams.substr(0, streams.find('\n')), "h264,video,11");
}

TEST_F(KeyFrameCaptureReceiverTest, TheStereoModesAreRecordedAsHevc)
{
    ConfigManager::SetStringVariable("videoCaptureMode", "Stereo for PC");
    const fs::path file = m_dir / "stereo.mp4";
    {
        std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000, "stereo");
        ASSERT_TRUE(receiver->IsReady());
        EXPECT_EQ(receiver->GetVideoCodecName(), "hevc");
        const std::vector<char> block = VoiceBlock(2708);
        for (int i = 0; i < 3; ++i)
        {
            receiver->PushFrame(RedBottomRow());
            receiver->PushAudioBuffer(block.data(), int32_t(block.size()));
        }
    }
    const std::string streams = ProbeStreams(file);
    EXPECT_EQ(streams.substr(0, streams.find('\n')), "hevc,video,3");
}

TEST_F(KeyFrameCaptureReceiverTest, AudioPacketsOnOneTimeStampAreWrittenOnce)
{
    // At one frame per second the first twelve thousand samples share time stamp 0.
    ConfigManager::SetIntVariable("captureFrameRate", 1);
    const fs::path file = m_dir / "slow.mp4";
    int32_t written = 0;
    {
        std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(5000, "slow");
        const std::vector<char> block = VoiceBlock(2048 * 30);
        receiver->PushFrame(RedBottomRow());
        receiver->PushAudioBuffer(block.data(), int32_t(block.size()));
        written = receiver->GetWrittenAudioPackets();
        EXPECT_EQ(receiver->GetAudioSamples(), 30 * 1024);
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 29);
    EXPECT_EQ(ZvTest::ProgramOutput("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file.string() + "'"),
              "h264\naac\n");
}

TEST_F(KeyFrameCaptureReceiverTest, AFrameOrSetUpThatDoesNotFitTakesNothing)
{
    std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000);
    Raster wrong = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(32, 24, 1));
    receiver->PushFrame(wrong);
    EXPECT_EQ(receiver->GetEncodedFrames(), 0);
    EXPECT_EQ(receiver->GetSkippedFrames(), 1);

    // An encoder that refuses the size (odd width) leaves a receiver that is done at once.
    std::unique_ptr<KeyFrameCaptureReceiver> odd = Make(1000, "odd", glm::ivec2(65, 48));
    EXPECT_FALSE(odd->IsReady());
    EXPECT_TRUE(odd->IsDone());
    Raster oddFrame = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(65, 48, 1));
    odd->PushFrame(oddFrame);
    const std::vector<char> block = VoiceBlock(2708);
    odd->PushAudioBuffer(block.data(), int32_t(block.size()));
    EXPECT_EQ(odd->GetEncodedFrames(), 0);
}

TEST_F(KeyFrameCaptureReceiverTest, FramesWaitForSurfacesAndTheFirstAvatar)
{
    std::unique_ptr<KeyFrameCaptureReceiver> receiver = Make(1000);
    EXPECT_TRUE(receiver->IsFrameNeeded());
    m_host.loading = true;
    EXPECT_FALSE(receiver->IsFrameNeeded());
    m_host.loading = false;
    m_host.avatar = false;
    EXPECT_FALSE(receiver->IsFrameNeeded());
}

TEST_F(KeyFrameCaptureReceiverTest, AFolderNamedAfterTheVideosFolderIsMadeUnlessItIsTheApplications)
{
    const fs::path videos = m_dir / "Videos" / "Zovista";
    Make(1000, "Trip/clip");
    EXPECT_TRUE(fs::is_directory(videos / "Trip"));
    // A video straight in the application's videos folder makes no folder inside it.
    std::make_unique<KeyFrameCaptureReceiver>((videos / "clip").string(), kSize, 1000, &m_host);
    EXPECT_TRUE(fs::exists(videos / "clip.mp4"));
    EXPECT_FALSE(fs::exists(videos / "Zovista"));
}
} // namespace
