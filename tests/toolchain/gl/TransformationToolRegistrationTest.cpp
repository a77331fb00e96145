#include "TransformationToolHeadset.h"

#include "foundation/meshmanager/MeshRecord.h"
#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <glm/gtc/matrix_transform.hpp>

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
    Action(true, "confirm_point_set");
    EXPECT_EQ(Pulses(2.0f), 1u);
    ZvTest::ExpectNear(m_current->Set().GetTransform(), kAway, 1e-4f);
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
