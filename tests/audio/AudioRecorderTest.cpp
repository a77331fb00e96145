#include "audio/AudioRecorder.h"
#include "support/DecodedAudio.h"
#include "support/LogCapture.h"
#include "support/ProgramOutput.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

constexpr int kBlockSamples = 1354;
constexpr int kMp3FrameSamples = 576;
// What an MP3 decoder puts before the first sample: the encoder's delay plus the
// decoder's own, about two frames.
constexpr int kCodingDelaySamples = 2 * kMp3FrameSamples;

// A block of a 440 Hz tone continuing from the sample index given.
std::vector<char> ToneBlock(int firstSample)
{
    std::vector<char> bytes(size_t(kBlockSamples) * 2);
    for (int i = 0; i < kBlockSamples; ++i)
    {
        const auto value = int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(firstSample + i) / 12000.0));
        bytes[size_t(i) * 2] = char(value & 0xff);
        bytes[size_t(i) * 2 + 1] = char((value >> 8) & 0xff);
    }
    return bytes;
}

// Feeds whole blocks until at least the seconds given have gone in; the samples fed.
int FeedTone(AudioRecorder& recorder, double seconds)
{
    int fed = 0;
    while (fed < int(seconds * 12000.0))
    {
        const std::vector<char> block = ToneBlock(fed);
        recorder.EncodeSamples(block.data(), block.size());
        fed += kBlockSamples;
    }
    return fed;
}

std::string Probe(const fs::path& file, const std::string& entries)
{
    return ZvTest::ProgramOutput("ffprobe -v error -select_streams a:0 -show_entries " + entries +
                                 " -of default=nw=1 '" + file.string() + "' 2>/dev/null");
}

long DecodedSamples(const fs::path& file)
{
    return ZvTest::DecodedMonoSamples(file.string());
}

// Hands out the texts in order, as the clock would at each call.
struct ScriptedClock
{
    std::shared_ptr<std::deque<std::string>> texts = std::make_shared<std::deque<std::string>>();
    AudioRecorder::TimeText Function() const
    {
        return [texts = texts] {
            std::string text = texts->empty() ? std::string("1999-01-01_00-00-00") : texts->front();
            if (!texts->empty())
                texts->pop_front();
            return text;
        };
    }
};

class AudioRecorderTest : public testing::Test
{
protected:
    fs::path MusicFolder() const { return m_dir / "Music" / "Zovista"; }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_music{"XDG_MUSIC_DIR", (m_dir / "Music").string()};
};
} // namespace

TEST_F(AudioRecorderTest, TenSecondsOfToneDecodeAsMonoMp3WithTheirTail)
{
    AudioRecorder recorder;
    recorder.StartRecording();
    ASSERT_EQ(recorder.GetState(), AudioRecorder::kRecording);
    const int fed = FeedTone(recorder, 10.0);
    recorder.StopRecording();
    EXPECT_EQ(recorder.GetState(), AudioRecorder::kIdle);

    const fs::path file = recorder.GetFileName();
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(file.parent_path().parent_path(), MusicFolder());
    EXPECT_EQ(Probe(file, "stream=codec_name,sample_rate,channels"),
              "codec_name=mp3\nsample_rate=12000\nchannels=1\n");
    // 192 kbit/s is asked for; MP3 at 12000 Hz holds at most 64 kbit/s, which the
    // encoder writes.
    EXPECT_EQ(Probe(file, "stream=bit_rate"), "bit_rate=64000\n");

    // Every fed sample comes back, the last partial frame included, behind at most
    // the coding delay and the padding of one frame.
    const long decoded = DecodedSamples(file);
    EXPECT_GE(decoded, fed);
    EXPECT_LE(decoded, fed + kMp3FrameSamples + kCodingDelaySamples);
}

