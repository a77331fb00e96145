#pragma once

#include "../../foundation/meshmanager/SurfaceMeshGeometry.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "projects/IProjectHost.h"
#include "projects/MeshSlot.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/GlmExpect.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "HandsHeadset.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// What a project hands to the other users.
struct RecordingSharing : IProjectSharing
{
    void UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform) override
    {
        meshTransforms.emplace_back(mesh, transform);
    }
    std::vector<std::pair<std::string, glm::mat4>> meshTransforms;
};

struct SharingHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    IProjectSharing* GetSharing() override { return &sharing; }
    RecordingSharing sharing;
};

// A project placed in the world with a data box of [-1, 1] on each axis, and a mesh
// set over its own metadata database; the set starts empty.
class PlacedProject : public VoxelProject
{
public:
    PlacedProject(IProjectHost* host, bool attached, const boost::filesystem::path& folder)
        : VoxelProject(host, attached), m_setHost(*this)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
        GetTransformation()->SetBoundingBox({glm::vec3(-1.0f), glm::vec3(1.0f)});
        GetMeshSlot()->SetSetMaker([this]() { return std::make_shared<::MeshSet>(&m_setHost, GetIsAttached(), false); });
        OpenMetadataDatabase(m_db, folder);
        InjectManager(ProjectManagerSlot::Mesh, m_db);
    }

    ::MeshSet& Set() const { return *GetMeshSet(); }
    // The placement: the box centred on the point, turned about z and scaled.
    void Place(const glm::vec3& centre, float scale, float turn = 0.0f)
    {
        GetTransformation()->SetVolumeTransform(glm::translate(glm::mat4(1.0f), centre) *
                                                glm::rotate(glm::mat4(1.0f), turn, glm::vec3(0.0f, 0.0f, 1.0f)) *
                                                glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
        RefreshSet();
    }
    // The set learns the project's placement in its frame update.
    void RefreshSet() { Set().Update(nullptr, glm::vec3(0.0f), 0.0f); }
    // A set that draws (its programs are made: a GL context must be current), read
    // again from the database.
    void UseDrawnSet()
    {
        GetMeshSlot()->SetSetMaker([this]() { return std::make_shared<::MeshSet>(&m_setHost, GetIsAttached(), true); });
        InjectManager(ProjectManagerSlot::Mesh, m_db);
        RefreshSet();
    }
    void Select(const std::shared_ptr<SurfaceMesh>& surface)
    {
        surface->SetSelected(true);
        GetMeshManager()->SetSelectedMesh(surface);
    }
    glm::mat4 Volume() const { return GetTransformation()->GetVolumeTransform(); }
    ProjectIO::DBAccessor& Database() { return m_db; }
    // Every key the project's database holds.
    std::map<std::string, std::string> Stored() const { return Snapshot(m_db); }

private:
    ProjectIO::DBAccessor m_db;
    ProjectMeshSetHost m_setHost;
};

// A closed cube of side 2 x half around the centre, twelve triangles facing out; its
// collider is built.
inline std::shared_ptr<SurfaceMesh> Cube(const std::string& name, const glm::vec3& centre, float half)
{
    std::vector<float> vertices;
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 p = centre + half * glm::vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                                      corner & 4 ? 1.0f : -1.0f);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, Word(0, 0, 127, 0)});
    }
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return std::make_shared<SurfaceMesh>(MakeRecord(vertices, 4, indices, 4, centre - half, centre + half), name,
                                         nullptr);
}

// A flat open square of side 2 x half around the centre, in the plane z = centre.z.
inline std::shared_ptr<SurfaceMesh> Sheet(const std::string& name, const glm::vec3& centre, float half)
{
    Grid grid(2, 2, 4, centre.x - half, centre.x + half, centre.y - half, centre.y + half);
    for (size_t v = 0; v < size_t(grid.VertexCount()); ++v)
        grid.vertices[v * 4 + 2] = centre.z;
    return std::make_shared<SurfaceMesh>(MakeRecord(grid.vertices, 4, grid.indices, 4,
                                                    centre - glm::vec3(half, half, 0.0f),
                                                    centre + glm::vec3(half, half, 0.0f)),
                                         name, nullptr);
}

