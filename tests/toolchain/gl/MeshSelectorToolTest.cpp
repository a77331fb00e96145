#include "TransformationToolHeadset.h"

#include "foundation/meshmanager/MeshKeys.h"
#include "menustates/MenuStateMachine.h"
#include "toolchain/components/meshselector/MeshMover.h"
#include "toolchain/components/meshselector/MeshSelectorToolLogic.h"
#include "toolchain/components/meshselector/MeshSelectorToolMenuHandler.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZvTest::Apply;
using ZvTest::PlacedProject;

constexpr const char* kTool = "MeshSelectorTool";

// Create Mask's receiver, with the overlap mask size the test chooses.
class RecordingMaskTarget : public IMeshMaskTarget
{
public:
    glm::ivec3 GetOverlapMaskSize(VoxelProject&) override { return size; }
    void MeshToMask(VoxelProject& project, const MeshMaskRegion& request, MeshCollider* collider) override
    {
        calls.push_back({&project, request, collider});
    }

    struct Call
    {
        VoxelProject* project;
        MeshMaskRegion request;
        MeshCollider* collider;
    };
    glm::ivec3 size{10, 20, 40};
    std::vector<Call> calls;
};

// Both hands hold the mesh selector over a placed current project with one cube.
class MeshSelectorToolTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    void SetUp() override
    {
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        TransformationToolHeadsetTest::SetUp();
        ConfigManager::SetBoolVariable("useHighestMeshTagOpacity", false);
        ASSERT_NE(m_toolchain->SetPrimaryTool(kTool), nullptr);
        ASSERT_NE(m_toolchain->SetSecondaryTool(kTool), nullptr);
        m_cube = ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f);
        m_current->Set().AddMesh(m_cube);
        Frame();
    }
    void TearDown() override
    {
        for (const bool hand1 : {false, true})
            if (MeshSelectorToolMenuHandler* menu = Menu(hand1))
                menu->SetSeeThrough("", false);
        m_documents.clear();
        TransformationToolHeadsetTest::TearDown();
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
    }

    MeshSelectorToolLogic& Logic(bool hand1) const { return *ToolOf(hand1)->GetComponent<MeshSelectorToolLogic>(); }
    MeshMover& Mover(bool hand1) const { return *ToolOf(hand1)->GetMeshMover(); }
    MeshSelectorToolMenuHandler* Menu(bool hand1) const
    {
        const std::shared_ptr<Tool> tool = m_toolchain ? ToolOf(hand1) : nullptr;
        return tool ? dynamic_cast<MeshSelectorToolMenuHandler*>(tool->GetMenuHandler()) : nullptr;
    }
    // Loads the hand's page as the menus do; the test keeps the document.
    GUIElement& LoadPage(bool hand1)
    {
        GUIElement* page = Menu(hand1)->LoadMenu();
        EXPECT_NE(page, nullptr);
        m_documents.emplace_back(page);
        return *page;
    }
    static MeshManager& Store(PlacedProject& project) { return *project.GetMeshManager(); }
    static glm::vec3 Centre(PlacedProject& project, const std::shared_ptr<SurfaceMesh>& mesh)
    {
        return Apply(project.Set().GetMeshWorldTransform(mesh), glm::vec3(0.0f));
    }

    // Points the hand along the world's +y axis at the world point, from 0.5 before it.
    void PointAt(bool hand1, const glm::vec3& world)
    {
        const glm::vec3 along(0.0f, 1.0f, 0.0f);
        const glm::vec3 roomDirection(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(along, 0.0f));
        Hand(hand1)->Aim(World().InverseTransformPoint(world - 0.5f * along), roomDirection);
    }
    void PointAtNothing(bool hand1) { PointAt(hand1, glm::vec3(5.0f, -5.0f, 5.0f)); }
    // Moves the aimed hand by the world step, keeping its direction.
    void Shift(bool hand1, const glm::vec3& step)
    {
        const auto& hand = Hand(hand1);
        const glm::vec3 tip = World().TransformPoint(hand->GetTipPosition());
        const glm::vec3 direction = -glm::vec3(hand->GetTransform()[2]);
        hand->Aim(World().InverseTransformPoint(tip + step), direction);
    }
    void Click(bool hand1)
    {
        PressTrigger(Hand(hand1));
        ReleaseTrigger(Hand(hand1));
    }
    void WriteTags(PlacedProject& project, const std::string& mesh, const std::vector<std::string>& tags)
    {
        std::string key;
        ASSERT_TRUE(project.Database().MakeKey(MeshKeys::Of(MeshKeys::kMeshSpecificTags, mesh), key));
        ASSERT_TRUE(project.Database().Write(key, tags));
    }
    static glm::ivec2 MeasuredLabel(const std::string& text)
    {
        TextEngine& engine = TextEngine::GetInstance();
        const glm::ivec2 dpi = engine.GetDPI();
        engine.SetDPI(72, 72);
        const glm::ivec2 size =
            engine.MeasureString(text, glm::ivec4(255), engine.GetFontStyleIndex("Large")) + glm::ivec2(50);
        engine.SetDPI(dpi.x, dpi.y);
        return size;
    }

    // A vertex in the selector's ray colour.
    bool RayDrawn() const
    {
        for (const GeometryVertex& v : Renderer().GetVertices())
            if (v.r == 232 && v.g == 156 && v.b == 56)
                return true;
        return false;
    }
    // The second project as the application opens it: bound and not the current one.
    PlacedProject& AttachSecond()
    {
        PlacedProject& attached = Attach();
        attached.SetIsCurrent(false);
        return attached;
    }

    std::shared_ptr<SurfaceMesh> m_cube;
    std::vector<std::unique_ptr<GUIElement>> m_documents;
};

