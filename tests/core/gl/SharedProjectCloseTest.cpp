#include "core/Core.h"

#include "core/CoreCardRestoreHost.h"
#include "core/CoreProjectHost.h"
#include "core/gl/LibraryProjects.h"
#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "foundation/meshset/MeshSet.h"
#include "multiplayer/ClientRig.h"
#include "multiplayer/MultiplayerClient.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "projects/IProjectHost.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Slots of the live world state's variable part that a project's stores fill.
constexpr int kCountingPointsSlot = 7;
constexpr int kLengthsSlot = 15;
constexpr int kTagOpacitiesSlot = 16;
constexpr int kMeshTransformsSlot = 20;
constexpr int kLabelsSlot = 28;

// What the live world state holds of a project's annotations and surfaces.
struct SharedItems
{
    explicit SharedItems(const StateSync::WorldState& state)
    {
        state.m_dynamicState.GetEntry(kCountingPointsSlot, points);
        state.m_dynamicState.GetEntry(kLengthsSlot, lengths);
        state.m_dynamicState.GetEntry(kTagOpacitiesSlot, opacities);
        state.m_dynamicState.GetEntry(kMeshTransformsSlot, meshes);
        state.m_dynamicState.GetEntry(kLabelsSlot, labels);
    }
    std::vector<ProjectIO::ColorPoint> points;
    std::vector<MeasuringToolManager::Measurement> lengths;
    std::map<std::string, float> opacities;
    std::map<std::string, glm::mat4> meshes;
    std::vector<StateSync::PlacedLabel> labels;
};

// Core's multiplayer client on the fake transports, alone: what the project shares
// is written into the live world state.
class SharedProjectCloseTest : public ZvTest::FullCoreGLTest
{
protected:
    // A listed project with one imported surface.
    void AddProjectWithSurface(Core& core, const std::string& name)
    {
        const std::string path = ZvTest::AddConvertedProject(*core.GetVolumeLibrary(), m_dir.Path(), name);
        const auto obj = m_dir / "cube.obj";
        std::ofstream(obj.string()) << "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
                                       "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ASSERT_TRUE(project.ImportMeshOBJsSync("default", {obj}));
        project.Close();
    }

    // Opens the project, waits for its surface and shares what its stores share
    // after a user's edits: a counting point, a measurement, a label, a surface moved
    // and its tag dimmed.
    void OpenAndAnnotate(Core& core, const std::string& name)
    {
        MultiplayerClient* client = core.GetMultiplayerClient();
        ASSERT_NE(client, nullptr);
        client->SetTransportFactory(Transports());
        ZvTest::OpenAsCardRestore(core, name);
        VoxelProject* project = core.GetCurrentProject();
        ASSERT_NE(project, nullptr);
        const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr();
        ASSERT_NE(set, nullptr);
        for (int frame = 0; frame < 400 && set->GetMeshes().empty(); ++frame)
        {
            project->Update(0.016f);
            TaskManager::GetInstance().RunMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(set->GetMeshes().size(), 1u);

        IProjectSharing* sharing = core.GetProjectHost()->GetSharing();
        ASSERT_NE(sharing, nullptr);
        sharing->UpdateCountingPoints({{glm::vec3(0.1f, 0.2f, 0.3f), 2, 1}});
        MeasurementAnchor anchor;
        anchor.position = glm::vec3(0.25f);
        sharing->UpdateLengthMeasurements({{anchor, anchor}});
        StateSync::PlacedLabel label;
        label.text = "nucleus";
        sharing->UpdateLabels({label});
        sharing->UpdateSurfaceTagOpacities({{"bone", 0.5f}});
        sharing->UpdateMeshTransforms("cube.obj", glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)));
    }

    MultiplayerClient::TransportFactory Transports()
    {
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [this](uint16_t) -> std::shared_ptr<PacketManager> { return m_udp; };
        factory.createTCP = [this](const Network::NetworkEndpoints&) -> std::shared_ptr<PacketManager> {
            return m_tcp;
        };
        return factory;
    }

    std::shared_ptr<FakeTransport> m_udp = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeTransport> m_tcp = std::make_shared<FakeTransport>();
};
} // namespace

TEST_F(SharedProjectCloseTest, AClosedProjectLeavesNoneOfItsItemsInTheSharedState)
{
    Core core(glm::ivec2(96, 96));
    AddProjectWithSurface(core, "annotated");
    OpenAndAnnotate(core, "annotated");
    if (HasFatalFailure())
        return;
    const SharedItems before(*core.GetWorldState());
    ASSERT_EQ(before.points.size(), 1u);
    ASSERT_EQ(before.lengths.size(), 1u);
    ASSERT_EQ(before.labels.size(), 1u);
    ASSERT_EQ(before.opacities.size(), 1u);
    ASSERT_EQ(before.meshes.count("cube.obj"), 1u);

    core.CloseProjects();
    const SharedItems after(*core.GetWorldState());
    EXPECT_TRUE(after.points.empty());
    EXPECT_TRUE(after.lengths.empty());
    EXPECT_TRUE(after.labels.empty());
    EXPECT_TRUE(after.opacities.empty());
    EXPECT_TRUE(after.meshes.empty());
}

TEST_F(SharedProjectCloseTest, ANarrationPuttingItsStateBackKeepsTheSharedItems)
{
    Core core(glm::ivec2(96, 96));
    AddProjectWithSurface(core, "narrated");
    OpenAndAnnotate(core, "narrated");
    if (HasFatalFailure())
        return;
    core.GetCardRestoreHost()->SetNarrationRestoringState(true);
    core.CloseProjects();
    core.GetCardRestoreHost()->SetNarrationRestoringState(false);
    const SharedItems after(*core.GetWorldState());
    EXPECT_EQ(after.points.size(), 1u);
    EXPECT_EQ(after.lengths.size(), 1u);
    EXPECT_EQ(after.labels.size(), 1u);
    EXPECT_EQ(after.opacities.size(), 1u);
    EXPECT_EQ(after.meshes.count("cube.obj"), 1u);
}
