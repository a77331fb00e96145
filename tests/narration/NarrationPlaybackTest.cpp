#include "NarrationPlayerRig.h"

#include "network/UDPPacketHeader.h"
#include "support/MemoryFiles.h"
#include "support/ScopedEnvironmentVariable.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace NarrationTest;
using GS = StateSync::GlobalState;

namespace
{
class NarrationPlaybackTest : public PlayerTest
{
protected:
    // Entries at 0, 0.5 and 1.0 s, each setting the skybox to 1, 2 and 3.
    void SaveThreeSteps(const std::string& name)
    {
        Save(name, Stream()
                       .Entry(0.0, Records().Skybox(1))
                       .Entry(0.5, Records().Skybox(2))
                       .Entry(1.0, Records().Skybox(3)));
    }
};
} // namespace

TEST_F(NarrationPlaybackTest, DueEntriesAreAppliedByTheClock)
{
    SaveThreeSteps("Tour");
    NarrationPlayer& player = ClientPlayer();
    // Playing resets the world state so that the stream rebuilds it.
    std::memset(live.GetGlobalBytes() + offsetof(GS, skyboxID), 0x7F, 4);
    ASSERT_TRUE(player.Play("Tour"));
    EXPECT_EQ(player.GetState(), NarrationPlayer::Playing);
    EXPECT_NE(Skybox(live), 0x7F7F7F7F);
    EXPECT_EQ(scripted.published, std::vector<int>{2});
    EXPECT_TRUE(scripted.narrationPlaying);

    const int expected[] = {1, 2, 2, 3};
    for (int frame = 0; frame < 4; ++frame)
    {
        live.m_hasChanged = false;
        player.Update(0.25);
        EXPECT_EQ(Skybox(live), expected[frame]) << "update " << frame + 1;
    }
    // The next update finds the end of the stream and stops.
    player.Update(0.25);
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_FALSE(scripted.narrationPlaying);
    EXPECT_EQ(scripted.published.back(), 0);
}

TEST_F(NarrationPlaybackTest, LongFramesHoldTheClockAndTheMultiplierScalesIt)
{
    SaveThreeSteps("Tour");
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    player.Update(0.6);
    EXPECT_FLOAT_EQ(player.GetElapsedSeconds(), 0.0f);
    player.SetNextTimeMultiplier(2.0f);
    player.Update(0.1);
    EXPECT_NEAR(player.GetElapsedSeconds(), 0.2, 1e-6);
    // Fast forward ends after one update.
    player.SetFastForwardPressed(true);
    player.Update(0.1);
    EXPECT_NEAR(player.GetElapsedSeconds(), 0.4, 1e-6);
    EXPECT_FLOAT_EQ(player.GetNextTimeMultiplier(), 1.0f);
    player.Update(0.1);
    EXPECT_NEAR(player.GetElapsedSeconds(), 0.5, 1e-6);
    EXPECT_EQ(Skybox(live), 2);
}

TEST_F(NarrationPlaybackTest, RefusalsLogTheirTextAndChangeNothing)
{
    SaveThreeSteps("Tour");
    NarrationPlayer& player = ClientPlayer();

    host.presentationState = 1;
    EXPECT_FALSE(player.Play("Tour"));
    EXPECT_TRUE(log.Contains("Unable to play narration because a presentation is playing."));
    host.presentationState = 0;

    log.Clear();
    EXPECT_FALSE(player.Play("Missing"));
    EXPECT_TRUE(log.Contains("Narration Library does not contain file 'Missing.zvn'"));
    EXPECT_TRUE(log.Contains("Recording named 'Missing' not found. Not playing."));
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);

    // A damaged file is refused with its reason, not thrown at the caller.
    Save("Broken", Stream().Entry(0.0, Records().Skybox(1)));
    boost::filesystem::resize_file(ProgramData() / "narration" / "Broken.zvn", 10);
    log.Clear();
    EXPECT_FALSE(player.Play("Broken"));
    EXPECT_TRUE(log.Contains("Narration 'Broken' could not be read"));
    EXPECT_TRUE(log.Contains("Recording named 'Broken' not found. Not playing."));

    log.Clear();
    EXPECT_FALSE(player.PausePlaying());
    EXPECT_TRUE(log.Contains("Must be playing to pause. Not pausing."));
    EXPECT_FALSE(player.ResumePlaying());
    EXPECT_TRUE(log.Contains("Must be paused to resume. Not resuming."));
    EXPECT_FALSE(player.TrimRemaining());
    EXPECT_TRUE(log.Contains("Must be paused to trim narration. Not trimming."));
    host.menus.clear();
    EXPECT_FALSE(player.StopPlaying());
    EXPECT_TRUE(log.Contains("NarrationPlayer is in wrong state to stop playing."));
    // The menu reset happens in every state.
    EXPECT_EQ(host.menus, std::vector<int>{0});
}