GUIScrollWindow& TagList(GUIElement& page)
{
    auto* list = dynamic_cast<GUIScrollWindow*>(page.FindChild("mesh_tags_scrollwindow"));
    EXPECT_NE(list, nullptr);
    return *list;
}

std::string Text(GUIElement* element)
{
    auto* label = dynamic_cast<GUILabel*>(element);
    return label ? label->GetText() : "<missing>";
}

float SliderOf(GUIElement& page, size_t item)
{
    auto* slider = dynamic_cast<GUISlider*>(TagList(page).GetChild(item)->FindChild("mesh_tag_opacity_slider"));
    return slider ? slider->GetValue() : -1.0f;
}

TQ::BasicEvents::GUIAction Action(const std::string& name, const std::string& argument, float value = 0.0f,
                                  bool inProgress = false)
{
    TQ::BasicEvents::GUIAction action;
    action.action = name;
    action.argument = argument;
    action.value1 = value;
    action.inProgress = inProgress;
    return action;
}
} // namespace

TEST_F(MeshSelectorToolTest, TheTriggerSelectsTheHoveredMeshAndDeselectsOnItOrOnNothing)
{
    MeshManager& store = Store(*m_current);
    PointAt(false, Centre(*m_current, m_cube));
    Frame();
    EXPECT_EQ(store.GetHoveredMesh(false), m_cube);
    Click(false);
    EXPECT_EQ(store.GetSelectedMesh(), m_cube);
    ASSERT_FALSE(m_labels.requests.empty());
    EXPECT_EQ(m_labels.requests.back().text, "<b>cube</b>");
    EXPECT_EQ(store.GetInfoLabelSize(), MeasuredLabel("<b>cube</b>"));
    EXPECT_EQ(m_labels.requests.back().size, MeasuredLabel("<b>cube</b>"));
    EXPECT_EQ(store.GetInfoLabelTexture(), m_labels.texture);

    Click(false);
    EXPECT_EQ(store.GetSelectedMesh(), nullptr) << "the trigger on the selected mesh deselects it";

    WriteTags(*m_current, "cube", {"A", "B"});
    Click(false);
    EXPECT_EQ(store.GetSelectedMesh(), m_cube);
    EXPECT_EQ(m_labels.requests.back().text, "<b>cube</b><n>A<n>B");
    EXPECT_EQ(store.GetInfoLabelSize(), MeasuredLabel("<b>cube</b><n>A<n>B"));

    PointAtNothing(false);
    Frame();
    EXPECT_EQ(store.GetHoveredMesh(false), nullptr);
    Click(false);
    EXPECT_EQ(store.GetSelectedMesh(), nullptr) << "the trigger on empty space deselects";
}

