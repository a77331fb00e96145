#include "core/Core.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreMenuHost.h"
#include "hostcallback/HostCallback.h"
#include "inworld/HUD.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "narration/NarrationFile.h"
#include "narration/NarrationFileSerialisation.h"
#include "narration/player/NarrationPlayer.h"
#include "keyframes/KeyFrameManager.h"
#include "presentations/player/PresentationManager.h"
#include "room/RoomManager.h"
#include "projects/BaseProject.h"
#include "startup/IStateProcessor.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/narratortool/NarratorToolMenuHandler.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/gl/WindowedApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
TQ::FileHandle Bytes(const std::vector<char>& bytes)
{
    TQ::FileHandle handle(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
    if (!bytes.empty())
        handle.Write(bytes.data(), bytes.size());
    handle.Seek(0);
    return handle;
}

// A narration item whose recording names the shared project at its start and runs
// for half a minute.
PresentationFile::Narration NamingNarration(const std::string& project)
{
    std::vector<char> stream;
    auto raw = [&stream](const void* data, size_t n) {
        stream.insert(stream.end(), static_cast<const char*>(data), static_cast<const char*>(data) + n);
    };
    const uint32_t id = IStateProcessor::OpenedProject;
    const int32_t length = static_cast<int32_t>(project.size());
    const double start = 0.0;
    const int32_t recordBytes = 8 + length;
    raw(&start, 8);
    raw(&recordBytes, 4);
    raw(&id, 4);
    raw(&length, 4);
    raw(project.data(), project.size());
    const double end = 30.0;
    const int32_t none = 0;
    raw(&end, 8);
    raw(&none, 4);

    NarrationFile file;
    file.header.formatVersion = 1;
    file.narration.narrationDurationSeconds = 30;
    file.narration.recording = Bytes(stream);
    TQ::FileHandle zvn = Bytes({});
    TQSerialisation::SerialiseNarrationFile(zvn, file);
    PresentationFile::Narration item;
    item.narrationName = "Walk-through";
    item.narrationDurationSeconds = 30;
    item.narrationRecording = zvn;
    return item;
}

// The values the room's progress bar is given.
class CaptureProgress : public IHostCallback
{
public:
    void PerformVoidCallback() override {}
    void PerformVoidCallbackStringArg(const char*) override {}
    void PerformVoidCallbackFloatArg(float value) override { values.push_back(value); }

    std::vector<float> values;
};

class PresentationWiring : public ZvTest::WindowedApplicationTest
{
protected:
    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end)
        {
            m_app.Update(0.016f);
            if (condition())
                return true;
        }
        return false;
    }

    std::string OpenName() const
    {
        const BaseProject* project = m_core->GetProject();
        return project ? project->GetProjectName() : std::string();
    }
};
} // namespace

// A presentation names its projects as they were called where it was made; while it
// plays, the shared name opens the library's project with the same hash.
TEST_F(PresentationWiring, APlayingPresentationOpensItsProjectUnderTheLocalName)
{
    PresentationLibrary* presentations = m_core->GetPresentationLibrary();
    PresentationManager* player = m_core->GetPresentationManager();
    ASSERT_NE(presentations, nullptr);
    ASSERT_NE(player, nullptr);
    ZvTest::LogCapture quiet;

    const auto alpha = ZvTest::WriteTinyProject(m_environment.Dir().Path() / "library", "alpha");
    VolumeLibrary::LibraryEntry entry;
    entry.name = "alpha";
    entry.path = alpha.string();
    m_core->GetVolumeLibrary()->PutEntry(entry, "hash-of-alpha", true);
    presentations->CreatePresentationFile("Walk", "A", "D", 0, {{"Brain", "hash-of-alpha", ""}}, {},
                                          {PresentationFile::NarrationItem}, {NamingNarration("Brain")}, {});

    ASSERT_TRUE(player->PlayPresentation("Walk", 0));
    // The menus' and the capture manager's view of the player are the player's.
    CoreMenuHost* menus = m_core->GetMenuHost();
    EXPECT_EQ(menus->GetPresentationState(), PresentationManager::Playing);
    EXPECT_EQ(m_core->GetCaptureHost()->GetPresentationPlaybackState(), PresentationManager::Playing);
    EXPECT_EQ(m_core->GetNarrationPlayer()->GetState(), NarrationPlayer::Playing);

    EXPECT_TRUE(RunUntil([&] { return OpenName() == "alpha"; })) << quiet.Text();

    // The menus' stop ends the presentation; the narration is theirs to stop.
    menus->StopPresentation();
    EXPECT_EQ(player->GetState(), PresentationManager::Stopped);
    EXPECT_EQ(menus->GetPresentationState(), PresentationManager::Stopped);
    menus->StopNarration();
}