TEST_F(NarrationPlaybackTest, PlayWhileRecordingIsRefused)
{
    SaveThreeSteps("Tour");
    NarrationPlayer& player = Player();
    ASSERT_TRUE(player.StartRecording());
    EXPECT_FALSE(player.Play("Tour"));
    EXPECT_TRUE(log.Contains("NarrationPlayer is in wrong state for playing."));
    EXPECT_EQ(player.GetState(), NarrationPlayer::Recording);
}

TEST_F(NarrationPlaybackTest, APlayOfAnUnknownNameKeepsAWaitingRecording)
{
    NarrationPlayer& player = Player();
    player.RecordWithCountdown("Kept");
    ASSERT_TRUE(player.StartRecording());
    ASSERT_TRUE(player.StopRecording());
    EXPECT_FALSE(player.Play("Missing"));
    EXPECT_EQ(player.GetState(), NarrationPlayer::Recorded);
    player.SaveRecording();
    EXPECT_TRUE(library.HasFile("Kept.zvn"));
}

// A recording is outside input: a damaged stream ends playback with an error line
// and never throws out of the frame update.
TEST_F(NarrationPlaybackTest, DamagedStreamsStopPlaybackWithoutThrowing)
{
    const int32_t huge = 1 << 30;
    // What a reset world state holds.
    const int kDefaultSkybox = -1;
    const int32_t negative = -5;
    struct Case
    {
        const char* name;
        Stream stream;
        int skyboxAfter;
        bool stops;
    };
    const Case cases[] = {
        {"length past the end", Stream().Entry(0.0, Records().Skybox(4)).Raw("\0\0\0\0\0\0\0\0", 8).Raw(&huge, 4), 4,
         true},
        {"negative length", Stream().Raw("\0\0\0\0\0\0\0\0", 8).Raw(&negative, 4), kDefaultSkybox, true},
        {"time cut short", Stream().Entry(0.0, Records().Skybox(5)).Raw("\0\0\0", 3), 5, true},
        {"payload cut short", Stream().Entry(0.0, Records().U32(IStateProcessor::HeadTransform).I32(0).F32(1.0f)),
         kDefaultSkybox, true},
        // An unknown id skips the rest of its entry; the next entry still plays.
        {"unknown id", Stream().Entry(0.0, Records().U32(9999).Skybox(6)).Entry(0.1, Records().Skybox(7)), 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.reset();
        Save(c.name, c.stream);
        NarrationPlayer& narrator = ClientPlayer();
        ASSERT_TRUE(narrator.Play(c.name));
        log.Clear();
        EXPECT_NO_THROW(narrator.Update(0.25));
        EXPECT_EQ(Skybox(live), c.skyboxAfter);
        if (c.stops)
        {
            EXPECT_EQ(narrator.GetState(), NarrationPlayer::Idle);
            EXPECT_TRUE(log.Contains("E: ")) << log.Text();
            EXPECT_TRUE(log.Contains("its recording is damaged")) << log.Text();
        }
        else
        {
            EXPECT_EQ(narrator.GetState(), NarrationPlayer::Playing);
        }
    }
}

TEST_F(NarrationPlaybackTest, ASessionClientSendsEntriesToTheServer)
{
    const std::string small(100, 's');
    const std::string large(1400 - 34 + 1 - 4, 'l');
    Save("Tour", Stream()
                     .Entry(0.0, Records().Skybox(9))
                     .Entry(0.0, Records().Name(IStateProcessor::OpenedProject, large))
                     .Entry(0.0, Records()));
    scripted.state = 2;
    live.m_dynamicState.SetEntry(2, std::string("kept"));
    std::memset(live.GetGlobalBytes() + offsetof(GS, skyboxID), 0x11, 4);
    // The session's narration state says playing.
    live.GetGlobalBytes()[offsetof(GS, narrationState)] = 2;
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    player.Update(0.25);

    // The world state belongs to the session: neither reset nor written.
    EXPECT_EQ(Skybox(live), 0x11111111);
    ASSERT_EQ(scripted.packets.size(), 1u);
    const Network::Packet& packet = scripted.packets[0];
    ASSERT_EQ(packet.GetLength(), 34u + 8u);
    EXPECT_EQ(std::string(packet.GetData(), 4), "zv01");
    const std::string bytes(packet.GetData(), packet.GetLength());
    TQ::FileHandle view = ZvTest::ViewHandle(bytes);
    view.Seek(4);
    UDPPacketHeader header;
    TQSerialisation::ReadUDPPacketHeader(view, header);
    const uint8_t type = header.type;
    const uint32_t sequence = header.sequence;
    const uint16_t groupSize = header.groupSize;
    const uint64_t time = header.time;
    EXPECT_EQ(type, 'h');
    EXPECT_EQ(sequence, 0u);
    EXPECT_EQ(groupSize, 0);
    EXPECT_EQ(time, 0u);
    int32_t id = 0;
    std::memcpy(&id, packet.GetData() + 34, 4);
    EXPECT_EQ(id, IStateProcessor::SkyboxID);
    // The large entry (n + 34 > 1400) goes to the fragmenter, whole.
    ASSERT_EQ(scripted.fragments.size(), 1u);
    EXPECT_EQ(scripted.fragments[0].size(), 8u + large.size());
}

TEST_F(NarrationPlaybackTest, TrimKeepsThePlayedEntriesAndTheirDuration)
{
    Stream stream;
    for (int i = 0; i <= 8; ++i)
        stream.Entry(i * 1.0, Records().Skybox(i));
    Save("Tour", stream, 8);
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    for (int i = 0; i < 11; ++i)
        player.Update(0.5);
    // 5.5 s: the entries up to 5.0 s are applied.
    EXPECT_EQ(Skybox(live), 5);
    ASSERT_TRUE(player.PausePlaying());
    ASSERT_TRUE(player.TrimRemaining());
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_EQ(player.GetAreMenusDirty(), std::make_pair(true, true));

    const NarrationFile trimmed = ReadBack("Tour");
    EXPECT_EQ(trimmed.narration.narrationDurationSeconds, 5);
    Stream kept;
    for (int i = 0; i <= 5; ++i)
        kept.Entry(i * 1.0, Records().Skybox(i));
    const TQ::FileHandle& recording = trimmed.narration.recording;
    EXPECT_EQ(std::vector<char>(recording.GetPointerConst(), recording.GetPointerConst() + recording.GetSize()),
              kept.bytes);
}

TEST_F(NarrationPlaybackTest, RedubbingReplacesTheVoiceAndKeepsTheRest)
{
    Save("Tour", Stream().Entry(0.0, Records().Skybox(1).Voice(0.0, 'o').Skybox(2)));
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    player.SetIsRedubbingAudio(true);
    // A longer block than the buffer holds keeps only its first 2708 bytes.
    const std::string block = std::string(2708, 'n') + std::string(100, 'x');
    player.UpdateAudioBuffer(block.data(), block.size(), 1.0);
    player.Update(0.25);
    player.Update(0.25);
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_FALSE(player.GetIsRedubbingAudio());

    Stream expected;
    expected.Entry(0.0, Records().Skybox(1).Skybox(2));
    expected.Entry(0.0, Records().Voice(0.0, 'n'));
    const NarrationFile redubbed = ReadBack("Tour");
    const TQ::FileHandle& recording = redubbed.narration.recording;
    ASSERT_EQ(recording.GetSize(), 8u + 4u + 16u + 2740u);
    EXPECT_EQ(std::vector<char>(recording.GetPointerConst(), recording.GetPointerConst() + recording.GetSize()),
              expected.bytes);
}

TEST_F(NarrationPlaybackTest, ARestoreEndsWhenTheRecordedProjectsAreOpen)
{
    struct Case
    {
        const char* recorded;
        const char* open;
        bool stillRestoring;
    };
    const Case cases[] = {
        {"\n", "", false},
        {"Brain.zvg", "Brain.zvg", false},
        {"\n", "Heart.zvg", true},
        {"Brain.zvg", "Heart.zvg", true},
    };
    glm::mat4 head(1.0f);
    head[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.recorded) + " / " + c.open);
        player.reset();
        host.tools.clear();
        Save("Tour", Stream().Entry(0.0, Records()
                                             .Name(IStateProcessor::OpenedProject, c.recorded)
                                             .Name(IStateProcessor::AttachedProject, "\n")
                                             .Head(head)
                                             .U32(IStateProcessor::ToolNames)
                                             .I32(0)
                                             .I32(5)
                                             .Bytes("Laser")
                                             .I32(4)
                                             .Bytes("Grab")
                                             .Vec3(IStateProcessor::NarrationViewerPosition, glm::vec3(1, 2, 3)))
                         .Entry(5.0, Records()));
        host.currentProject = c.open;
        NarrationPlayer& narrator = ClientPlayer();
        ASSERT_TRUE(narrator.RestoreState("Tour"));
        narrator.Update(0.25);
        // The viewer placement ended the restore.
        EXPECT_EQ(narrator.GetState(), NarrationPlayer::Idle);
        EXPECT_EQ(narrator.GetIsRestoringState(), c.stillRestoring);
        EXPECT_EQ(host.worldPosition, glm::vec3(1, 2, 3));
        EXPECT_EQ(host.tools, (std::vector<std::pair<int, std::string>>{{1, "Grab"}, {0, "Laser"}}));
        EXPECT_FALSE(host.drone);
        library.RemoveFile("narration/Tour.zvn");
    }
}