TEST_F(MeshSelectorToolTest, TheLabelsTwoPlanesFloatBesideTheController)
{
    // Only the left hand draws.
    ASSERT_NE(m_toolchain->SetSecondaryTool("None"), nullptr);
    PointAt(false, Centre(*m_current, m_cube));
    Frame();
    Click(false);
    Frame();
    const glm::ivec2 size = Store(*m_current).GetInfoLabelSize();
    ASSERT_GT(size.x, 50);
    const std::vector<TexturedItem>& planes = Renderer().GetPlanes();
    ASSERT_EQ(planes.size(), 6u);

    // The controller's world frame: axes X, Y, Z and position P.
    const glm::mat4 m = World().TransformMatrix(m_left->GetOrientation());
    const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
    const glm::vec3 p = World().TransformPoint(m_left->GetPosition());
    const float w = float(size.x), h = float(size.y), k = 0.00015f;
    const float s = w * k + 0.075f;
    const glm::vec3 c = p + s * x + 0.05f * z;
    const glm::vec3 c2 = c + 0.001f * y;
    const glm::vec3 a = (w + 10.0f) * k * x, b = (h + 10.0f) * k * z;
    const glm::vec3 a2 = w * k * x, b2 = h * k * z;
    const std::array<glm::vec3, 6> expected = {c + a - b, c + a + b, c - a - b, c2 - a2 + b2, c2 + a2 + b2, c2 - a2 - b2};
    for (size_t i = 0; i < 6; ++i)
    {
        const GeometryVertex& v = Renderer().GetVertices()[size_t(planes[i].vertex)];
        ZvTest::ExpectNear(glm::vec3(v.x, v.y, v.z), expected[i], 1e-4f);
    }
    EXPECT_EQ(planes[0].texture, TextureManager::GetInstance().GetTexture("citationBackground.pvr", false));
    EXPECT_NE(planes[0].texture, nullptr);
    EXPECT_EQ(planes[0].textureTransform, glm::vec4(w + 10.0f, h + 10.0f, float(size.x / 2), float(size.y / 2)));
    EXPECT_EQ(planes[3].texture, m_labels.texture);
    EXPECT_EQ(planes[3].textureTransform, glm::vec4(w, h, float(size.x / 2), float(size.y / 2)));
}

TEST_F(MeshSelectorToolTest, AimingAtAnOpenMenuNeitherPicksNorDrawsTheRay)
{
    // Only the left hand draws.
    ASSERT_NE(m_toolchain->SetSecondaryTool("None"), nullptr);
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.SetMenusOpen(true);
    Display().SetViewVisible(VirtualDisplayViews::kMainScreen, true);
    Display().UpdatePlacement(true);
    // The left hand half a metre in front of the main screen's centre, aiming at it.
    const glm::mat4 view = Display().GetAnchor() * Display().GetViewPlacement(VirtualDisplayViews::kMainScreen);
    const glm::vec3 centre(view[3]);
    const glm::vec3 normal = glm::normalize(glm::vec3(view[2]));
    m_left->Aim(World().InverseTransformPoint(centre + 0.5f * normal),
                glm::vec3(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(-normal, 0.0f)));
    ASSERT_TRUE(Display().GetIntersection(TQ::VR::IControllerPtr(m_left), true).IsHit());

    Store(*m_current).SetHoveredMesh(m_cube, false);
    Frame();
    EXPECT_EQ(Store(*m_current).GetHoveredMesh(false), m_cube) << "the hovered mesh keeps its value";
    EXPECT_FALSE(RayDrawn()) << "no ray is drawn";

    menus.SetMenusOpen(false);
    Frame();
    EXPECT_EQ(Store(*m_current).GetHoveredMesh(false), nullptr) << "with the menus closed the hand picks";
    EXPECT_TRUE(RayDrawn());
}