// While a presentation is captured, the room shows how much of all its narrations has
// played; a presentation without narration time shows none rather than dividing by it.
TEST_F(PresentationWiring, APresentationsVideoReportsHowMuchOfThePresentationHasPlayed)
{
    PresentationLibrary* presentations = m_core->GetPresentationLibrary();
    PresentationManager* player = m_core->GetPresentationManager();
    ASSERT_NE(presentations, nullptr);
    ASSERT_NE(player, nullptr);
    ZvTest::LogCapture quiet;
    presentations->CreatePresentationFile("Two", "A", "D", 0, {}, {},
                                          {PresentationFile::NarrationItem, PresentationFile::NarrationItem},
                                          {NamingNarration("\n"), NamingNarration("\n")}, {});
    presentations->CreatePresentationFile("Lesson", "A", "D", 0, {}, {}, {PresentationFile::LearningModuleItem}, {},
                                          {LearningModule("Quiz")});

    CaptureProgress progress;
    m_core->GetRoom()->SetUpdateProgressBarCallback(&progress);
    m_app.SetScreenViewportSize({ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize,
                                 ZvTest::GLTest::kWindowSize, ZvTest::GLTest::kWindowSize});

    ASSERT_TRUE(player->PlayPresentation(std::string("Two"), 0));
    // The first narration has played through; the second has not started moving.
    player->SetElapsedSeconds(30.0f);
    m_core->GetKeyFrameManager()->SetIsCapturing(true);
    m_app.DrawAll();
    ASSERT_FALSE(progress.values.empty());
    EXPECT_FLOAT_EQ(progress.values.back(), 50.0f);
    m_core->GetKeyFrameManager()->SetIsCapturing(false);
    player->StopPlaying();
    m_core->GetNarrationPlayer()->StopPlaying();

    ASSERT_TRUE(player->PlayPresentation(std::string("Lesson"), 0));
    m_core->GetKeyFrameManager()->SetIsCapturing(true);
    m_app.DrawAll();
    ASSERT_FALSE(progress.values.empty());
    EXPECT_FLOAT_EQ(progress.values.back(), 0.0f);
    m_core->GetKeyFrameManager()->SetIsCapturing(false);
    player->StopPlaying();
}

// Picking a presentation in the narrator tool's list warns when the volume library
// lacks a project it shows; one whose projects are all there shows nothing.
TEST_F(PresentationWiring, PickingAPresentationWithProjectsTheLibraryLacksShowsTheWarning)
{
    PresentationLibrary* presentations = m_core->GetPresentationLibrary();
    ASSERT_NE(presentations, nullptr);
    ZvTest::LogCapture quiet;
    const auto alpha = ZvTest::WriteTinyProject(m_environment.Dir().Path() / "library", "alpha");
    VolumeLibrary::LibraryEntry entry;
    entry.name = "alpha";
    entry.path = alpha.string();
    m_core->GetVolumeLibrary()->PutEntry(entry, "hash-of-alpha", true);
    presentations->CreatePresentationFile("Complete", "A", "D", 0, {{"Brain", "hash-of-alpha", ""}}, {},
                                          {PresentationFile::NarrationItem}, {NamingNarration("Brain")}, {});
    presentations->CreatePresentationFile("Gaps", "A", "D", 0,
                                          {{"Brain", "hash-of-alpha", ""}, {"Heart", "hash-of-heart", ""}}, {},
                                          {PresentationFile::NarrationItem}, {NamingNarration("Brain")}, {});

    m_app.Update(0.016f);
    const std::shared_ptr<Tool> tool = m_app.GetToolchain()->SetPrimaryTool("NarratorTool");
    ASSERT_NE(tool, nullptr);
    auto* menu = tool->GetComponent<NarratorToolMenuHandler>();
    ASSERT_NE(menu, nullptr);
    const auto pick = [menu](const std::string& name) {
        TQ::BasicEvents::GUIAction action;
        action.action = "selected_presentation";
        action.argument = name;
        menu->OnGUIAction(action);
    };
    HUD* hud = m_core->GetHUD();
    ASSERT_NE(hud, nullptr);

    pick("Complete");
    m_app.Update(0.016f);
    EXPECT_EQ(hud->GetWarningDuration(), 0);
    pick("Gaps");
    m_app.Update(0.016f);
    m_app.DrawAll();
    EXPECT_EQ(hud->GetMessageText(), "You are missing projects \nshown in this presentation");
    EXPECT_EQ(hud->GetWarningDuration(), 3000);
}

