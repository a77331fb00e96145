#include "DrawProjectFixture.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "datalibraries/PresentationLibrary.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/RecordedStreamBuilder.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "startup/IStateProcessor.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "support/ProgramOutput.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/events/BasicEvents.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

std::vector<fs::path> Videos(const fs::path& folder)
{
    std::vector<fs::path> videos;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".mp4")
            videos.push_back(it->path());
    return videos;
}

// A narration's recording of `seconds` one-second entries. The recorded head and
// viewer place the viewer, without which a video counts its frames as skipped.
NarrationTest::Stream ViewerStream(int seconds)
{
    const glm::vec3 eye(0.0f, -3.0f, 1.5f);
    const glm::mat4 head = glm::translate(glm::mat4(1.0f), eye);
    NarrationTest::Stream stream;
    for (int i = 0; i <= seconds; ++i)
        stream.Entry(double(i), NarrationTest::Records()
                                    .Skybox(i % 3)
                                    .Head(head)
                                    .Vec3(IStateProcessor::NarrationViewerPosition, eye + glm::vec3(0.0f, 0.0f, 0.01f * i))
                                    .Vec3(IStateProcessor::NarrationViewerLookDirection, glm::vec3(0.0f, 1.0f, 0.0f)));
    return stream;
}

// The frames ffprobe decodes from the video's picture stream.
int ProbedFrames(const fs::path& video)
{
    const std::string probed = ZvTest::ProgramOutput("ffprobe -v error -count_frames -select_streams v -show_entries "
                                                     "stream=nb_read_frames -of csv=p=0 '" +
                                                     video.string() + "'");
    return std::atoi(probed.c_str());
}

class KeyFrameVideoTest : public ZvTest::DrawProjectFixture
{
protected:
    void SetUp() override
    {
        DrawProjectFixture::SetUp();
        setenv("XDG_VIDEOS_DIR", (m_dir / "Videos").string().c_str(), 1);
        // Small and short, so that the test stays quick: 96 x 54 at 10 frames per second.
        ConfigManager::SetStringVariable("videoCaptureMode", "Normal");
        ConfigManager::SetIntVariable("videoCaptureResolution", 54);
        ConfigManager::SetIntVariable("captureFrameRate", 10);
        ConfigManager::SetFloatVariable("captureBitRateMbps", 1.0f);
    }
    void TearDown() override
    {
        unsetenv("XDG_VIDEOS_DIR");
        DrawProjectFixture::TearDown();
    }

    // Three of the user's keys, one second in all: the recorded head, which the camera
    // flies, looks at the project from the left, the front and the right.
    void AddThreeKeys()
    {
        Core* core = m_app.GetCore();
        const std::shared_ptr<ITrack> track = core->GetKeyFrameManager()->GetKeyFrameTrack(1);
        ASSERT_NE(track, nullptr);
        const int32_t times[] = {0, 500, 1000};
        for (int i = 0; i < 3; ++i)
        {
            const glm::vec3 eye(1.5f * float(i - 1), -4.0f, 0.0f);
            const glm::vec3 look = glm::normalize(-eye);
            // The head looks along its -z axis.
            const glm::quat turn = glm::angleAxis(std::atan2(-look.x, look.y), glm::vec3(0.0f, 0.0f, 1.0f)) *
                                   glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
            KeyFrames::SetFirstHeadTransform(*core->GetWorldState(),
                                             glm::translate(glm::mat4(1.0f), eye) * glm::mat4_cast(turn));
            track->AddKeyFrameWithState(times[i], 0, true);
        }
        ASSERT_EQ(track->GetKeyFrames().size(), 3u);
    }

    // The frame loop of a capture: the off-screen frame, a block of voice, the capture
    // manager's clock, then the test's step (what drives the video: key frames, a
    // narration, a presentation); count frames, or with untilDone at most count until
    // the video is done. The frames run.
    int CaptureFrames(int count, bool untilDone, const std::function<void()>& step)
    {
        CaptureManager* capture = m_app.GetCore()->GetCaptureManager();
        const std::vector<char> voice(2708, 0);
        int frames = 0;
        for (; frames < count && (!untilDone || capture->HasCaptureReceiver()); ++frames)
        {
            m_app.DrawAll();
            capture->PushAudioBuffer(voice.data(), int32_t(voice.size()));
            capture->Update(0.1f);
            step();
        }
        if (untilDone)
            TaskManager::GetInstance().RunMainThreadJobs();
        return frames;
    }

