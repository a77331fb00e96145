#include "TransformationToolHeadset.h"

#include "foundation/meshmanager/MeshRecord.h"
#include "inworld/HUD.h"
#include "support/LogCapture.h"
#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <string>

namespace
{
using ZvTest::Apply;
using ZvTest::PlacedProject;
using Mode = TransformationTool::PointSetMode;

// A similarity that moves a surface well away from where it belongs.
const glm::mat4 kAway = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, -0.2f, 0.1f)) *
                        glm::rotate(glm::mat4(1.0f), 0.6f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.4f))) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(1.3f));
// Four spread points of the project's data box.
const std::vector<glm::vec3> kMarks = {
    {0.1f, 0.2f, 0.3f}, {-0.5f, 0.1f, 0.2f}, {0.2f, -0.4f, 0.4f}, {0.3f, 0.3f, -0.5f}};

// The closed cube of ZvTest::Cube with every corner carried by the matrix.
std::shared_ptr<SurfaceMesh> MovedCube(const std::string& name, const glm::mat4& move)
{
    std::vector<float> vertices;
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 p = Apply(move, 0.4f * glm::vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                                        corner & 4 ? 1.0f : -1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, ZvTest::Word(0, 0, 127, 0)});
    }
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return std::make_shared<SurfaceMesh>(ZvTest::MakeRecord(vertices, 4, indices, 4, low, high), name, nullptr);
}

std::vector<glm::vec3> Positions(const SurfaceMesh& mesh)
{
    std::vector<glm::vec3> positions;
    const std::vector<float>& v = mesh.GetVertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        positions.emplace_back(v[i], v[i + 1], v[i + 2]);
    return positions;
}

struct RegistrationSelectionLog : TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override
    {
        events.push_back(event.command + " " + event.argument);
        attachedPlacement = attached ? attached->GetTransformation()->GetTransform() : glm::mat4(0.0f);
    }
    std::vector<std::string> events;
    const BaseProject* attached = nullptr;
    glm::mat4 attachedPlacement{0.0f};
};

class TransformationToolRegistrationTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    TransformationToolMenuHandler& Menu(bool hand1) const
    {
        return *ToolOf(hand1)->GetComponent<TransformationToolMenuHandler>();
    }
    void Action(bool hand1, const std::string& name, const std::string& argument = "", bool checked = false)
    {
        TQ::BasicEvents::GUIAction event;
        event.action = name;
        event.argument = argument;
        event.checked = checked;
        Menu(hand1).OnGUIAction(event);
    }
    // Puts the right tip at the project-local point and presses there.
    void PlaceAt(const BaseProject& project, const glm::vec3& local)
    {
        PutTip(m_right, project.GetTransformation()->TransformPointToWorld(local));
        PressTrigger(m_right);
        ReleaseTrigger(m_right);
    }
    // One pair: the first point on the current project's surfaces, the second in its volume.
    void PlacePair(const glm::vec3& first, const glm::vec3& second)
    {
        PlaceAt(*m_current, first);
        PlaceAt(*m_current, second);
    }
    size_t Pulses(float strength) const
    {
        size_t count = 0;
        for (const auto& vibration : m_right->vibrations)
            count += vibration.strength == strength ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(TransformationToolRegistrationTest, PlacementsAlternateAndTheHundredthEntryIsTheLast)
{
    Action(true, "enable_point_set", "1");
    ASSERT_EQ(ToolLogic(true).GetPointSetMode(), Mode::Surfaces);
    const glm::vec3 first(0.2f, 0.1f, 0.3f);
    const glm::vec3 second(-0.3f, 0.2f, 0.1f);
    PlaceAt(*m_current, first);
    EXPECT_TRUE(TransformationTool::IsAwaitingSecondPoint());
    ASSERT_EQ(TransformationTool::GetPointSet().size(), 1u);
    ZvTest::ExpectNear(TransformationTool::GetPointSet()[0].first, first, 1e-5f);
    PlaceAt(*m_current, second);
    EXPECT_FALSE(TransformationTool::IsAwaitingSecondPoint());
    ASSERT_EQ(TransformationTool::GetPointSet().size(), 2u) << "a completed pair is followed by an empty one";
    ZvTest::ExpectNear(TransformationTool::GetPointSet()[0].second, second, 1e-5f);
    EXPECT_EQ(TransformationTool::GetPointSet()[1].first, glm::vec3(0.0f));

    for (int press = 0; press < 2 * 110; ++press)
        PlaceAt(*m_current, press % 2 ? second : first);
    EXPECT_EQ(TransformationTool::GetPointSet().size(), TransformationTool::kMaxPointEntries);
    EXPECT_FALSE(TransformationTool::IsAwaitingSecondPoint());
    EXPECT_EQ(TransformationTool::GetPointSet().back().first, glm::vec3(0.0f)) << "the 100th entry takes no point";

    Action(true, "enable_point_set", "0");
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::NoPointSet);
    EXPECT_EQ(TransformationTool::GetPointSet().size(), 1u);
    // Not a number: nothing changes.
    for (const char* argument : {"", "1x", "x", " 1", "99999999999"})
    {
        Action(true, "enable_point_set", argument);
        EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::NoPointSet) << argument;
    }
}

