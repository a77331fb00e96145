#include "NarrationPlayerRig.h"

#include "foundation/voxels/raster/RasterSerialisation.h"
#include "startup/StateProcessorRegister.h"
#include "support/MemoryFiles.h"

#include <gtest/gtest.h>

using namespace NarrationTest;

namespace
{
class NarrationRecordingTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ConfigManager::SetIntVariable("skyboxID", 3);
        ConfigManager::SetIntVariable("avatarEmotion", 2);
        ConfigManager::SetFloatVariable("surfaceCutOffset", 0.25f);
        ConfigManager::SetBoolVariable("cutMesh", true);
    }

    // The state ids of a stream's records, entry after entry.
    static std::vector<uint32_t> RecordIds(const TQ::FileHandle& stream)
    {
        std::vector<uint32_t> ids;
        const std::string bytes(stream.GetPointerConst(), stream.GetSize());
        size_t at = 0;
        while (at + 12 <= bytes.size())
        {
            int32_t n = 0;
            std::memcpy(&n, bytes.data() + at + 8, 4);
            const std::string records = bytes.substr(at + 12, static_cast<size_t>(n));
            TQ::FileHandle entry = ZvTest::ViewHandle(records);
            while (entry.Tell() < entry.GetSize())
            {
                uint32_t id = 0;
                std::memcpy(&id, entry.GetPointerConst() + entry.Tell(), 4);
                ids.push_back(id);
                if (!StateProcessorRegister::TryProcessState(&StateProcessorRegister::GetScratchWorldState(), entry,
                                                             false))
                    break;
            }
            at += 12 + static_cast<size_t>(n);
        }
        return ids;
    }

    // A picture whose row y is filled with y.
    static Raster Rows()
    {
        Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(160, 90, 1));
        for (int y = 0; y < 90; ++y)
            std::memset(picture.GetScanLinePtr(y, 0, true), y, picture.GetScanLineSize());
        return picture;
    }
};
} // namespace

TEST_F(NarrationRecordingTest, TheCountdownShowsEachSecondAndStartsTheRecording)
{
    NarrationPlayer& player = Player();
    player.RecordWithCountdown("Tour");
    player.RecordWithCountdown("Other");
    std::vector<std::pair<int, std::string>> shown;
    std::vector<bool> hidden;
    for (int frame = 1; frame <= 14; ++frame)
    {
        host.messages.clear();
        player.Update(0.25);
        if (!host.messages.empty())
            shown.emplace_back(frame, host.messages[0]);
        if (frame == 11)
        {
            EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
        }
        if (frame == 12)
        {
            EXPECT_EQ(player.GetState(), NarrationPlayer::Recording);
        }
        hidden.push_back(player.InterfacesShouldHide());
    }
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{1, " 3 "}, {5, " 2 "}, {9, " 1 "}}));
    EXPECT_EQ(host.messageMilliseconds, 1000);
    // Hidden at the end of frame 12 and of frame 13 (one frame used up each update).
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), true), 2);
    EXPECT_TRUE(hidden[11]);
    EXPECT_TRUE(hidden[12]);
    // The second countdown request changed nothing: the first name stands.
    EXPECT_EQ(player.GetCurrentRecordingName(), "Tour");
    EXPECT_EQ(host.previewSize, std::make_pair(160, 90));

    // A countdown that ends while the player is busy starts nothing.
    log.Clear();
    EXPECT_FALSE(player.StartRecording());
    EXPECT_TRUE(log.Contains("NarrationPlayer is in wrong state for recording."));
}

