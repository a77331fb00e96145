#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "core/CoreKeyFrameHost.h"
#include "core/CoreMainMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/CoreProjectViewHost.h"
#include "core/gl/LibraryProjects.h"
#include "inworld/ScreenSaver.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/gl/ScriptedHeadsetFactory.h"
#include "vrselector/VRSelector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Exhibit mode on Core with a scripted headset: the screen saver opens the library's
// exhibit projects through card restores, and Core's camera answers follow it.
namespace
{
class ExhibitRunTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, "exhibit");
    }
    void TearDown() override
    {
        ConfigManager::SetStringVariable(ScreenSaver::kKeywordsVariable, "");
        FullCoreGLTest::TearDown();
    }

    // Frames of a quarter second, as the application drives them, with the
    // completions of the card restores in between.
    void Run(Core& core, float seconds)
    {
        for (int i = 0, n = int(seconds * 4.0f + 0.5f); i < n; ++i)
        {
            ScreenSaver& saver = *core.GetScreenSaver();
            if (saver.GetIsExhibitMode())
                saver.Update(0.25f);
            TaskManager::GetInstance().RunMainThreadJobs();
        }
    }

    static std::string Current(const Core& core)
    {
        return core.GetProject() ? core.GetProject()->GetProjectName() : std::string("(none)");
    }

    void AddProject(Core& core, const std::string& name, const std::string& notes)
    {
        ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), name);
        VolumeLibrary::LibraryEntry entry = core.GetVolumeLibrary()->GetEntry(name);
        entry.notes = notes;
        core.GetVolumeLibrary()->PutEntry(entry);
    }

    std::shared_ptr<ZvTest::ScriptedVRDevice> m_headset = std::make_shared<ZvTest::ScriptedVRDevice>();
};

TEST_F(ExhibitRunTest, AnIdleHeadsetCyclesThroughTheExhibitsUntilItMoves)
{
    Core core(glm::ivec2(96, 96));
    AddProject(core, "heart", "an exhibit of the heart");
    AddProject(core, "notes", "kept back");
    AddProject(core, "lung", "exhibit two");
    AddProject(core, "brain", "exhibit three");

    ScreenSaver& saver = *core.GetScreenSaver();
    CoreKeyFrameHost keyFrames(core);
    const IProjectViewHost& view = *core.GetProjectViewHost();
    saver.SetIsExhibitMode(true);
    ASSERT_TRUE(CoreMainMenuHost(core).IsExhibitMode());

    // On the desktop nothing happens however long it rests.
    Run(core, 20.0f);
    EXPECT_FALSE(saver.GetIsScreenSaverOn());

    VRSelector& selector = *core.GetVRSelector();
    selector.SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(m_headset));
    ASSERT_TRUE(selector.TrySetState(VRSelector::OpenVR));
    m_headset->headPosition = glm::vec3(0.2f, 0.1f, 1.7f);
    Run(core, 15.25f);
    ASSERT_TRUE(saver.GetIsScreenSaverOn());
    EXPECT_TRUE(keyFrames.IsScreenSaverOn());
    EXPECT_FALSE(view.MayResetCamera());
    EXPECT_TRUE(core.GetKeyFrameManager()->GetPlayIntroSequence());

    // Nothing was open: the first exhibit opens at once, then one every 38 s.
    std::vector<std::string> shown;
    Run(core, 0.25f);
    shown.push_back(Current(core));
    for (int i = 0; i < 3; ++i)
    {
        Run(core, 37.75f);
        EXPECT_EQ(Current(core), shown.back()) << "not before 38 s";
        Run(core, 0.25f);
        shown.push_back(Current(core));
    }
    // The library keeps its entries in name order.
    EXPECT_EQ(shown, (std::vector<std::string>{"brain", "heart", "lung", "brain"}));
    // The exhibit is not clipped at the viewer's head while the screen saver flies.
    VoxelProject* exhibit = core.GetCurrentProject();
    ASSERT_NE(exhibit, nullptr);
    EXPECT_TRUE(core.GetProjectHost()->IsScreenSaverOn());
    exhibit->Update(0.25f);
    EXPECT_FALSE(exhibit->GetOctree().GetUseHeadClipping());

    // Someone picks the headset up.
    m_headset->headPosition += glm::vec3(0.0f, 0.06f, 0.0f);
    Run(core, 0.25f);
    EXPECT_FALSE(saver.GetIsScreenSaverOn());
    EXPECT_FALSE(keyFrames.IsScreenSaverOn());
    EXPECT_TRUE(view.MayResetCamera());
    EXPECT_FALSE(core.GetKeyFrameManager()->GetPlayIntroSequence());
    EXPECT_FALSE(core.GetProjectHost()->IsScreenSaverOn());
    exhibit->Update(0.25f);
    EXPECT_TRUE(exhibit->GetOctree().GetUseHeadClipping());
    Run(core, 40.0f);
    EXPECT_EQ(Current(core), "brain");

    saver.SetIsExhibitMode(false);
    core.GetMenuStateMachine()->ClearStates();
    selector.TrySetState(VRSelector::Desktop);
}
} // namespace