TEST_F(MeshSelectorToolTest, HoldingTheTriggerHalfASecondGrabsTheSelectedMeshOnceAndItFollowsTheHand)
{
    PointAt(false, Centre(*m_current, m_cube));
    Frame();
    PressTrigger(m_left);
    ASSERT_EQ(Store(*m_current).GetSelectedMesh(), m_cube);
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(Mover(false).GetGrabMode(), MeshMover::NotMoving) << "0.4 s never grabs";
    ReleaseTrigger(m_left);
    EXPECT_EQ(Logic(false).GetHoldTime(), 0.0f);
    EXPECT_EQ(m_cube->GetTransform(), glm::mat4(1.0f));

    // A click deselects; the next press selects again and is held.
    Click(false);
    ASSERT_EQ(Store(*m_current).GetSelectedMesh(), nullptr);
    PressTrigger(m_left);
    Frame(0.25f);
    EXPECT_EQ(Mover(false).GetGrabMode(), MeshMover::NotMoving);
    Frame(0.25f);
    ASSERT_EQ(Mover(false).GetGrabMode(), MeshMover::MovingCurrent);
    const MeshMover::MatrixPair grabPose = Mover(false).GetGrabPose();

    const glm::vec3 before = Centre(*m_current, m_cube);
    const glm::vec3 step(0.1f, -0.05f, 0.2f);
    size_t sent = m_host.sharing.meshTransforms.size();
    for (int frame = 1; frame <= 3; ++frame)
    {
        Shift(false, step);
        Frame(0.25f);
        ZvTest::ExpectNear(Centre(*m_current, m_cube), before + float(frame) * step, 1e-4f);
        ASSERT_EQ(m_host.sharing.meshTransforms.size(), sent + 1) << "sent every frame";
        sent = m_host.sharing.meshTransforms.size();
        EXPECT_EQ(m_host.sharing.meshTransforms.back().first, "cube");
        ZvTest::ExpectNear(m_host.sharing.meshTransforms.back().second, m_cube->GetTransform(), 0.0f);
    }
    ZvTest::ExpectNear(Mover(false).GetGrabPose()[0], grabPose[0], 0.0f);
    // Stored where loading the project reads a mesh's placement.
    std::string key;
    ASSERT_TRUE(m_current->Database().MakeKey(MeshKeys::Of(MeshKeys::kMeshTransformOf, "cube"), key));
    ZvTest::ExpectNear(m_current->Database().Read(key, glm::mat4(0.0f)), m_cube->GetTransform(), 0.0f);

    const int recorded = m_playback.keyFramesRecorded;
    ReleaseTrigger(m_left);
    EXPECT_EQ(Mover(false).GetGrabMode(), MeshMover::NotMoving);
    EXPECT_EQ(m_playback.keyFramesRecorded, recorded + 1) << "the key frame covering the time is recorded again";
    const glm::mat4 placed = m_cube->GetTransform();
    Shift(false, step);
    Frame();
    EXPECT_EQ(m_cube->GetTransform(), placed);
}

TEST_F(MeshSelectorToolTest, WithSelectionsInBothProjectsOnlyTheCurrentOnesMeshMoves)
{
    PlacedProject& attached = AttachSecond();
    auto other = ZvTest::Cube("other", glm::vec3(0.0f), 0.3f);
    attached.Set().AddMesh(other);
    m_current->Select(m_cube);
    attached.Select(other);
    PointAtNothing(false);
    Frame();

    Mover(false).BeginGrab(m_left);
    EXPECT_EQ(Mover(false).GetGrabMode(), MeshMover::MovingCurrent);
    const glm::vec3 before = Centre(*m_current, m_cube);
    Shift(false, glm::vec3(0.0f, 0.0f, 0.1f));
    m_left->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kPressed);
    Frame();
    ZvTest::ExpectNear(Centre(*m_current, m_cube), before + glm::vec3(0.0f, 0.0f, 0.1f), 1e-4f);
    EXPECT_EQ(other->GetTransform(), glm::mat4(1.0f));

    // A trigger seen up ends the grab even without its release event.
    m_left->SetButton(TQ::VR::IController::Trigger, 0);
    Frame();
    EXPECT_EQ(Mover(false).GetGrabMode(), MeshMover::NotMoving);
}

TEST_F(MeshSelectorToolTest, CreateMaskSendsTheClampedBoxAndTheVoxelToMeshMap)
{
    RecordingMaskTarget target;
    Logic(false).SetMaskTarget(&target);
    m_current->Set().AddPlaceholder("cube", {glm::vec3(-0.5f), glm::vec3(0.5f)});
    m_current->Set().ApplyStoredTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f)));
    m_current->Set().SetCentringTransform(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)));
    m_cube->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(9.0f)));

    Logic(false).CreateMaskFromSelection();
    EXPECT_TRUE(target.calls.empty()) << "nothing selected";

    m_current->Select(m_cube);
    Logic(false).CreateMaskFromSelection();
    ASSERT_EQ(target.calls.size(), 1u);
    const RecordingMaskTarget::Call& call = target.calls[0];
    EXPECT_EQ(call.project, m_current);
    EXPECT_EQ(call.collider, m_cube->GetCollider());
    // The box doubled and moved to x in [-0.5, 1.5], cut at the data box's x = 1; the
    // mesh's own transform plays no part.
    ZvTest::ExpectNear(call.request.region.first, glm::vec3(-0.5f, -1.0f, -1.0f));
    ZvTest::ExpectNear(call.request.region.second, glm::vec3(1.0f));
    ZvTest::ExpectNear(call.request.data.first, glm::vec3(-1.0f));
    ZvTest::ExpectNear(call.request.data.second, glm::vec3(1.0f));
    const glm::mat4 expected(glm::vec4(0.075f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.05f, 0.0f, 0.0f),
                             glm::vec4(0.0f, 0.0f, 0.025f, 0.0f), glm::vec4(-0.5f, -0.5f, -0.5f, 1.0f));
    ZvTest::ExpectNear(call.request.voxelToMesh, expected);

    target.size = glm::ivec3(10, 0, 40);
    Logic(false).CreateMaskFromSelection();
    EXPECT_EQ(target.calls.size(), 1u) << "a mask size with a zero side makes no call";

    // A selection in the attached project alone is not used.
    target.size = glm::ivec3(4);
    PlacedProject& attached = AttachSecond();
    auto other = ZvTest::Cube("other", glm::vec3(0.0f), 0.3f);
    attached.Set().AddMesh(other);
    attached.Select(other);
    Store(*m_current).SetSelectedMesh(nullptr);
    Logic(false).CreateMaskFromSelection();
    EXPECT_EQ(target.calls.size(), 1u);
}