TEST_F(NarrationRecordingTest, ARecordingThroughTheClientPlaysBackInANewPlayer)
{
    host.displayImage = "c.png";
    NarrationPlayer& recorder = Player();
    recorder.RecordWithCountdown("Tour");
    for (int i = 0; i < 12; ++i)
        recorder.Update(0.25);
    ASSERT_EQ(recorder.GetState(), NarrationPlayer::Recording);
    host.previewDone(Rows());
    EXPECT_EQ(host.previewEnds, 1);
    recorder.RequireSupplementalFile("b.png");
    recorder.RequireSupplementalFile("c.png");
    recorder.RequireSupplementalFile("");

    // The presenter works: the client records the change with its clock.
    double clock = 0.0;
    for (int i = 0; i < 129; ++i)
    {
        if (i == 40)
            client.UpdateSkyboxID(11);
        client.Update(0.1f);
        clock += 0.1;
    }
    ASSERT_TRUE(recorder.StopRecording());
    EXPECT_EQ(recorder.GetState(), NarrationPlayer::Recorded);
    EXPECT_NE(client.GetState(), MultiplayerClient::Recording);
    recorder.SaveRecording();
    EXPECT_EQ(recorder.GetState(), NarrationPlayer::Idle);
    EXPECT_EQ(recorder.GetAreMenusDirty(), std::make_pair(true, true));

    const NarrationFile saved = ReadBack("Tour");
    EXPECT_EQ(saved.header.minBuildNumber, 42u);
    EXPECT_EQ(saved.narration.narrationDurationSeconds, 12);
    EXPECT_EQ(saved.supplementaryFilePaths, (std::vector<std::string>{"b.png", "c.png"}));
    Raster preview;
    saved.preview.Seek(0);
    TQSerialisation::Deserialise(saved.preview, preview);
    ASSERT_EQ(preview.GetSize(), glm::ivec3(160, 90, 1));
    EXPECT_EQ(preview.GetScanLinePtr(0, 0, true)[0], 89);
    EXPECT_EQ(preview.GetScanLinePtr(89, 0, true)[0], 0);

    // The snapshot comes first, in its order, and the viewer closes it.
    const std::vector<uint32_t> ids = RecordIds(saved.narration.recording);
    ASSERT_GE(ids.size(), 6u);
    EXPECT_EQ(ids[0], IStateProcessor::SupplementalImage);
    EXPECT_EQ(ids[1], IStateProcessor::UserEmotions);
    EXPECT_EQ(ids[2], IStateProcessor::UserColors);
    EXPECT_EQ(ids[3], IStateProcessor::IsRoomOn);
    EXPECT_EQ(ids[4], IStateProcessor::SkyboxID);
    const auto opened = std::find(ids.begin(), ids.end(), IStateProcessor::OpenedProject);
    const auto viewer = std::find(ids.begin(), ids.end(), IStateProcessor::NarrationViewerPosition);
    ASSERT_NE(opened, ids.end());
    ASSERT_NE(viewer, ids.end());
    EXPECT_LT(opened, viewer);
    EXPECT_EQ(*(viewer + 1), IStateProcessor::NarrationViewerLookDirection);
    EXPECT_EQ(ids.back(), IStateProcessor::SkyboxID);

    // Played back by another run's player: the scene comes back, the project is "none".
    live.Reset();
    player.reset();
    NarrationPlayer& replay = ClientPlayer();
    ASSERT_TRUE(replay.Play("Tour"));
    replay.Update(0.25);
    EXPECT_EQ(Skybox(live), 3);
    std::string project;
    live.m_dynamicState.GetEntry(0, project);
    EXPECT_EQ(project, "\n");
    EXPECT_EQ(live.m_supplementalImageName, "c.png");
    for (int i = 0; i < 20; ++i)
        replay.Update(0.25);
    EXPECT_EQ(Skybox(live), 11);
}

TEST_F(NarrationRecordingTest, TheSavedFileIsUploadedForALoggedInUser)
{
    struct Case
    {
        bool loggedIn;
        std::string admin;
        std::string key;
    };
    const Case cases[] = {{true, "", "U/Tour.zvn"}, {true, "A", "A/U/Tour.zvn"}, {false, "", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        host.loggedIn = c.loggedIn;
        host.adminId = c.admin;
        host.uploads.clear();
        NarrationPlayer& narrator = Player();
        narrator.UploadRecording("narration/Tour.zvn");
        if (c.key.empty())
        {
            EXPECT_TRUE(host.uploads.empty());
            continue;
        }
        ASSERT_EQ(host.uploads.size(), 1u);
        EXPECT_EQ(host.uploads[0].second, c.key);
        EXPECT_EQ(boost::filesystem::path(host.uploads[0].first), ProgramData() / "narration" / "Tour.zvn");
    }
}

TEST_F(NarrationRecordingTest, StoppingAndSavingOutsideTheirStatesChangeNothing)
{
    NarrationPlayer& player = Player();
    EXPECT_FALSE(player.StopRecording());
    EXPECT_TRUE(log.Contains("NarrationPlayer is in wrong state to stop recording."));
    player.SaveRecording();
    player.DiscardRecording();
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_TRUE(library.GetFiles().empty());

    // A discarded recording leaves nothing in the library.
    ASSERT_TRUE(player.StartRecording());
    ASSERT_TRUE(player.StopRecording());
    player.DiscardRecording();
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_TRUE(library.GetFiles().empty());
    EXPECT_EQ(NarrationPlayer::GetSerializedSize(std::vector<std::string>{"ab", ""}), 4u + 6u + 4u);
}

TEST_F(NarrationRecordingTest, AClientThatCannotStartLeavesThePlayerIdle)
{
    // No transports: the client's start fails.
    client.SetTransportFactory(MultiplayerClient::TransportFactory());
    NarrationPlayer& player = Player();
    player.RecordWithCountdown("Tour");
    for (int i = 0; i < 12; ++i)
        EXPECT_NO_THROW(player.Update(0.25));
    EXPECT_EQ(player.GetState(), NarrationPlayer::Idle);
    EXPECT_TRUE(log.Contains("The narration recording could not start"));
}
