#include "zvapplication/gl/WindowedApplication.h"

#include "../../foundation/meshmanager/MeshStoreFakes.h"
#include "../../foundation/meshmanager/SurfaceMeshGeometry.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "multiplayer/ClientRig.h"
#include "multiplayer/LoopbackRoom.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/BasicEvents.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

bool Near(const glm::mat4& a, const glm::mat4& b, float tolerance = 1e-4f)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::abs(a[c][r] - b[c][r]) > tolerance)
                return false;
    return true;
}

// The eight corners of the cube the test stores, in the set's frame.
std::vector<glm::vec3> Corners()
{
    std::vector<glm::vec3> corners;
    for (int corner = 0; corner < 8; ++corner)
        corners.push_back(0.3f * glm::vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                           corner & 4 ? 1.0f : -1.0f));
    return corners;
}

std::shared_ptr<SurfaceMesh> Cube(const std::string& name)
{
    std::vector<float> vertices;
    for (const glm::vec3& p : Corners())
        vertices.insert(vertices.end(), {p.x, p.y, p.z, ZvTest::Word(0, 0, 127, 0)});
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return std::make_shared<SurfaceMesh>(
        ZvTest::MakeRecord(vertices, 4, indices, 4, glm::vec3(-0.3f), glm::vec3(0.3f)), name, nullptr);
}

// The application with a tiny project, a stored surface and the transformation tool
// in both hands of a scripted headset, in a room on the loopback with another member.
class TransformationToolRoomTest : public ZvTest::WindowedApplicationTest
{
protected:
    void TearDown() override
    {
        if (m_joined)
        {
            m_other->Deinit();
            m_core->GetMultiplayerClient()->Disconnect();
            m_core->GetMultiplayerClient()->Deinit();
            m_joined = false;
        }
        m_room.Stop();
        m_toolchain.reset();
        ConfigManager::SetBoolVariable("grabMove", m_grabMove);
        WindowedApplicationTest::TearDown();
    }

    void Start()
    {
        ZvTest::LogCapture quiet;
        m_grabMove = ConfigManager::GetBoolVariable("grabMove");
        ASSERT_TRUE(m_room.Start());
        MultiplayerClient& client = *m_core->GetMultiplayerClient();
        m_room.Join(client);
        m_other = std::make_unique<MultiplayerClient>(&m_otherLive);
        m_room.Join(*m_other);
        m_joined = true;
        ASSERT_TRUE(WaitFor([&] {
            return client.GetUserId() > 0 && m_other->GetUserId() > 0 &&
                   (client.GetClientSlots() & (1u << m_other->GetUserId())) != 0;
        }));
        m_project = ZvTest::OpenTinyProject(m_app, m_environment.Dir().Path());
        ASSERT_NE(m_project, nullptr);
        // The trigger works the tools, not the room.
        ConfigManager::SetBoolVariable("grabMove", false);
        m_toolchain = std::make_shared<Toolchain>(m_core);
        m_toolchain->Init();
        m_device = std::make_shared<ZvTest::ScriptedVRDevice>(TQ::VR::Oculus);
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        for (const auto& controller : {m_left, m_right})
            controller->SetButton(TQ::VR::IController::Trigger, 0);
        m_device->PollEvents(m_toolchain.get());
        ASSERT_NE(m_toolchain->SetPrimaryTool("transformTool"), nullptr);
        ASSERT_NE(m_toolchain->SetSecondaryTool("transformTool"), nullptr);
        m_core->GetVirtualDisplay()->SetControllers(m_right, m_left);

        m_set = m_project->GetMeshSet();
        ASSERT_NE(m_set, nullptr);
        m_cube = Cube("cube");
        ProjectIO::DBAccessor database = Database();
        ASSERT_TRUE(m_cube->SaveToProject(database, glm::vec3(100.0f), glm::mat4(1.0f)));
        m_cube->Upload(true);
        m_set->AddMesh(m_cube);

        for (int i = 0; i < 5; ++i)
            Frame();
        ASSERT_EQ(m_core->GetCurrentProject(), m_project) << "the room keeps the project opened in it";
    }