TEST_F(TransformationToolRegistrationTest, ConfirmingFitsTheSetTransformFromFourPairsOrPulses)
{
    auto cube = ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f);
    m_current->Set().AddMesh(cube);
    // The set already stands somewhere: the fit replaces that placement.
    const glm::mat4 old = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.0f, 0.0f));
    m_current->Set().SetTransform(old);
    Action(true, "enable_point_set", "1");
    for (size_t i = 0; i < 3; ++i)
        PlacePair(Apply(old, kMarks[i]), Apply(kAway, kMarks[i]));
    Action(true, "confirm_point_set");
    EXPECT_EQ(Pulses(2.0f), 1u) << "three pairs are too few";
    EXPECT_EQ(m_current->Set().GetTransform(), old);
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::Surfaces);

    PlacePair(Apply(old, kMarks[3]), Apply(kAway, kMarks[3]));
    ASSERT_TRUE(TransformationTool::HasEnoughPoints());
    m_current->Set().SetTransformDirty(false);
    Action(true, "confirm_point_set");
    EXPECT_EQ(Pulses(2.0f), 1u);
    ZvTest::ExpectNear(m_current->Set().GetTransform(), kAway, 1e-4f);
    EXPECT_TRUE(m_current->Set().GetTransformDirty()) << "the fit goes to the room";
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::NoPointSet);
    EXPECT_EQ(TransformationTool::GetPointSet().size(), 4u) << "only the pair being placed is dropped";

    // Without a mode, nothing to confirm.
    Action(true, "confirm_point_set");
    EXPECT_EQ(Pulses(2.0f), 2u);
}

TEST_F(TransformationToolRegistrationTest, PointsWithoutSpreadAreRefusedAndNothingChanges)
{
    m_current->Set().AddMesh(ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f));
    Action(true, "enable_point_set", "1");
    for (const glm::vec3& mark : kMarks)
        PlacePair(glm::vec3(0.2f, 0.2f, 0.2f), mark);
    Action(true, "confirm_point_set");
    EXPECT_EQ(Pulses(2.0f), 1u);
    EXPECT_EQ(m_current->Set().GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(TransformationTool::GetPointSet().size(), 5u);
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::Surfaces);
}

TEST_F(TransformationToolRegistrationTest, ProjectsModeBindsTheProjectsBeforeMovingTheAttachedOne)
{
    PlacedProject& attached = Attach();
    RegistrationSelectionLog log;
    log.attached = &attached;
    m_core->GetEventManager()->AddReceiver<VoiceCmd::VoiceCommandEvent>(&log, 32);
    const glm::mat4 before = attached.GetTransformation()->GetTransform();
    Action(true, "enable_point_set", "2");
    // Each first point in the attached project and its second point in the current one,
    // where the attached project would stand after a known move in the world.
    const glm::mat4 move = glm::translate(glm::mat4(1.0f), glm::vec3(-0.2f, 0.1f, 0.05f)) *
                           glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    for (const glm::vec3& mark : kMarks)
    {
        const glm::vec3 world = attached.GetTransformation()->TransformPointToWorld(mark);
        PlaceAt(attached, mark);
        PlaceAt(*m_current, m_current->GetTransformation()->TransformPointToLocal(Apply(move, world)));
    }
    attached.SetIsTransformationDirty(false);
    Action(true, "confirm_point_set");
    ASSERT_EQ(log.events, std::vector<std::string>{"ToggleSelection 2"});
    ZvTest::ExpectNear(log.attachedPlacement, before, 0.0f);
    ZvTest::ExpectNear(attached.GetTransformation()->GetTransform(), move * before, 1e-4f);
    EXPECT_TRUE(attached.GetIsTransformationDirty());
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::NoPointSet);
    m_core->GetEventManager()->RemoveReceiver(&log);
}

