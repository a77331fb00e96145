#include "core/Core.h"

#include "core/CoreNarrationHost.h"
#include "core/CorePresentationHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/SupplementalLibrary.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "network/PacketManager.h"
#include "room/RoomManager.h"
#include "slides/LibraryPreview.h"
#include "slides/PresentationPreview.h"
#include "slides/SlideFiles.h"
#include "slides/SupplementalFileManager.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <memory>

namespace
{
class SlidesQuietTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
};

class SlidesWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    static boost::filesystem::path Slides()
    {
        return TQ::FileSystem::GetAbsolutePath("supplemental", TQ::Location::ProgramData);
    }
    static void Frame(Core& core)
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        core.GetSupplementalFileManager()->Update();
        if (Preview* preview = core.GetPreview())
            preview->LoadIfNeeded(0.016f);
    }
};
} // namespace

TEST_F(SlidesWiringTest, TheTVShowsFramedSlidesAndThePlayersReachTheManager)
{
    ZvTest::WriteSlidePng(Slides() / "wide.png", 1920, 1080);
    ZvTest::WriteSlidePng(Slides() / "square.png", 1000, 1000);
    Core core(glm::ivec2(96, 96));
    SupplementalFileManager* slides = core.GetSupplementalFileManager();
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(slides->GetSlideIndex(), 2);
    // Core's slide strip is the preview in use, built at start.
    ASSERT_NE(core.GetLibraryPreview(), nullptr);
    EXPECT_EQ(core.GetPreview(), core.GetLibraryPreview());
    EXPECT_EQ(core.GetImageRender()->GetPanelsOfLayer(LibraryPreview::kLayer).size(), 2u);

    struct Case
    {
        std::string path;
        glm::ivec3 frame;
    };
    for (const Case& c : {Case{"supplemental/wide.png", {1920, 1280, 1}}, Case{"supplemental/square.png", {1500, 1000, 1}}})
    {
        SCOPED_TRACE(c.path);
        // The narration player's host: a slide chosen while a narration plays back.
        core.GetNarrationHost()->SetDisplayImage(c.path);
        EXPECT_EQ(core.GetRoom()->GetDisplayState(), 1);
        EXPECT_EQ(core.GetRoom()->GetKeptPicture().GetSize(), c.frame);
        EXPECT_EQ(core.GetNarrationHost()->GetDisplayImageName(), boost::filesystem::path(c.path).filename().string());
    }
    // The presentation player's host: no slide, and the preview marked for reloading.
    core.GetPresentationHost()->SetSlideIndex(-1);
    EXPECT_EQ(core.GetRoom()->GetDisplayState(), 0);
    EXPECT_EQ(slides->GetSlideIndex(), 2);
    core.GetPresentationHost()->MarkPreviewDirty();
    EXPECT_TRUE(core.GetPreview()->GetIsDirty());

    // A strip the host builds is handed to Core, which keeps its own alive.
    auto presentation = std::make_unique<PresentationPreview>();
    presentation->SetHost(core.GetSlidesHost());
    core.SetPreview(presentation.get());
    presentation->SetIsShown(true);
    presentation->SetIsDirty(true);
    Frame(core);
    EXPECT_FALSE(presentation->GetIsDirty());
    core.SetPreview(core.GetLibraryPreview());
    EXPECT_EQ(core.GetLibraryPreview()->GetHost(), core.GetSlidesHost());
}

TEST_F(SlidesWiringTest, ANarrationRecordedWithASlideShowsItWhenPlayedInAFreshCore)
{
    ZvTest::WriteSlidePng(Slides() / "first.png", 90, 30);
    ZvTest::WriteSlidePng(Slides() / "second.png", 40, 40);
    {
        Core core(glm::ivec2(96, 96));
        MultiplayerClient::TransportFactory transports;
        transports.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
            return std::make_shared<SlidesQuietTransport>();
        };
        core.GetMultiplayerClient()->SetTransportFactory(transports);
        core.GetSupplementalFileManager()->SetDisplayImage("supplemental/first.png");
        ASSERT_EQ(core.GetRoom()->GetKeptPicture().GetSize(), glm::ivec3(90, 60, 1));

        NarrationPlayer& player = *core.GetNarrationPlayer();
        player.RecordWithCountdown("Slides");
        for (int i = 0; i < 12; ++i)
            player.Update(0.25);
        ASSERT_EQ(player.GetState(), NarrationPlayer::Recording);
        MultiplayerClient& client = *core.GetMultiplayerClient();
        for (int i = 0; i < 20; ++i)
        {
            if (i == 10)
                core.GetSupplementalFileManager()->SetDisplayImage("supplemental/second.png");
            client.Update(0.1f);
        }
        EXPECT_EQ(core.GetRoom()->GetKeptPicture().GetSize(), glm::ivec3(60, 40, 1)) << "shown while recording";
        ASSERT_TRUE(player.StopRecording());
        player.SaveRecording();
    }

    Core core(glm::ivec2(96, 96));
    NarrationPlayer& player = *core.GetNarrationPlayer();
    const std::vector<std::string> required = player.GetRecordingRequiredSupplementalFiles("Slides");
    EXPECT_NE(std::find(required.begin(), required.end(), "first.png"), required.end());
    EXPECT_NE(std::find(required.begin(), required.end(), "second.png"), required.end());
    EXPECT_EQ(core.GetRoom()->GetDisplayState(), 0);
    ASSERT_TRUE(player.Play("Slides"));
    glm::ivec3 seen(0);
    for (int i = 0; i < 12 && seen != glm::ivec3(90, 60, 1); ++i)
    {
        player.Update(0.1);
        Frame(core);
        seen = core.GetRoom()->GetKeptPicture().GetSize();
    }
    EXPECT_EQ(seen, glm::ivec3(90, 60, 1)) << "the slide of the opening snapshot";
    for (int i = 0; i < 40 && seen != glm::ivec3(60, 40, 1); ++i)
    {
        player.Update(0.1);
        Frame(core);
        seen = core.GetRoom()->GetKeptPicture().GetSize();
    }
    EXPECT_EQ(seen, glm::ivec3(60, 40, 1)) << "the slide chosen during the recording";
    EXPECT_EQ(core.GetRoom()->GetDisplayState(), 1);
}