    void Trigger(const std::shared_ptr<ZvTest::ScriptedController>& controller, bool down)
    {
        using TQ::VR::IController;
        controller->SetButton(IController::Trigger, down ? IController::kTouched | IController::kPressed : 0);
        m_device->Queue(down ? ZvTest::ScriptedVRDevice::Pressed : ZvTest::ScriptedVRDevice::Released, controller,
                        controller == m_right ? m_left : m_right, IController::Trigger);
        m_device->PollEvents(m_toolchain.get());
    }

    ProjectIO::DBAccessor Database() const { return m_project->GetMeshManager()->GetDatabase(); }

    void Frame()
    {
        m_app.Update(0.016f);
        m_other->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        return ZvTest::WaitFor(done, [this] { Frame(); });
    }
    // The set's transform as the other member's state holds it.
    glm::mat4 OthersSetTransform() const
    {
        glm::mat4 transform(0.0f);
        std::memcpy(&transform, m_otherLive.GetGlobalBytes() + offsetof(StateSync::GlobalState, meshTransformation),
                    sizeof(transform));
        return transform;
    }

    TransformationToolMenuHandler& Menu() const
    {
        return *m_toolchain->GetActiveTool(m_right)->GetComponent<TransformationToolMenuHandler>();
    }
    void Action(const std::string& name, const std::string& argument = "")
    {
        TQ::BasicEvents::GUIAction event;
        event.action = name;
        event.argument = argument;
        Menu().OnGUIAction(event);
    }
    // Poses the right controller so that its tip lies at the world point, pointing down
    // and so away from the floating screen, and presses there.
    void PlaceAt(const glm::vec3& worldTip)
    {
        const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        const glm::mat4 down = world.InverseTransformMatrix(glm::mat4(1.0f));
        m_right->SetPose(world.InverseTransformPoint(worldTip), down);
        const TransformationTool& tool = *m_toolchain->GetActiveTool(m_right)->GetComponent<TransformationTool>();
        const glm::vec3 error = tool.GetControllerTip(m_right) - worldTip;
        m_right->SetPose(world.InverseTransformPoint(worldTip - error), down);
        m_toolchain->Update(0.01f);
        Trigger(m_right, true);
        Trigger(m_right, false);
        m_toolchain->Update(0.01f);
    }

    // Where the surface's corners are shown: in memory, or as the project holds them
    // once it is opened again.
    std::vector<glm::vec3> ShownNow() const
    {
        std::vector<glm::vec3> shown;
        const SurfaceMesh stored(ReadBack(), "cube", nullptr);
        for (const glm::vec3& p : Positions(stored))
            shown.push_back(Apply(m_set->GetMeshWorldTransform(m_cube), p));
        return shown;
    }
    std::vector<glm::vec3> ShownAfterReopening() const
    {
        auto again = std::make_shared<ZvTest::RecordingMeshSet>();
        MeshManager reopened;
        reopened.LoadTags(Database());
        reopened.LoadMeshTransforms(again);
        reopened.LoadMeshes(again);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (again->meshes.empty() && std::chrono::steady_clock::now() < deadline)
        {
            reopened.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<glm::vec3> shown;
        if (again->meshes.size() != 1u)
        {
            ADD_FAILURE() << again->meshes.size() << " surfaces opened";
            return shown;
        }
        const std::shared_ptr<SurfaceMesh>& mesh = again->meshes.front();
        mesh->ReadBackGeometry(false);
        const glm::mat4 centring = m_set->GetCentringTransform();
        const glm::mat4 project = m_set->GetWorldTransform() * glm::inverse(m_set->GetLocalToProjectTransform());
        for (const glm::vec3& p : Positions(*mesh))
            shown.push_back(Apply(project * again->transform * mesh->GetTransform() * centring, p));
        return shown;
    }
    MeshRecord ReadBack() const
    {
        const ProjectIO::DBAccessor db = Database();
        std::string key;
        EXPECT_TRUE(db.MakeKey(MeshKeys::Of(MeshKeys::kMeshes, "cube"), key));
        return db.Read(key, MeshRecord{});
    }
    static std::vector<glm::vec3> Positions(const SurfaceMesh& mesh)
    {
        std::vector<glm::vec3> positions;
        const std::vector<float>& v = mesh.GetVertices();
        const size_t stride = v.size() / std::max<size_t>(size_t(mesh.GetVertexCount()), 1u);
        for (size_t i = 0; i + 3 <= v.size() && stride >= 3; i += stride)
            positions.emplace_back(v[i], v[i + 1], v[i + 2]);
        return positions;
    }
    static void ExpectSamePoints(const std::vector<glm::vec3>& actual, const std::vector<glm::vec3>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_LT(glm::distance(actual[i], expected[i]), 1e-4f) << i;
    }

    VoxelProject* m_project = nullptr;
    std::shared_ptr<Toolchain> m_toolchain;
    std::shared_ptr<ZvTest::ScriptedVRDevice> m_device;
    std::shared_ptr<ZvTest::ScriptedController> m_left;
    std::shared_ptr<ZvTest::ScriptedController> m_right;
    bool m_grabMove = true;
    ZvTest::LoopbackRoom m_room;
    StateSync::WorldState m_otherLive;
    std::unique_ptr<MultiplayerClient> m_other;
    bool m_joined = false;
    std::shared_ptr<MeshSet> m_set;
    std::shared_ptr<SurfaceMesh> m_cube;
};
} // namespace