TEST_F(MeshSelectorToolTest, HideClearAndResetMeshes)
{
    PlacedProject& attached = AttachSecond();
    auto other = ZvTest::Cube("other", glm::vec3(0.0f), 0.3f);
    attached.Set().AddMesh(other);
    auto keep = ZvTest::Cube("keep", glm::vec3(0.5f), 0.1f);
    m_current->Set().AddMesh(keep);

    m_current->Select(m_cube);
    attached.Select(other);
    Logic(false).HideSelection();
    EXPECT_FALSE(m_cube->IsVisible());
    EXPECT_FALSE(other->IsVisible());
    EXPECT_EQ(Store(*m_current).GetSelectedMesh(), nullptr);
    EXPECT_EQ(Store(attached).GetSelectedMesh(), nullptr);

    m_current->Select(keep);
    Logic(false).ResetMeshes();
    EXPECT_TRUE(m_current->Set().IsShowAllRequested()) << "the next draw shows every mesh again";
    EXPECT_FALSE(attached.Set().IsShowAllRequested()) << "the attached project's hidden meshes stay hidden";
    EXPECT_EQ(Store(*m_current).GetSelectedMesh(), keep) << "the selection is kept";
    EXPECT_FALSE(other->IsVisible());

    attached.Select(other);
    Logic(false).ClearSelection();
    EXPECT_EQ(Store(*m_current).GetSelectedMesh(), nullptr);
    EXPECT_EQ(Store(attached).GetSelectedMesh(), nullptr);
}

TEST_F(MeshSelectorToolTest, TheMenuListsAllSurfacesFirstThenEachTagAtItsRow)
{
    for (const char* tag : {"C", "A", "B"})
        Store(*m_current).SetTagOpacity(tag, 0.5f, false);
    Store(*m_current).SetGlobalOpacity(0.25f);
    GUIElement& page = LoadPage(false);
    GUIScrollWindow& list = TagList(page);
    ASSERT_EQ(list.GetChildCount(), 4u);
    const char* names[] = {"<b>All Surfaces</b>", "A", "B", "C"};
    const char* numbers[] = {"", "(1/4)", "(2/4)", "(3/4)"};
    const float rows[] = {0.0f, 165.0f, 330.0f, 495.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        GUIElement& item = *list.GetChild(i);
        EXPECT_EQ(item.GetName(), "item_root");
        EXPECT_EQ(Text(item.FindChild("tag_name")), names[i]);
        EXPECT_EQ(Text(item.FindChild("tag_number")), numbers[i]);
        EXPECT_EQ(Text(item.FindChild("opacity_value_" + std::string(names[i]))), i == 0 ? "25%" : "50%");
        EXPECT_FLOAT_EQ(SliderOf(page, i), i == 0 ? 25.0f : 50.0f);
        float top = -1.0f;
        for (const LayoutAnchor& anchor : item.GetLayoutAnchors())
            if (anchor.kind == LayoutAnchor::Top)
                top = anchor.value;
        EXPECT_EQ(top, rows[i]) << names[i];
    }
    EXPECT_EQ(list.GetScrollingLength(), 660.0f);
    EXPECT_FLOAT_EQ(list.GetDragThreshold(), 0.3f);
}

