// The ray caster and multivariate data tools reach the running application through
// Core's hosts: the main project's ray caster, plots and octree, and its sharing.

#include "toolchain/components/mvdtool/CoreMultivariateToolHost.h"
#include "toolchain/components/raycastertool/CoreRayCasterToolHost.h"

#include "core/Core.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A project host whose sharing records the scatter plot's session items.
class SharingHost : public IProjectHost, public IProjectSharing
{
public:
    bool HasGraphics() const override { return false; }
    IProjectSharing* GetSharing() override { return this; }
    void UpdateMVDSource(uint8_t source) override { sent.push_back("source " + std::to_string(source)); }
    void UpdateMVDTransform(const glm::mat4&) override { sent.push_back("transform"); }
    void UpdateMVDAxisIndex(const glm::ivec4& axes) override { sent.push_back("axes " + std::to_string(axes.x)); }

    std::vector<std::string> sent;
};

TEST(ToolHostWiring, TheToolsReachTheMainProjectAndItsSharing)
{
    SharingHost host;
    Core core(glm::ivec2(96, 96), false);
    auto* project = new VoxelProject(&host, false);
    project->Init();
    core.SetProject(project);

    CoreMultivariateToolHost plots(&core);
    EXPECT_TRUE(plots.HasMainProject());
    EXPECT_TRUE(plots.HasCurrentProject());
    for (int source = 0; source < 4; ++source)
        EXPECT_EQ(plots.GetPlot(source), project->GetMultivariateDataMap()[MVD::DataSource(source)]) << source;
    EXPECT_EQ(plots.GetPlot(4), nullptr);
    EXPECT_EQ(plots.GetPlot(-1), nullptr);
    plots.ShareSource(2);
    plots.ShareTransform(glm::mat4(1.0f));
    plots.ShareAxisIndex(glm::ivec4(3));
    EXPECT_EQ(host.sent, (std::vector<std::string>{"source 2", "transform", "axes 3"}));
    EXPECT_FALSE(project->GetOctree().GetCountVolume());
    plots.CountMaskVolumes();
    EXPECT_TRUE(project->GetOctree().GetCountVolume());

    CoreRayCasterToolHost rays(&core);
    EXPECT_TRUE(rays.HasProject());
    EXPECT_EQ(rays.GetRayCaster(), project->GetRayCaster());
    EXPECT_NE(rays.GetRayCaster(), nullptr);
    EXPECT_EQ(rays.GetTransformation(), project->GetTransformation());
    float stack = -1.0f, voxel = -1.0f;
    EXPECT_FALSE(rays.GetMainProjectExtent(stack, voxel)) << "the project is not open";
    EXPECT_EQ(stack, -1.0f);
    EXPECT_FALSE(project->GetOctree().GetGetIntenVsDis());
    rays.RequestIntensityVsDistance();
    EXPECT_TRUE(project->GetOctree().GetGetIntenVsDis());
    // Without a multiplayer client nothing is sent and the state is idle.
    EXPECT_EQ(rays.GetClientState(), 0);
    rays.SendRayCasterSaved(true);
    rays.SendRayCasterTransform(glm::mat4(1.0f));
}

TEST(ToolHostWiring, WithoutCoreOrProjectEveryAnswerIsNeutral)
{
    {
        Core* core = nullptr;
        CoreMultivariateToolHost plots(core);
        EXPECT_FALSE(plots.HasMainProject());
        EXPECT_EQ(plots.GetPlot(0), nullptr);
        EXPECT_EQ(plots.GetCurrentSource(), 0);
        plots.CountMaskVolumes();
        plots.ShareSource(1);
        plots.AddToScene(nullptr);
        EXPECT_EQ(plots.GetEventManager(), nullptr);

        CoreRayCasterToolHost rays(core);
        EXPECT_FALSE(rays.HasProject());
        EXPECT_EQ(rays.GetRayCaster(), nullptr);
        EXPECT_EQ(rays.GetUnit(), "");
        EXPECT_EQ(rays.GetStackSize(), glm::vec3(0.0f));
        EXPECT_EQ(rays.GetGeometrySharer(), nullptr);
        rays.RequestIntensityVsDistance();
        rays.ShowPrompt("t", "t", "a", "b", {}, {});
    }
    Core empty(glm::ivec2(96, 96), false);
    CoreRayCasterToolHost rays(&empty);
    EXPECT_FALSE(rays.HasProject());
    float stack = 0.0f, voxel = 0.0f;
    EXPECT_FALSE(rays.GetMainProjectExtent(stack, voxel));
}
} // namespace