TEST_F(TransformationToolRegistrationTest, ThePointInReachShowsACrossAndFollowsTheHeldTrigger)
{
    Action(true, "enable_point_set", "1");
    const glm::vec3 a(0.2f, 0.1f, 0.3f);
    PlaceAt(*m_current, a);
    PlaceAt(*m_current, a + glm::vec3(0.01f, 0.0f, 0.0f)); // both within reach of the tip below
    const ITransformation& t = *m_current->GetTransformation();
    PutTip(m_right, t.TransformPointToWorld(a) + glm::vec3(0.005f, 0.0f, 0.0f));
    Frame();
    EXPECT_TRUE(ToolLogic(true).GetPointHovered());
    // A press on a point starts a drag: nothing is placed.
    PressTrigger(m_right);
    EXPECT_EQ(TransformationTool::GetPointSet().size(), 2u);
    const glm::vec3 second = TransformationTool::GetPointSet()[0].second;
    const glm::vec3 target = t.TransformPointToWorld(a) + glm::vec3(0.0f, 0.008f, 0.0f);
    PutTip(m_right, target);
    Frame();
    ZvTest::ExpectNear(t.TransformPointToWorld(TransformationTool::GetPointSet()[0].first), target, 1e-5f);
    EXPECT_EQ(TransformationTool::GetPointSet()[0].second, second) << "only the first point in reach follows";
    ReleaseTrigger(m_right);
    EXPECT_FALSE(ToolLogic(true).GetPointHovered());

    // Far from every point the tip hovers nothing.
    PutTip(m_right, t.TransformPointToWorld(a) + glm::vec3(0.1f, 0.0f, 0.0f));
    Frame();
    EXPECT_FALSE(ToolLogic(true).GetPointHovered());
}

TEST_F(TransformationToolRegistrationTest, SavingTheAlignmentBakesItIntoTheStoredSurfaces)
{
    auto moved = MovedCube("moved", kAway);
    auto still = ZvTest::Cube("still", glm::vec3(0.5f), 0.1f);
    m_current->Set().AddMesh(moved);
    m_current->Set().AddMesh(still);
    ProjectIO::DBAccessor& db = m_current->Database();

    // Only a surface whose placement is not the identity is written.
    const glm::mat4 nudge = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.25f));
    still->SetTransform(nudge);
    Action(true, "save_surface_alignment");
    // The cleared placement is stored and goes to the room, as does the set's.
    EXPECT_EQ(db.Read("default::meshTransform::still", nudge), glm::mat4(1.0f));
    ASSERT_FALSE(m_host.sharing.meshTransforms.empty());
    EXPECT_EQ(m_host.sharing.meshTransforms.back(), std::make_pair(std::string("still"), glm::mat4(1.0f)));
    EXPECT_TRUE(m_current->Set().GetTransformDirty());
    for (const auto& [key, value] : m_current->Stored())
        EXPECT_EQ(key.find("meshes::moved"), std::string::npos) << key;
    const SurfaceMesh nudged(db.Read("default::meshes::still", MeshRecord{}), "still", nullptr);
    ZvTest::ExpectNear(Positions(nudged)[0], glm::vec3(0.4f, 0.4f, 0.65f), 1e-5f);
    EXPECT_EQ(still->GetTransform(), glm::mat4(1.0f));

    // The stored surface lies away from where it belongs; four pairs bring it back.
    const std::vector<glm::vec3> original = Positions(*MovedCube("original", glm::mat4(1.0f)));
    Action(true, "enable_point_set", "1");
    for (const glm::vec3& mark : kMarks)
        PlacePair(Apply(kAway, mark), mark);
    Action(true, "confirm_point_set");
    ZvTest::ExpectNear(m_current->Set().GetTransform(), glm::inverse(kAway), 1e-4f);
    m_current->RefreshSet();
    const glm::mat4 shownBefore = m_current->Set().GetMeshWorldTransform(moved);

    Action(true, "save_surface_alignment");
    EXPECT_EQ(m_current->Set().GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(moved->GetTransform(), glm::mat4(1.0f));
    const SurfaceMesh reloaded(db.Read("default::meshes::moved", MeshRecord{}), "moved", nullptr);
    const std::vector<glm::vec3> stored = Positions(reloaded);
    ASSERT_EQ(stored.size(), original.size());
    m_current->RefreshSet();
    const glm::mat4 shownAfter = m_current->Set().GetMeshWorldTransform(moved);
    const std::vector<glm::vec3> before = Positions(*MovedCube("before", kAway));
    for (size_t v = 0; v < stored.size(); ++v)
    {
        ZvTest::ExpectNear(stored[v], original[v], 1e-4f);
        // Drawn where it stood before the bake.
        ZvTest::ExpectNear(Apply(shownAfter, stored[v]), Apply(shownBefore, before[v]), 1e-4f);
    }
    glm::vec3 colour(-1.0f);
    ASSERT_TRUE(m_current->GetMeshManager()->GetStoredColour("moved", colour));
    EXPECT_EQ(db.Read("default::meshColors::moved", glm::vec3(-1.0f)), colour) << "colours stay on the 0..255 scale";
    EXPECT_GT(colour.x, 1.0f);
}