TEST_F(MeshSelectorToolTest, DraggingWritesTheOpacityOnceOnReleaseAndTheOtherHandFollows)
{
    MeshManager& store = Store(*m_current);
    for (const char* tag : {"A", "B"})
        store.SetTagOpacity(tag, 1.0f, false);
    GUIElement& left = LoadPage(false);
    GUIElement& right = LoadPage(true);
    Menu(true)->Update(0.0f);
    Menu(false)->Update(0.0f);
    ASSERT_EQ(store.GetTagOpacitiesDirty(), 0);

    std::string key;
    ASSERT_TRUE(m_current->Database().MakeKey(MeshKeys::Of(MeshKeys::kTagOpacities, "B"), key));
    const int recorded = m_playback.keyFramesRecorded;
    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "B", 40.0f, true));
    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "B", 30.0f, true));
    EXPECT_FLOAT_EQ(store.GetTagOpacities()["B"], 0.3f);
    EXPECT_EQ(m_current->Database().Read(key, -1.0f), -1.0f) << "nothing written while dragging";
    EXPECT_EQ(store.GetTagOpacitiesDirty(), 0);
    EXPECT_EQ(Text(left.FindChild("opacity_value_B")), "30%");

    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "B", 20.0f, false));
    EXPECT_FLOAT_EQ(m_current->Database().Read(key, -1.0f), 0.2f);
    EXPECT_EQ(store.GetTagOpacitiesDirty(), MeshSelectorToolMenuHandler::kHand1Flag) << "only the other hand";
    EXPECT_EQ(m_playback.keyFramesRecorded, recorded + 1);

    EXPECT_FLOAT_EQ(SliderOf(right, 2), 100.0f);
    Menu(true)->Update(0.0f);
    EXPECT_FLOAT_EQ(SliderOf(right, 2), 20.0f) << "the other hand refreshes at its next update";
    EXPECT_EQ(Text(right.FindChild("opacity_value_B")), "20%");
    EXPECT_EQ(store.GetTagOpacitiesDirty(), 0);

    // The hand-1 page flags hand 0.
    Menu(true)->OnGUIAction(Action("mesh_tag_opacity", "A", 60.0f, false));
    EXPECT_EQ(store.GetTagOpacitiesDirty(), MeshSelectorToolMenuHandler::kHand0Flag);
    Menu(false)->Update(0.0f);
    EXPECT_FLOAT_EQ(SliderOf(left, 1), 60.0f);
}

TEST_F(MeshSelectorToolTest, WhileASliderIsDraggedOnlyTheHandsToolMenuStaysAndTheViewsComeBackAsTheyWere)
{
    Store(*m_current).SetTagOpacity("A", 1.0f, false);
    Store(*m_current).SetTagOpacity("B", 1.0f, false);
    GUIElement& page = LoadPage(false);
    std::array<bool, VirtualDisplayViews::kViewCount> before{};
    for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
    {
        Display().SetViewVisible(view, view % 3 != 1);
        before[size_t(view)] = Display().IsViewVisible(view);
    }

    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "A", 40.0f, true));
    EXPECT_TRUE(MeshSelectorToolMenuHandler::GetSeeThrough());
    for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
        EXPECT_EQ(Display().IsViewVisible(view), view == VirtualDisplayViews::kToolMenuLeft && before[size_t(view)])
            << "view " << view;
    GUIScrollWindow& list = TagList(page);
    for (size_t i = 0; i < list.GetChildCount(); ++i)
        EXPECT_EQ(list.GetChild(i)->IsVisible(), Text(list.GetChild(i)->FindChild("tag_name")) == "A") << i;
    EXPECT_TRUE(list.IsLocked());
    EXPECT_FALSE(page.FindChild("mesh_opacity_radio_button")->IsVisible());

    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "A", 45.0f, true));
    Menu(false)->OnGUIAction(Action("mesh_tag_opacity", "A", 50.0f, false));
    EXPECT_FALSE(MeshSelectorToolMenuHandler::GetSeeThrough());
    for (int view = 0; view < VirtualDisplayViews::kViewCount; ++view)
        EXPECT_EQ(Display().IsViewVisible(view), before[size_t(view)]) << "view " << view;
    for (size_t i = 0; i < list.GetChildCount(); ++i)
        EXPECT_TRUE(list.GetChild(i)->IsVisible()) << i;
    EXPECT_FALSE(list.IsLocked());
    EXPECT_TRUE(page.FindChild("mesh_opacity_radio_button")->IsVisible());
}

