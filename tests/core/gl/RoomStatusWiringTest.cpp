#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "core/gl/LibraryProjects.h"
#include "hostcallback/HostCallback.h"
#include "projects/voxelproject/VoxelProject.h"
#include "room/RoomManager.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The host's progress bar, as the room calls it.
class RecordingBar : public IHostCallback
{
public:
    void PerformVoidCallback() override { calls.push_back("close"); }
    void PerformVoidCallbackStringArg(const char* text) override { calls.push_back(std::string("open ") + text); }
    void PerformVoidCallbackFloatArg(float value) override { values.push_back(value); }
    std::vector<std::string> calls;
    std::vector<float> values;
};

using RoomStatusWiringTest = ZvTest::FullCoreGLTest;
} // namespace

// An opened project writes its lines on the room's TV and drives the host's bar
// through the room while it counts automatically.
TEST_F(RoomStatusWiringTest, AnAutomaticCountReachesTheHostsBarThroughTheRoom)
{
    Core core(glm::ivec2(96, 96));
    ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), "counted");
    ZvTest::OpenAsCardRestore(core, "counted");
    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    RoomManager* room = core.GetRoom();
    ASSERT_NE(room, nullptr);
    RecordingBar bar;
    room->SetProgressBarCallback(&bar);
    room->SetUpdateProgressBarCallback(&bar);
    room->SetCloseProgressBarCallback(&bar);

    project->Update(0.016f);
    EXPECT_NE(room->GetTextLines().find("Project name: <c#a0a010ff>counted</c>"), std::string::npos)
        << room->GetTextLines();

    ConfigManager::SetFloatVariable("autoCountKernel", 4.0f);
    ConfigManager::SetIntVariable("autoCountChn", 0);
    project->TiledConvolution(true);
    // Until the bar has closed: the count starts on a worker, so "done" alone may
    // still hold before it begins. Waited for by time, not frames: a loaded machine
    // takes many more frames.
    const auto closed = [&bar] { return std::find(bar.calls.begin(), bar.calls.end(), "close") != bar.calls.end(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(closed() && project->AreClimbersDone()) && std::chrono::steady_clock::now() < deadline)
    {
        project->Update(0.016f);
        TaskManager::GetInstance().RunMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(bar.calls, (std::vector<std::string>{"open Auto Counting", "close"}));
    EXPECT_FALSE(room->HasProgressBar());
    // The host's bar counts in percent; the last step, 100, closes it instead.
    ASSERT_FALSE(bar.values.empty());
    for (float value : bar.values)
    {
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 100.0f);
    }
    project->ResetAutoCounter();
    room->SetProgressBarCallback(nullptr);
    room->SetUpdateProgressBarCallback(nullptr);
    room->SetCloseProgressBarCallback(nullptr);
}