// A bake that cannot store a surface leaves that surface where it is shown, carried by
// its own transform, keeps its stored vertices, and tells the user how many did not
// make it; a surface of the same set that could be stored is baked.
TEST_F(TransformationToolRegistrationTest, ASurfaceTheBakeCannotStoreKeepsItsAlignmentAsItsPlacement)
{
    ProjectIO::DBAccessor& db = m_current->Database();
    const auto stored = [this](const std::shared_ptr<SurfaceMesh>& surface) {
        EXPECT_TRUE(surface->SaveToProject(m_current->Database(), glm::vec3(100.0f), glm::mat4(1.0f)));
        surface->Upload(true);
        m_current->Set().AddMesh(surface);
        return surface;
    };
    const std::shared_ptr<SurfaceMesh> good = stored(ZvTest::Cube("good", glm::vec3(0.3f, 0.0f, 0.0f), 0.1f));
    // Its GPU buffers hold another geometry than it describes: it cannot be read back.
    const std::shared_ptr<SurfaceMesh> unreadable = stored(ZvTest::Cube("unreadable", glm::vec3(0.0f), 0.1f));
    unreadable->SetVertices(std::vector<float>(7 * 4, 0.0f), 4);
    unreadable->FreeCpuData();
    // A name the store cannot key: every record of it is refused.
    const std::string longName(ProjectIO::MAX_KEY, 'n');
    const std::shared_ptr<SurfaceMesh> refused = ZvTest::Cube(longName, glm::vec3(-0.3f, 0.0f, 0.0f), 0.1f);
    refused->Upload(true);
    m_current->Set().AddMesh(refused);
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(1.0f, 0.0f, 0.0f));
    refused->SetTransform(turned);
    // Refused as well, and not uploaded yet: its only geometry is the one in memory.
    const std::shared_ptr<SurfaceMesh> pending =
        ZvTest::Cube(std::string(ProjectIO::MAX_KEY, 'p'), glm::vec3(0.0f, 0.3f, 0.0f), 0.1f);
    pending->SetPendingUpload(true);
    m_current->Set().AddMesh(pending);
    const std::vector<float> pendingVertices = pending->GetVertices();

    m_current->Set().SetTransform(kAway);
    m_current->RefreshSet();
    std::map<std::string, glm::mat4> shownBefore;
    for (const auto& surface : {good, unreadable, refused})
        shownBefore[surface->GetName()] = m_current->Set().GetMeshWorldTransform(surface);
    std::string unreadableRecord;
    ASSERT_TRUE(db.Get("default::meshes::unreadable", &unreadableRecord));
    ASSERT_NE(m_core->GetHUD(), nullptr);

    {
        ZvTest::LogCapture quiet;
        Action(true, "save_surface_alignment");
    }
    m_current->RefreshSet();
    EXPECT_EQ(m_current->Set().GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(m_core->GetHUD()->GetMessageText(), "3 surfaces could not be aligned and stored.");

    // Stored: baked, at the identity, drawn where it stood.
    EXPECT_EQ(good->GetTransform(), glm::mat4(1.0f));
    const SurfaceMesh goodStored(db.Read("default::meshes::good", MeshRecord{}), "good", nullptr);
    const glm::vec3 corner = Positions(goodStored)[0];
    ZvTest::ExpectNear(Apply(m_current->Set().GetMeshWorldTransform(good), corner),
                       Apply(shownBefore["good"], glm::vec3(0.2f, -0.1f, -0.1f)), 1e-4f);

    // Not stored: shown as before, the whole placement in the own transform, which is
    // stored (where the store can) and goes to the room; the stored vertices stay.
    for (const auto& surface : {unreadable, refused})
    {
        SCOPED_TRACE(surface->GetName().substr(0, 12));
        ZvTest::ExpectNear(m_current->Set().GetMeshWorldTransform(surface), shownBefore[surface->GetName()], 1e-5f);
        EXPECT_TRUE(surface->GetVertices().empty()) << "no baked copy is left in memory";
        const auto sent = std::find_if(m_host.sharing.meshTransforms.begin(), m_host.sharing.meshTransforms.end(),
                                       [&surface](const auto& entry) { return entry.first == surface->GetName(); });
        ASSERT_NE(sent, m_host.sharing.meshTransforms.end());
        EXPECT_EQ(sent->second, surface->GetTransform());
    }
    ZvTest::ExpectNear(unreadable->GetTransform(), kAway, 1e-6f);
    ZvTest::ExpectNear(refused->GetTransform(), kAway * turned, 1e-6f);
    ZvTest::ExpectNear(pending->GetTransform(), kAway, 1e-6f);
    EXPECT_EQ(pending->GetVertices(), pendingVertices) << "its geometry in memory is not baked";
    EXPECT_TRUE(pending->IsPendingUpload());
    std::string unreadableAfter;
    ASSERT_TRUE(db.Get("default::meshes::unreadable", &unreadableAfter));
    EXPECT_EQ(unreadableAfter, unreadableRecord);
    EXPECT_EQ(db.Read("default::meshTransform::unreadable", glm::mat4(0.0f)), unreadable->GetTransform());
    EXPECT_EQ(db.Read("default::meshTransform", glm::mat4(0.0f)), glm::mat4(1.0f));
}