TEST_F(MeshSelectorToolTest, AllOpacitiesOffOrOnAndThePrecedenceRule)
{
    MeshManager& store = Store(*m_current);
    store.SetTagOpacity("A", 0.5f, false);
    store.SetTagOpacity("B", 0.7f, false);
    GUIElement& page = LoadPage(false);
    struct Row
    {
        const char* argument;
        float opacity;
    };
    for (const Row& row : {Row{"0", 0.0f}, Row{"1", 1.0f}, Row{"0", 0.0f}, Row{"on", 1.0f}})
    {
        Menu(false)->OnGUIAction(Action("opacities", row.argument));
        EXPECT_EQ(store.GetGlobalOpacity(), row.opacity) << row.argument;
        for (const auto& [tag, opacity] : store.GetTagOpacities())
            EXPECT_EQ(opacity, row.opacity) << row.argument << " " << tag;
        EXPECT_FLOAT_EQ(SliderOf(page, 0), row.opacity * 100.0f) << row.argument;
        EXPECT_FLOAT_EQ(SliderOf(page, 2), row.opacity * 100.0f) << row.argument;
    }
    std::string key;
    ASSERT_TRUE(m_current->Database().MakeKey(MeshKeys::Of(MeshKeys::kTagOpacities, "A"), key));
    EXPECT_EQ(m_current->Database().Read(key, -1.0f), 1.0f) << "stored";

    m_session.sent.clear();
    Menu(false)->OnGUIAction(Action("opacity_precedence", "1"));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useHighestMeshTagOpacity"));
    Menu(false)->OnGUIAction(Action("opacity_precedence", "high"));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("useHighestMeshTagOpacity")) << "a non-numeric argument is ignored";
    Menu(false)->OnGUIAction(Action("opacity_precedence", "0"));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("useHighestMeshTagOpacity"));
    EXPECT_EQ(m_session.sent, (std::vector<std::string>{"highest 1", "highest 0"}));
    EXPECT_EQ(store.GetTagOpacitiesDirty(), MeshSelectorToolMenuHandler::kHand1Flag);
}

TEST_F(MeshSelectorToolTest, RestrictedWithoutSurfacesAndIdleWithoutAProject)
{
    EXPECT_FALSE(Logic(false).IsRestricted()) << "the project has a surface";
    m_current->Set().RemoveMesh("cube");
    EXPECT_TRUE(Logic(false).IsRestricted()) << "no surface, none loading or being made";

    Store(*m_current).SetTagOpacity("A", 1.0f, false);
    GUIElement& page = LoadPage(false);
    ASSERT_EQ(TagList(page).GetChildCount(), 2u);
    m_core->CloseProjects();
    m_current = nullptr;
    Menu(false)->Update(0.0f);
    EXPECT_EQ(TagList(page).GetChildCount(), 0u);
    EXPECT_EQ(TagList(page).GetScrollingLength(), 0.0f);
    Menu(false)->OnGUIAction(Action("opacities", "0"));
    EXPECT_FALSE(Logic(false).ButtonPressed(m_left, m_right, TQ::VR::IController::Trigger));
    EXPECT_FALSE(Logic(false).IsRestricted());
}

TEST_F(MeshSelectorToolTest, WhileTheAttachedProjectIsCurrentBothProjectsAreStillPickedOnceEach)
{
    PlacedProject& attached = Attach();
    attached.SetIsCurrent(true);
    ASSERT_EQ(m_core->GetCurrentProject(), &attached);
    auto other = ZvTest::Cube("other", glm::vec3(0.0f), 0.3f);
    attached.Set().AddMesh(other);

    PointAt(false, Centre(attached, other));
    Frame();
    Click(false);
    EXPECT_EQ(Store(attached).GetSelectedMesh(), other) << "selected once, not selected and dropped again";

    PointAt(false, Centre(*m_current, m_cube));
    Frame();
    Click(false);
    EXPECT_EQ(Store(*m_current).GetSelectedMesh(), m_cube) << "the first-opened project's surfaces stay reachable";
    EXPECT_EQ(Store(attached).GetSelectedMesh(), nullptr) << "the trigger on nothing of the attached deselects there";
}