TEST_F(NarrationPlaybackTest, TheViewerIsSeenFromOutsideBeyondFiveCentimetres)
{
    for (const float distance : {0.05f, 0.06f})
    {
        SCOPED_TRACE(distance);
        player.reset();
        glm::mat4 head(1.0f);
        head[3] = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
        Save("Tour", Stream().Entry(0.0, Records()
                                             .Head(head)
                                             .Vec3(IStateProcessor::NarrationViewerLookDirection, glm::vec3(0, 1, 0))
                                             .Vec3(IStateProcessor::NarrationViewerPosition,
                                                   glm::vec3(1.0f + distance, 0.0f, 0.0f)))
                         .Entry(5.0, Records()));
        NarrationPlayer& narrator = ClientPlayer();
        ASSERT_TRUE(narrator.Play("Tour"));
        narrator.Update(0.25);
        EXPECT_TRUE(narrator.GetHasAppliedViewerPosition());
        EXPECT_EQ(narrator.GetIsThirdPerson(), distance > 0.055f);
        EXPECT_EQ(host.worldPosition, glm::vec3(1.0f + distance, 0.0f, 0.0f));
        EXPECT_EQ(host.cameraDirection, glm::vec3(0, 1, 0));
        library.RemoveFile("narration/Tour.zvn");
    }
}