// The box that culls a baked surface is where its vertices now are: aligned far away
// and baked, it is drawn when the camera looks at its new place.
TEST_F(TransformationToolRegistrationTest, ABakedSurfaceIsCulledByWhereItNowStands)
{
    m_current->UseDrawnSet();
    const std::shared_ptr<SurfaceMesh> cube = ZvTest::Cube("far", glm::vec3(0.0f), 0.3f);
    ASSERT_TRUE(cube->SaveToProject(m_current->Database(), glm::vec3(100.0f), glm::mat4(1.0f)));
    cube->Upload(true);
    m_current->Set().AddMesh(cube);
    // Ten units away in the world at the project's scale of 0.2.
    m_current->Set().SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(50.0f, 0.0f, 0.0f)));
    m_current->RefreshSet();
    Action(true, "save_surface_alignment");
    m_current->RefreshSet();

    const SurfaceMesh stored(m_current->Database().Read("default::meshes::far", MeshRecord{}), "far", nullptr);
    const glm::mat4 shown = m_current->Set().GetMeshWorldTransform(cube);
    const auto [boxMin, boxMax] = cube->GetWorldBoundingBox();
    glm::vec3 centre(0.0f);
    for (const glm::vec3& p : Positions(stored))
    {
        const glm::vec3 world = Apply(shown, p);
        centre += world / 8.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(world[axis], boxMin[axis] - 1e-4f);
            EXPECT_LE(world[axis], boxMax[axis] + 1e-4f);
        }
    }
    // Far from where its vertices stood before the bake.
    EXPECT_GT(glm::distance(centre, Apply(shown, glm::vec3(0.0f))), 5.0f);

    TQ::Camera camera;
    camera.SetMatrices(glm::lookAt(centre + glm::vec3(0.0f, 0.0f, 2.0f), centre, glm::vec3(0.0f, 1.0f, 0.0f)),
                       glm::ortho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 10.0f));
    m_current->Set().Render(&camera);
    EXPECT_EQ(m_current->Set().GetLastDrawCount(), 1);
}