TEST_F(MeshSelectorToolTest, TheGrabMovesTheSelectedMeshNotTheOneTheRayHovers)
{
    m_current->Set().AddMesh(ZvTest::Cube("second", glm::vec3(0.6f, 0.0f, 0.0f), 0.1f));
    // The hand hovers the mesh the set lists first while the other one is selected.
    const std::vector<std::shared_ptr<SurfaceMesh>> meshes = m_current->Set().GetMeshes();
    ASSERT_EQ(meshes.size(), 2u);
    const std::shared_ptr<SurfaceMesh> hovered = meshes[0], selected = meshes[1];
    selected->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.5f)));
    m_current->Select(selected);
    PointAt(false, Centre(*m_current, hovered));
    Frame();
    ASSERT_EQ(Store(*m_current).GetHoveredMesh(false), hovered);
    ASSERT_TRUE(hovered->IsSelected()) << "the hovered mesh is highlighted";

    Mover(false).BeginGrab(m_left);
    m_left->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kPressed);
    const glm::vec3 before = Centre(*m_current, selected);
    // Along the ray, which keeps hovering the other mesh.
    Shift(false, glm::vec3(0.0f, 0.1f, 0.0f));
    Frame();
    ASSERT_EQ(Store(*m_current).GetHoveredMesh(false), hovered);
    ZvTest::ExpectNear(Centre(*m_current, selected), before + glm::vec3(0.0f, 0.1f, 0.0f), 1e-4f);
    EXPECT_EQ(hovered->GetTransform(), glm::mat4(1.0f));
}

TEST_F(MeshSelectorToolTest, AToolWithoutAMoverHoldsAndReleasesWithoutMoving)
{
    auto bare = std::make_shared<Tool>(m_core.get(), "bare");
    bare->SetController(m_left);
    MeshSelectorToolLogic* logic = bare->AddComponent<MeshSelectorToolLogic>();
    ASSERT_EQ(bare->GetMeshMover(), nullptr);
    m_current->Select(m_cube);
    m_left->SetButton(TQ::VR::IController::Trigger, TQ::VR::IController::kPressed);
    logic->Update(0.3f);
    logic->Update(0.3f);
    EXPECT_FLOAT_EQ(logic->GetHoldTime(), 0.6f);
    EXPECT_FALSE(logic->ButtonReleased(m_left, m_right, TQ::VR::IController::Trigger));
    EXPECT_EQ(logic->GetHoldTime(), 0.0f);
    EXPECT_EQ(m_cube->GetTransform(), glm::mat4(1.0f));
}

TEST_F(MeshSelectorToolTest, AnotherUsersSelectorShowsTheSelectionsLabelAndRayAtThatUsersHand)
{
    // This user selects the cube, then puts the tool down: nothing of its own is drawn.
    ASSERT_NE(m_toolchain->SetSecondaryTool("None"), nullptr);
    PointAt(false, Centre(*m_current, m_cube));
    Frame();
    Click(false);
    Frame();
    ASSERT_NE(Store(*m_current).GetSelectedMesh(), nullptr);
    ASSERT_NE(m_toolchain->SetPrimaryTool("None"), nullptr);

    // User 1 holds the selector in hand 1, half a metre beside the room's origin.
    m_session.userId = 0;
    m_session.clientSlots = 1u << 1;
    m_session.toolNames[0] = {"", ""};
    m_session.toolNames[1] = {"", kTool};
    const glm::vec3 hand(0.5f, 0.0f, 0.0f);
    m_session.users[1].hands[1] = glm::translate(glm::mat4(1.0f), hand);
    m_session.users[1].head = glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f));
    const TQ::Camera camera;
    const auto drawOthers = [&] {
        Renderer().Clear(false);
        m_toolchain->NonGUIDraw(camera);
    };

    drawOthers();
    // The label's two planes beside that hand, and the ray from it.
    ASSERT_EQ(Renderer().GetPlanes().size(), 6u);
    const GeometryVertex& corner = Renderer().GetVertices()[size_t(Renderer().GetPlanes()[0].vertex)];
    EXPECT_LT(glm::distance(glm::vec3(corner.x, corner.y, corner.z), hand), 0.5f);
    EXPECT_TRUE(RayDrawn());

    // No selection: no label and no ray.
    Store(*m_current).SetSelectedMesh(nullptr);
    drawOthers();
    EXPECT_TRUE(Renderer().GetPlanes().empty());
    EXPECT_FALSE(RayDrawn());

    // A hand that is not finite draws nothing.
    Store(*m_current).SetSelectedMesh(m_cube);
    m_session.users[1].hands[1][3] = glm::vec4(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f);
    drawOthers();
    EXPECT_TRUE(Renderer().GetPlanes().empty());
    EXPECT_FALSE(RayDrawn());
}