// While the room holds a transform of the surfaces, a registration confirmed here
// replaces it for everyone, and the bake that follows leaves the surface once where
// it was shown: here, for the other member and in the project.
TEST_F(TransformationToolRoomTest, ARegistrationAndItsBakeHoldInTheRoomAndReachTheOtherMember)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const glm::mat4 roomOld = glm::translate(glm::mat4(1.0f), glm::vec3(0.05f, 0.0f, 0.0f));
    m_other->UpdateMeshTransform(roomOld);
    ASSERT_TRUE(WaitFor([&] { return Near(m_set->GetTransform(), roomOld); })) << "the set follows the room";

    // Four spread pairs: each mark where the set shows it, and where it belongs.
    const glm::mat4 fit = glm::translate(glm::mat4(1.0f), glm::vec3(-0.1f, 0.2f, 0.05f)) *
                          glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    const ITransformation& placement = *m_project->GetTransformation();
    const std::vector<glm::vec3> marks = {
        {0.1f, 0.2f, 0.3f}, {-0.5f, 0.1f, 0.2f}, {0.2f, -0.4f, 0.4f}, {0.3f, 0.3f, -0.5f}};
    Action("enable_point_set", "1");
    for (const glm::vec3& world : marks)
    {
        const glm::vec3 local = placement.TransformPointToLocal(world);
        PlaceAt(placement.TransformPointToWorld(Apply(roomOld, local)));
        PlaceAt(placement.TransformPointToWorld(Apply(fit, local)));
    }
    ASSERT_TRUE(TransformationTool::HasEnoughPoints());
    Action("confirm_point_set");
    ASSERT_TRUE(Near(m_set->GetTransform(), fit)) << "the fit is applied";
    Frame();
    Frame();
    EXPECT_TRUE(Near(m_set->GetTransform(), fit)) << "the room's older transform does not undo the fit";
    EXPECT_TRUE(WaitFor([&] { return Near(OthersSetTransform(), fit); })) << "the other member has the fit";
    EXPECT_TRUE(Near(m_set->GetTransform(), fit));

    const std::vector<glm::vec3> shownBefore = ShownNow();
    ASSERT_EQ(shownBefore.size(), 8u);
    {
        ZvTest::LogCapture quiet;
        Action("save_surface_alignment");
    }
    Frame();
    Frame();
    EXPECT_EQ(m_set->GetTransform(), glm::mat4(1.0f)) << "the room's fit is not laid over the baked vertices";
    EXPECT_EQ(m_cube->GetTransform(), glm::mat4(1.0f));
    ExpectSamePoints(ShownNow(), shownBefore);
    EXPECT_TRUE(WaitFor([&] { return Near(OthersSetTransform(), glm::mat4(1.0f)); }))
        << "the other member has the cleared transform";
    EXPECT_EQ(m_set->GetTransform(), glm::mat4(1.0f));
    ExpectSamePoints(ShownAfterReopening(), shownBefore);
}