    // The key frames' capture until its video is done.
    int RunCapture()
    {
        KeyFrameManager* keyFrames = m_app.GetCore()->GetKeyFrameManager();
        return CaptureFrames(100, true, [keyFrames] { keyFrames->Update(0.1f); });
    }
};

TEST_F(KeyFrameVideoTest, TheRKeyRecordsTheKeyFramesOfTheOpenedProjectAsAnMp4)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(AddThreeKeys());
    KeyFrameManager* keyFrames = m_app.GetCore()->GetKeyFrameManager();
    ASSERT_EQ(keyFrames->GetEndTime(), 1000);

    m_app.OnKeyPressed(TQ::BasicEvents::OnKeyEvent{TQ::BasicEvents::KeyR, 0, TQ::BasicEvents::KeyReleased});
    CaptureManager* capture = m_app.GetCore()->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    EXPECT_EQ(capture->GetCaptureReceiver()->GetSize(), glm::ivec2(96, 54));
    EXPECT_TRUE(keyFrames->GetShouldStartCapture());

    // One frame starts the capture; 11 frames then pass the end at 1 s (10 frames).
    EXPECT_EQ(RunCapture(), 12);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    EXPECT_FALSE(keyFrames->GetIsCapturing());
    EXPECT_EQ(keyFrames->GetTime(), 0);

    const std::vector<fs::path> videos = Videos(m_dir / "Videos");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0].parent_path().filename(), "Zovista");
    const std::string streams = ZvTest::ProgramOutput("ffprobe -v error -count_frames -show_entries stream=codec_name,codec_type,"
                                           "width,height,nb_read_frames -of csv=p=0 '" +
                                           videos[0].string() + "'");
    EXPECT_EQ(streams.substr(0, streams.find('\n')), "h264,video,96,54,11");
    EXPECT_NE(streams.find("\naac,audio,1"), std::string::npos) << streams;

    // The project is in the picture, and the view moves with the keys.
    const size_t frameBytes = 96 * 54;
    const std::string grey =
        ZvTest::ProgramOutput("ffmpeg -v error -i '" + videos[0].string() + "' -f rawvideo -pix_fmt gray -");
    ASSERT_EQ(grey.size(), frameBytes * 11);
    const std::string first = grey.substr(0, frameBytes);
    const std::string last = grey.substr(frameBytes * 10);
    int bright = 0;
    int differing = 0;
    for (size_t i = 0; i < frameBytes; ++i)
    {
        bright += uint8_t(first[i]) > 40 ? 1 : 0;
        differing += (uint8_t(first[i]) > 40) != (uint8_t(last[i]) > 40) ? 1 : 0;
    }
    EXPECT_GT(bright, 50);
    EXPECT_GT(differing, 20);
}

TEST_F(KeyFrameVideoTest, TheNarrationPlayersVideoRunsUntilItsEndTimeIsSet)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core* core = m_app.GetCore();
    core->GetNarrationPlayer()->RecordVideo();
    CaptureManager* capture = core->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    // The first frame starts the capture, four more are recorded; it goes on.
    for (int i = 0; i < 5; ++i)
    {
        m_app.DrawAll();
        capture->Update(0.1f);
    }
    ASSERT_TRUE(capture->HasCaptureReceiver());
    EXPECT_TRUE(core->GetKeyFrameManager()->GetIsCapturing());
    // The end of the narration sets the end time 0: one more frame, then the file closes.
    capture->GetCaptureReceiver()->SetEndTime(0);
    EXPECT_EQ(RunCapture(), 1);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    const std::vector<fs::path> videos = Videos(m_dir / "Videos");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(ZvTest::ProgramOutput("ffprobe -v error -count_frames -select_streams v -show_entries "
                         "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                         videos[0].string() + "'"),
              "h264,96,54,5\n");
}

