#include "zvapplication/zvApplication.h"

#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "inworld/ConfettiManager.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
class ProjectsWithWindow : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_app.SetupFileSystem();
        m_app.SetHasGlfw(true);
        ASSERT_EQ(m_app.Init(), 0);
        m_core = m_app.GetCore();
    }

    void TearDown() override
    {
        // Restores still queued would reach the card manager after Core is gone.
        if (m_app.GetCore())
        {
            for (int i = 0; i < 3; ++i)
            {
                TaskManager::GetInstance().WaitUntilIdle();
                m_app.Update(0.016f);
            }
            m_app.Free();
        }
        GLTest::TearDown();
    }

    // Runs frames until Core holds a project, at most for the time given.
    bool UpdateUntilOpen(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
            m_app.Update(0.016f);
        return m_core->GetCurrentProject() != nullptr;
    }

    ZvTest::StartupTestEnvironment m_environment;
    zvApplication m_app;
    Core* m_core = nullptr;
};
} // namespace

TEST_F(ProjectsWithWindow, EachFrameAdvancesTheConfetti)
{
    ConfettiManager& confetti = *m_core->GetConfettiManager();
    confetti.ShootConfetti();
    ASSERT_EQ(confetti.GetEmitters().size(), 48u);
    m_app.Update(0.02f);
    ASSERT_EQ(confetti.GetEmitters().size(), 48u);
    EXPECT_FLOAT_EQ(confetti.GetEmitters().front().GetTime(), 0.002f);
}

