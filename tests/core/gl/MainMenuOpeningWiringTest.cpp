#include "core/Core.h"

#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
namespace fs = boost::filesystem;

// The main menu of a full Core: a click on a tile goes through Core's hosts to the
// project view, the projects and the volume-action menu.
class MainMenuOpeningWiringTest : public ZvTest::FullCoreGLTest
{
protected:
    // A stack written by Python's tifffile, converted into a project and listed.
    std::string AddConvertedStack(VolumeLibrary& library, const std::string& name)
    {
        const fs::path tiff = m_dir / (name + ".tif");
        const fs::path script = m_dir / "stack.py";
        std::ofstream(script.string()) << "import sys, numpy, tifffile\n"
                                          "stack = (numpy.arange(8 * 12 * 10) % 251).astype(numpy.uint8)\n"
                                          "tifffile.imwrite(sys.argv[1], stack.reshape(8, 12, 10))\n";
        const std::string command = "/usr/bin/python3 " + script.string() + " " + tiff.string();
        EXPECT_EQ(std::system(command.c_str()), 0);

        ProjectIO::Project project = ProjectIO::CreateProject((m_dir / "projects").string(), name);
        const std::string path = project.GetPathToZvgFile().string();
        ConversionDriver driver;
        driver.SetInput(OpenTIFF(tiff.string()));
        driver.SetOutput(project);
        driver.Start();
        EXPECT_FALSE(driver.HasFailed()) << driver.GetFailureReason();

        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = path;
        library.PutEntry(entry);
        return path;
    }

    static MainMenuState* OpenMainMenu(MenuStateMachine& menus)
    {
        menus.ClearStates();
        menus.PushEmptyState();
        return dynamic_cast<MainMenuState*>(menus.PushMainMenuState());
    }

    static void ClickTile(MainMenuState& menu, const std::string& name)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = "dense_voxel_action";
        event.argument = name;
        menu.EventReceiver_OnEvent(event);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
};
} // namespace

TEST_F(MainMenuOpeningWiringTest, AConvertedStackOpensFromItsTileAndBecomesTheCurrentProject)
{
    Core core(glm::ivec2(96, 96));
    const std::string path = AddConvertedStack(*core.GetVolumeLibrary(), "stack");
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    MainMenuState* menu = OpenMainMenu(menus);
    ASSERT_NE(menu, nullptr);

    ClickTile(*menu, "stack");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->IsOpen());
    EXPECT_EQ(project->GetProjectName(), "stack");
    EXPECT_EQ(project->GetPathToProjectFile().string(), path);
    EXPECT_EQ(core.GetAttachedProject(), nullptr);
    EXPECT_TRUE(menus.IsVolumeActionMenuOnTop());
    EXPECT_EQ(menus.GetDepth(), 4u) << "root, main menu, project view, volume-action menu";
    menus.ClearStates();
    EXPECT_EQ(core.GetProject(), nullptr);
}

TEST_F(MainMenuOpeningWiringTest, AListedFileThatHasGoneLeavesTheUserInTheMainMenu)
{
    Core core(glm::ivec2(96, 96));
    const std::string path = AddConvertedStack(*core.GetVolumeLibrary(), "gone");
    fs::remove_all(fs::path(path).parent_path());
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    MainMenuState* menu = OpenMainMenu(menus);
    ASSERT_NE(menu, nullptr);

    ZvTest::LogCapture log;
    ClickTile(*menu, "gone");
    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(menus.GetTopState(), menu);
    EXPECT_TRUE(log.Contains(path)) << log.Text();
    menus.ClearStates();
}