TEST_F(KeyFrameVideoTest, ANarrationStoppedBeforeItsEndFinishesItsVideo)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core* core = m_app.GetCore();
    NarrationPlayer* player = core->GetNarrationPlayer();
    // Ten seconds of entries: far more than is played before the stop.
    const NarrationTest::Stream stream = ViewerStream(10);
    ASSERT_TRUE(player->PlayPresentation("Tour", stream.Handle()));
    player->RecordVideo();
    CaptureManager* capture = core->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    // The first frame starts the capture; about a second is recorded, the capture
    // being the narration's clock.
    CaptureFrames(11, false, [player] { player->Update(0.0); });
    ASSERT_TRUE(capture->HasCaptureReceiver());
    ASSERT_EQ(player->GetState(), NarrationPlayer::Playing);

    // The user's stop gives the capture its end: one more frame, then the file closes.
    ASSERT_TRUE(player->StopPlaying());
    EXPECT_LE(RunCapture(), 2);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    const std::vector<fs::path> videos = Videos(m_dir / "Videos");
    ASSERT_EQ(videos.size(), 1u);
    const int frames = ProbedFrames(videos[0]);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
}

// A narration paused after about a second and trimmed there: the trim stops the
// playback, and that ends the running video, which holds the frames played.
TEST_F(KeyFrameVideoTest, ATrimmedNarrationFinishesItsVideo)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core* core = m_app.GetCore();
    NarrationPlayer* player = core->GetNarrationPlayer();
    const NarrationTest::Stream stream = ViewerStream(10);
    ASSERT_TRUE(player->PlayPresentation("Tour", stream.Handle()));
    player->RecordVideo();
    CaptureManager* capture = core->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    CaptureFrames(11, false, [player] { player->Update(0.0); });
    ASSERT_TRUE(player->PausePlaying());
    ASSERT_TRUE(capture->HasCaptureReceiver());

    ASSERT_TRUE(player->TrimRemaining());
    EXPECT_NE(player->GetState(), NarrationPlayer::Playing);
    EXPECT_LE(RunCapture(), 2);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    const std::vector<fs::path> videos = Videos(m_dir / "Videos");
    ASSERT_EQ(videos.size(), 1u);
    const int frames = ProbedFrames(videos[0]);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
}

TEST_F(KeyFrameVideoTest, APresentationWhoseSecondNarrationCannotStartFinishesItsVideo)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    Core* core = m_app.GetCore();
    NarrationFile file;
    file.header.formatVersion = 1;
    file.narration.narrationDurationSeconds = 1;
    file.narration.recording = ViewerStream(1).Handle();
    PresentationFile::Narration first;
    first.narrationName = "First";
    first.narrationDurationSeconds = 1;
    first.narrationRecording = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), fs::path());
    TQSerialisation::SerialiseNarrationFile(first.narrationRecording, file);
    // The second item's narration file is cut short: it does not start.
    PresentationFile::Narration damaged = first;
    damaged.narrationName = "Second";
    damaged.narrationRecording = TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), fs::path());
    damaged.narrationRecording.Write("zvn", 3);
    damaged.narrationRecording.Seek(0);
    core->GetPresentationLibrary()->CreatePresentationFile(
        "Two", "A", "D", 0, {}, {}, {PresentationFile::NarrationItem, PresentationFile::NarrationItem},
        {first, damaged}, {});

    PresentationManager* presentations = core->GetPresentationManager();
    ASSERT_TRUE(presentations->PlayPresentation(std::string("Two"), 0));
    presentations->RecordVideo("Two");
    CaptureManager* capture = core->GetCaptureManager();
    ASSERT_TRUE(capture->HasCaptureReceiver());
    // The capture is the narration's clock; the presentation moves on once the first
    // narration ends, finds the second one unplayable and stops, ending the video.
    const int frames = CaptureFrames(100, true, [presentations] { presentations->Update(0.1f); });
    EXPECT_LT(frames, 20);
    EXPECT_EQ(presentations->GetState(), PresentationManager::Stopped);
    EXPECT_FALSE(capture->HasCaptureReceiver());
    const std::vector<fs::path> videos = Videos(m_dir / "Videos");
    ASSERT_EQ(videos.size(), 1u);
    const int probed = ProbedFrames(videos[0]);
    EXPECT_GE(probed, 8);
    EXPECT_LE(probed, 13);
}
} // namespace