TEST_F(ProjectsWithWindow, OpeningRegistersTheLibraryEntry)
{
    VolumeLibrary* library = m_core->GetVolumeLibrary();
    if (!library || !m_core->GetCardManager())
        GTEST_SKIP() << "this Core has no volume library or card manager";
    const auto folder = m_environment.Dir().Path();
    boost::filesystem::create_directories(folder / "a");
    boost::filesystem::create_directories(folder / "b");
    const auto tiny = ZvTest::WriteTinyProject(folder / "a", "tiny");
    const auto emptyA = ZvTest::WriteTinyProject(folder / "a", "empty");
    const auto emptyB = ZvTest::WriteTinyProject(folder / "b", "empty");
    const auto known = ZvTest::WriteTinyProject(folder / "b", "known");

    // A library entry of that name keeps its other fields but is pointed at the file
    // asked for: the project opens from the entry's path.
    VolumeLibrary::LibraryEntry entry;
    entry.name = "known";
    entry.path = "/somewhere/else/known";
    entry.notes = "kept";
    library->PutEntry(entry, "", true);

    ZvTest::LogCapture quiet;
    struct Case
    {
        boost::filesystem::path path;
        std::string name;
        std::string expectedPath;
    };
    const Case cases[] = {
        {tiny, "tiny", TQ::FileSystem::GetNativePathString(tiny)},
        {known, "known", TQ::FileSystem::GetNativePathString(known)},
        // The placeholder always points at the file given last.
        {emptyA, "empty", TQ::FileSystem::GetNativePathString(emptyA)},
        {emptyB, "empty", TQ::FileSystem::GetNativePathString(emptyB)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(m_app.OpenProjectByPath(c.path.string(), "", true)) << c.path;
        ASSERT_TRUE(library->HasEntry(c.name)) << c.name;
        EXPECT_EQ(library->GetEntry(c.name).path, c.expectedPath) << c.name;
    }
    EXPECT_EQ(library->GetEntry("known").notes, "kept");
}

TEST_F(ProjectsWithWindow, OpenedProjectArrivesInCoreAndClosesToTheRootState)
{
    if (!m_core->GetVolumeLibrary() || !m_core->GetCardManager() || !m_core->GetMenuStateMachine())
        GTEST_SKIP() << "this Core has no volume library, card manager or menus";
    if (!m_core->GetProjectViewHost())
        GTEST_SKIP() << "this Core has no host to open projects through";
    const auto project = ZvTest::WriteTinyProject(m_environment.Dir().Path(), "opened");

    ZvTest::LogCapture quiet;
    ASSERT_TRUE(m_app.OpenProjectByPath(project.string()));
    ASSERT_TRUE(UpdateUntilOpen());
    EXPECT_TRUE(m_core->GetVolumeLibrary()->HasEntry("opened"));
    // The volume-action menu, with its document, lies on the project view.
    MenuStateMachine* opened = m_core->GetMenuStateMachine();
    ASSERT_TRUE(opened->IsVolumeActionMenuOnTop());
    EXPECT_NE(opened->GetTopState()->GetDocument(), nullptr);
    // The help menu opens on the project view, in place of the volume-action menu.
    m_app.OpenHelpMenu();
    EXPECT_TRUE(opened->IsTopStateOfType(MenuStateMachine::kHelpType));
    opened->PopState();
    EXPECT_TRUE(opened->IsProjectViewOnTop());

    m_app.CloseOpenedProject();
    EXPECT_EQ(m_core->GetProject(), nullptr);
    EXPECT_EQ(m_core->GetAttachedProject(), nullptr);
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    EXPECT_TRUE(menus->HasSingleState());
    EXPECT_TRUE(menus->IsTopStateOfType(0));
    // Closing again is a no-op.
    m_app.CloseOpenedProject();
    EXPECT_TRUE(menus->HasSingleState());
}

// Without a project the help menu's parent is the root state; popping towards it
// never empties the stack and gives up after ten states. The help menu then lies on
// top, open and shown in view 0 of the virtual display.
TEST_F(ProjectsWithWindow, HelpMenuOpensOnItsParent)
{
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    VirtualDisplay* display = m_core->GetVirtualDisplay();
    if (!menus || !display)
        GTEST_SKIP() << "this Core has no menus or no virtual display";
    // Opens the help menu with view 0 hidden and the menus closed, checks what the user
    // sees and takes the help menu off again, leaving the stack it was opened on.
    const auto openHelp = [&]
    {
        menus->SetMenusOpen(false);
        display->SetViewVisible(0, false);
        const size_t depth = menus->GetDepth();
        m_app.OpenHelpMenu();
        EXPECT_TRUE(menus->IsTopStateOfType(MenuStateMachine::kHelpType));
        EXPECT_TRUE(menus->AreMenusOpen());
        EXPECT_TRUE(display->IsViewVisible(0));
        EXPECT_LE(menus->GetDepth(), depth + 1);
        if (menus->IsTopStateOfType(MenuStateMachine::kHelpType))
            menus->PopState();
    };
    struct PanelState : MenuState
    {
        using MenuState::MenuState;
        void Enter() override {}
        uint8_t GetType() const override { return 3; }
    };
    struct Case
    {
        int panels;
        bool rootOnTop;
    };
    for (const Case& c : {Case{0, true}, Case{3, true}, Case{10, true}, Case{12, false}})
    {
        menus->ClearStates();
        menus->PushEmptyState();
        for (int i = 0; i < c.panels; ++i)
            menus->PushState<PanelState>();
        openHelp();
        ASSERT_EQ(m_core->GetCurrentProject(), nullptr);
        EXPECT_EQ(menus->IsTopStateOfType(0), c.rootOnTop) << c.panels;
        EXPECT_EQ(menus->HasSingleState(), c.rootOnTop) << c.panels;
    }
    menus->ClearStates();
    // With a state of the wanted type on top nothing is popped and one help menu is pushed.
    menus->PushEmptyState();
    menus->PushState<PanelState>();
    menus->PushEmptyState();
    m_app.OpenHelpMenu();
    EXPECT_EQ(menus->GetDepth(), 4u);
    menus->PopState();
    EXPECT_TRUE(menus->IsTopStateOfType(0));
    EXPECT_EQ(menus->GetDepth(), 3u);
}

TEST_F(ProjectsWithWindow, ProjectListResetsTheMenusWithoutAProject)
{
    MenuStateMachine* menus = m_core->GetMenuStateMachine();
    if (!menus)
        GTEST_SKIP() << "this Core has no menus";
    menus->PushProjectViewState();
    menus->PushProjectViewState();
    m_app.OpenProjectList();
    EXPECT_FALSE(menus->IsProjectViewOnTop());
    // The main menu on the root.
    EXPECT_TRUE(menus->IsTopStateOfType(MenuStateMachine::kMainMenuType));
    EXPECT_EQ(menus->GetDepth(), 2u);
}

TEST_F(ProjectsWithWindow, OnlyTheProfilerHotKeyOpensTheProfilerWindow)
{
    ProfilerWindow& window = ProfilerWindow::Instance();
    m_app.OnHotKey(7);
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 0);
    m_app.OnHotKey(100);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window.IsOpen() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(window.IsOpen());
    window.Close();
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 0);
}