TEST_F(NarrationPlaybackTest, TheProjectSpinsWhileThePlayerIsIdle)
{
    NarrationPlayer& player = ClientPlayer();
    glm::mat4 start = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f));
    std::memcpy(live.GetGlobalBytes() + offsetof(GS, projectTransformation), glm::value_ptr(start), 64);
    live.GetGlobalBytes()[offsetof(GS, spinOn)] = 1;
    player.Update(1.0);
    glm::mat4 turned;
    std::memcpy(glm::value_ptr(turned), live.GetGlobalBytes() + offsetof(GS, projectTransformation), 64);
    EXPECT_NEAR(turned[0][0], std::cos(-0.5f), 1e-6);
    EXPECT_NEAR(turned[0][1], std::sin(-0.5f), 1e-6);
    EXPECT_EQ(glm::vec3(turned[3]), glm::vec3(4.0f, 5.0f, 6.0f));
    // Without the spin flag nothing turns.
    live.GetGlobalBytes()[offsetof(GS, spinOn)] = 0;
    player.Update(1.0);
    glm::mat4 still;
    std::memcpy(glm::value_ptr(still), live.GetGlobalBytes() + offsetof(GS, projectTransformation), 64);
    EXPECT_EQ(still, turned);
}

TEST_F(NarrationPlaybackTest, PresentationNarrationsFadeOutAndIn)
{
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.PlayPresentation("Item", Stream().Entry(0.0, Records().Skybox(3)).Entry(9.0, Records()).Handle()));
    for (int i = 0; i < 4; ++i)
        player.Update(0.5);
    // Dark after one second, held for another without the narration running.
    EXPECT_EQ(host.fades, (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(player.GetElapsedSeconds(), 0.0f);
    for (int i = 0; i < 4; ++i)
        player.Update(0.5);
    EXPECT_EQ(host.fades.back(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetElapsedSeconds(), 2.0f);
    EXPECT_EQ(Skybox(live), 3);
}

TEST_F(NarrationPlaybackTest, VideoExportPicksAFreeNameOfOneComponent)
{
    const boost::filesystem::path videos = m_dir / "videos";
    boost::filesystem::create_directories(videos);
    ZvTest::ScopedEnvironmentVariable folder("XDG_VIDEOS_DIR", videos.string());
    const boost::filesystem::path folderPath =
        TQ::FileSystem::GetAbsolutePath(boost::filesystem::path("Tour"), TQ::Location::UserVideos).parent_path();
    boost::filesystem::create_directories(folderPath);
    std::ofstream((folderPath / "Tour.mp4").string()) << "x";
    ConfigManager::SetStringVariable("videoCaptureMode", "Mono");
    ConfigManager::SetIntVariable("videoCaptureResolution", 1080);

    Save("Tour", Stream().Entry(0.0, Records().Skybox(1)));
    NarrationPlayer& player = ClientPlayer();
    ASSERT_TRUE(player.Play("Tour"));
    player.RecordVideo();
    const boost::filesystem::path first(host.video);
    EXPECT_EQ(first.filename(), "Tour2");
    EXPECT_TRUE(boost::filesystem::exists(first.parent_path() / "Tour.mp4"));
    EXPECT_EQ(host.videoSize, std::make_pair(1920, 1080));

    // A presentation's narration name cannot reach outside the videos folder.
    player.StopPlaying();
    ASSERT_TRUE(player.PlayPresentation("../../escape", Stream().Entry(0.0, Records()).Handle()));
    ConfigManager::SetStringVariable("videoCaptureMode", "Stereo for PC");
    player.RecordVideo();
    EXPECT_EQ(boost::filesystem::path(host.video).parent_path(), first.parent_path());
    EXPECT_EQ(host.videoSize, std::make_pair(1080, 1080));
}

TEST_F(NarrationPlaybackTest, AStopBeforeTheEndGivesTheRunningVideoItsEnd)
{
    SaveThreeSteps("Tour");
    SaveThreeSteps("Other");
    NarrationPlayer& player = ClientPlayer();
    struct Case
    {
        const char* how;
        int presentationState;
        bool capturing;
        std::function<void()> stop;
        int videoEnds;
    };
    const std::vector<Case> cases = {
        {"the user's stop", 0, true, [&] { player.StopPlaying(); }, 1},
        {"a trim", 0, true, [&] { ASSERT_TRUE(player.PausePlaying()); ASSERT_TRUE(player.TrimRemaining()); }, 1},
        {"another narration's start", 0, true, [&] { ASSERT_TRUE(player.Play("Other")); player.StopPlaying(); }, 1},
        // Inside a presentation the presentation ends its own video.
        {"a stop inside a presentation", 1, true, [&] { player.StopPlaying(); }, 0},
        {"a stop without a video", 0, false, [&] { player.StopPlaying(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        host.presentationState = 0;
        host.videoEnds = 0;
        SaveThreeSteps("Tour");
        ASSERT_TRUE(player.Play("Tour"));
        host.capturing = c.capturing;
        player.Update(0.25);
        host.presentationState = c.presentationState;
        c.stop();
        EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
        EXPECT_EQ(host.videoEnds, c.videoEnds);
        host.capturing = false;
    }

    // The end of the stream ends it as before.
    host.presentationState = 0;
    host.videoEnds = 0;
    ASSERT_TRUE(player.Play("Tour"));
    host.capturing = true;
    for (int i = 0; i < 6 && player.GetState() != NarrationPlayer::Idle; ++i)
        player.Update(0.25);
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_GE(host.videoEnds, 1);
    EXPECT_FALSE(host.capturing);
}