TEST_F(AudioRecorderTest, RecordingsOfARunShareTheFirstStartsFolderAndNeverReplaceEachOther)
{
    // An older run's folder does not count as this run's recordings.
    fs::create_directories(MusicFolder() / "2020-05-05_05-05-05");
    std::ofstream(MusicFolder() / "2020-05-05_05-05-05" / "2020-05-05_05-05-06.mp3") << "old";

    ScriptedClock clock;
    AudioRecorder recorder(clock.Function());
    EXPECT_TRUE(recorder.ListRecordings().empty());
    EXPECT_EQ(recorder.GetRecordingListsChanged(), std::make_pair(false, false));

    // First start: one text names the folder, the next the file.
    *clock.texts = {"2026-12-17_09-00-00", "2026-12-17_09-00-01", "2026-12-17_09-00-30", "2026-12-17_09-00-30",
                    "2026-12-17_09-00-30"};
    const std::vector<std::string> expected = {"2026-12-17_09-00-01.mp3", "2026-12-17_09-00-30.mp3",
                                               "2026-12-17_09-00-30_2.mp3", "2026-12-17_09-00-30_3.mp3"};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        recorder.StartRecording();
        ASSERT_EQ(recorder.GetState(), AudioRecorder::kRecording) << i;
        FeedTone(recorder, 0.2);
        recorder.SetRecordingListsChanged(false, false);
        recorder.StopRecording();
        EXPECT_EQ(recorder.GetRecordingListsChanged(), std::make_pair(true, true)) << i;
        EXPECT_EQ(recorder.GetAreMenusDirty(), std::make_pair(true, true)) << i;
        EXPECT_EQ(fs::path(recorder.GetFileName()), MusicFolder() / "2026-12-17_09-00-00" / expected[i]);
    }
    std::vector<std::string> listed = recorder.ListRecordings();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    for (const std::string& name : expected)
        EXPECT_GT(DecodedSamples(MusicFolder() / "2026-12-17_09-00-00" / name), 2000) << name;
}

TEST_F(AudioRecorderTest, BlocksWhileIdleOrOfAnOddByteCountEncodeNothing)
{
    AudioRecorder recorder;
    const std::vector<char> block = ToneBlock(0);
    // Idle: nothing is opened and nothing is kept for later.
    for (int i = 0; i < 20; ++i)
        recorder.EncodeSamples(block.data(), block.size());
    recorder.StopRecording();
    EXPECT_EQ(recorder.GetRecordingListsChanged(), std::make_pair(false, false));
    EXPECT_TRUE(recorder.ListRecordings().empty());

    recorder.StartRecording();
    int fed = 0;
    for (int i = 0; i < 10; ++i)
    {
        const std::vector<char> tone = ToneBlock(fed);
        recorder.EncodeSamples(tone.data(), tone.size());
        fed += kBlockSamples;
        recorder.EncodeSamples(tone.data(), tone.size() - 1);
        recorder.EncodeSamples(nullptr, tone.size());
        recorder.EncodeSamples(tone.data(), 0);
    }
    recorder.StopRecording();
    const long decoded = DecodedSamples(recorder.GetFileName());
    EXPECT_GE(decoded, fed);
    EXPECT_LE(decoded, fed + kMp3FrameSamples + kCodingDelaySamples);
}

TEST_F(AudioRecorderTest, AnUnwritableMusicFolderIsReportedAndLeavesTheRecorderIdle)
{
    // A file where the Music folder should be: no folder can be made beneath it.
    std::ofstream(m_dir / "blocked") << "not a folder";
    ZvTest::ScopedEnvironmentVariable music("XDG_MUSIC_DIR", (m_dir / "blocked" / "Music").string());
    ZvTest::LogCapture log;
    AudioRecorder recorder;
    recorder.StartRecording();
    EXPECT_TRUE(log.Contains("Cannot open file")) << log.Text();
    EXPECT_EQ(recorder.GetState(), AudioRecorder::kIdle);

    const std::vector<char> block = ToneBlock(0);
    recorder.EncodeSamples(block.data(), block.size());
    recorder.StopRecording();
    EXPECT_EQ(recorder.GetState(), AudioRecorder::kIdle);
    EXPECT_EQ(recorder.GetRecordingListsChanged(), std::make_pair(false, false));
    EXPECT_TRUE(recorder.ListRecordings().empty());
}

TEST_F(AudioRecorderTest, DestroyingARunningRecorderFinishesItsFile)
{
    std::string file;
    int fed = 0;
    {
        AudioRecorder recorder;
        recorder.StartRecording();
        fed = FeedTone(recorder, 1.0);
        file = recorder.GetFileName();
    }
    const long decoded = DecodedSamples(file);
    EXPECT_GE(decoded, fed);
    EXPECT_LE(decoded, fed + kMp3FrameSamples + kCodingDelaySamples);
}