class FakeExhibitMode : public IExhibitMode
{
public:
    bool GetIsExhibitMode() const override { return on; }
    bool on = false;
};

// Both hands hold the transformation tool over a current project (and, on request, an
// attached one); the world is turned and moved so that room and world differ.
class TransformationToolHeadsetTest : public HandsHeadsetTest
{
public:
    void SetUp() override
    {
        HandsHeadsetTest::SetUp();
        UseHeadset();
        ToolchainServices services = m_toolchain->GetServices();
        services.exhibitMode = &m_exhibit;
        m_toolchain->SetServices(services);
        World().SetRotation(0.4f);
        World().SetPosition(glm::vec3(1.0f, -2.0f, 0.0f));
        World().StopTransitions();
        ConfigManager::SetBoolVariable("showBoundingBox", true);
        ConfigManager::SetBoolVariable("primaryTeleport", false);
        ConfigManager::SetBoolVariable("secondaryTeleport", false);
        m_current = new PlacedProject(&m_host, false, m_folder.Path() / "current");
        m_current->Place(kCurrentCentre, 0.2f);
        m_core->SetProject(m_current);
        PutTip(m_left, glm::vec3(0.0f, 0.0f, 3.0f));
        PutTip(m_right, glm::vec3(0.5f, 0.0f, 3.0f));
        Frame();
    }
    void TearDown() override
    {
        m_core->CloseProjects();
        TransformationTool::SetProjectLock(false);
        HandsHeadsetTest::TearDown();
    }

    PlacedProject& Attach()
    {
        m_attached = new PlacedProject(&m_host, true, m_folder.Path() / "attached");
        m_attached->Place(kAttachedCentre, 0.2f);
        m_core->SetAttachedProject(m_attached);
        return *m_attached;
    }

    TransformationTool& ToolLogic(bool hand1) const { return *ToolOf(hand1)->GetComponent<TransformationTool>(); }
    std::shared_ptr<ScriptedController> Hand(bool hand1) const { return hand1 ? m_right : m_left; }

    // Poses a controller (in the room) so that its tip lies at the world point.
    void PutTip(const std::shared_ptr<ScriptedController>& controller, const glm::vec3& worldTip,
                const glm::mat4& rotation = glm::mat4(1.0f))
    {
        const glm::vec3 roomTip = World().InverseTransformPoint(worldTip);
        controller->SetPose(roomTip + 0.07f * glm::vec3(rotation[2]), rotation);
    }
    glm::vec3 Tip(bool hand1) const { return ToolLogic(hand1).GetControllerTip(Hand(hand1)); }
    // Moves the hand so that its tip travels by the world step, keeping its turn.
    void MoveTip(bool hand1, const glm::vec3& step)
    {
        const auto& c = Hand(hand1);
        c->SetPose(c->GetPosition() + World().InverseTransformPoint(Tip(hand1) + step) -
                       World().InverseTransformPoint(Tip(hand1)),
                   c->GetOrientation());
    }
    void PressGrip(const std::shared_ptr<ScriptedController>& controller)
    {
        controller->SetButton(TQ::VR::IController::Grip, TQ::VR::IController::kPressed);
        Send(ScriptedVRDevice::Pressed, controller, TQ::VR::IController::Grip);
    }
    void ReleaseGrip(const std::shared_ptr<ScriptedController>& controller)
    {
        controller->SetButton(TQ::VR::IController::Grip, 0);
        Send(ScriptedVRDevice::Released, controller, TQ::VR::IController::Grip);
    }

    static constexpr glm::vec3 kCurrentCentre{0.0f, 1.0f, 1.0f};
    static constexpr glm::vec3 kAttachedCentre{1.0f, 1.0f, 1.0f};

    TempDir m_folder;
    SharingHost m_host;
    FakeExhibitMode m_exhibit;
    PlacedProject* m_current = nullptr;
    PlacedProject* m_attached = nullptr;
};
} // namespace ZvTest
