#include "TransformationToolHeadset.h"

#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MeshReviewMenuState.h"
#include "projectfileio/ProjectMeta.h"
#include "support/RecordingGeometrySharing.h"
#include "support/gl/FontResources.h"
#include "toolchain/components/meshreview/MeshReviewToolLogic.h"
#include "toolchain/components/meshreview/MeshReviewToolMenuHandler.h"
#include "toolchain/components/meshreview/MeshReviewToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/RadialMenuTexts.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using ZvTest::Apply;
using ZvTest::PlacedProject;

constexpr const char* kReviewTool = "MeshReviewTool";

TQ::BasicEvents::GUIAction ReviewAction(const std::string& name, const std::string& argument = "",
                                        bool checked = false)
{
    TQ::BasicEvents::GUIAction action;
    action.action = name;
    action.argument = argument;
    action.checked = checked;
    return action;
}

// The project's review record as the application exports it.
class ReviewExport final : public ProjectMeta
{
public:
    explicit ReviewExport(const ProjectIO::DBAccessor& db) { m_dbAccessor = db; }
    std::string GetProjectName() override { return "review"; }
};

// A GUI-action receiver on the given channels that keeps the names it hears.
class ChannelListener : public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { heard.push_back(event.action); }
    std::vector<std::string> heard;
};

// The volume-action menu as far as the review needs it: its type.
class VolumeActionStandIn : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
    uint8_t GetType() const override { return MenuStateMachine::kVolumeActionType; }
};

class PlainMenuState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override {}
};

// The application's host: the project it holds is the one the tools work on, so its
// surfaces may go into review.
struct ReviewProjectHost : ZvTest::SharingHost
{
    BaseProject* GetToolProject() override { return project; }
    BaseProject* project = nullptr;
};

// Both hands hold the mesh review tool over the current project, placed at scale 1
// without a turn so that the mesh set's coordinates are the world's moved to the
// project's centre. Three cubes carry one review tag each: "a", "b" and "c".
class MeshReviewToolTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    static void SetUpTestSuite() { ZvTest::AddFontResources(ZV_FONT_DIR); }

    void SetUp() override
    {
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        TransformationToolHeadsetTest::SetUp();
        TextEngine::GetInstance().SetShader(
            ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
        ConfigManager::SetBoolVariable("colorMeshesByLabel", false);
        OpenReviewProject();
        ASSERT_NE(m_toolchain->SetPrimaryTool(kReviewTool), nullptr);
        ASSERT_NE(m_toolchain->SetSecondaryTool(kReviewTool), nullptr);
        Frame();
    }
    void TearDown() override
    {
        TransformationToolHeadsetTest::TearDown();
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
    }

    // The current project over the folder "review": placed, its tags registered (the
    // stored tag list written when missing) and its three cubes tagged.
    void OpenReviewProject()
    {
        m_current = new PlacedProject(&m_reviewHost, false, m_folder.Path() / "review");
        m_reviewHost.project = m_current;
        m_core->SetProject(m_current);
        m_current->Place(kCurrentCentre, 1.0f);
        std::string key;
        ASSERT_TRUE(m_current->Database().MakeKey("meshTags", key));
        ASSERT_TRUE(m_current->Database().Write(key, std::vector<std::string>{"a", "b", "c"}));
        Store().LoadTags(m_current->Database());
        for (int i = 0; i < 3; ++i)
        {
            const std::string tag(1, char('a' + i));
            m_cubes[i] = ZvTest::Cube("cube_" + tag, kOffsets[i], 0.1f);
            m_cubes[i]->SetTags({Tag(tag)});
            m_current->Set().AddMesh(m_cubes[i]);
        }
        Points().InjectDB(m_current->Database());
    }

    MeshReviewToolLogic& Logic(bool hand1 = false) const { return *ToolOf(hand1)->GetMeshReviewLogic(); }
    MeshReviewToolScene& Scene(bool hand1 = false) const
    {
        return *dynamic_cast<MeshReviewToolScene*>(ToolOf(hand1)->GetScene());
    }
    MeshReviewToolMenuHandler& Menu(bool hand1 = false) const
    {
        return *dynamic_cast<MeshReviewToolMenuHandler*>(ToolOf(hand1)->GetMenuHandler());
    }
    MeshManager& Store() const { return *m_current->GetMeshManager(); }
    MeshReviewPointManager& Points() const { return *m_current->GetMeshReviewPointManager(); }
    std::shared_ptr<MeshTagRecord> Tag(const std::string& name) const { return Store().GetMeshReviewStates()[name]; }
    std::shared_ptr<MeshTagRecord> Reviewed() const { return m_current->Set().GetCurrentReviewTag(); }
    std::vector<MeshReviewPoint> MarkersOf(const std::shared_ptr<MeshTagRecord>& tag) const
    {
        const auto& all = Points().GetReviewPoints();
        const auto found = all.find(tag);
        return found == all.end() ? std::vector<MeshReviewPoint>{} : found->second;
    }
    glm::mat4 ToWorld() const { return m_current->Set().GetWorldTransform(); }
    // The left hand's tip in the world and in the set's coordinates.
    glm::vec3 LeftTip() const { return Logic().GetControllerTip(m_left); }
    glm::vec3 LocalTip() const { return Apply(glm::inverse(ToWorld()), LeftTip()); }
    // Moves the left hand so that its tip travels by the world step, keeping its turn.
    void MoveLeftTip(const glm::vec3& step)
    {
        m_left->SetPose(m_left->GetPosition() + World().InverseTransformPoint(LeftTip() + step) -
                            World().InverseTransformPoint(LeftTip()),
                        m_left->GetOrientation());
    }

    void BeginReview() { Menu().OnGUIAction(ReviewAction("begin_mesh_review")); }
    void SelectColor(const std::string& index) { Menu().OnGUIAction(ReviewAction("select_review_color", index)); }
    // Points the left hand along the world's +y axis at the world point, from 0.5 before it.
    void AimAt(const glm::vec3& world)
    {
        const glm::vec3 along(0.0f, 1.0f, 0.0f);
        const glm::vec3 roomDirection(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(along, 0.0f));
        m_left->Aim(World().InverseTransformPoint(world - 0.5f * along), roomDirection);
    }
    // A vertex in the colour, alpha 255, in the renderer's lists.
    bool DrawnIn(const glm::ivec3& rgb) const
    {
        for (const GeometryVertex& v : Renderer().GetVertices())
            if (v.r == rgb.r && v.g == rgb.g && v.b == rgb.b && v.a == 255)
                return true;
        return false;
    }
    static size_t PulsesOf(const ZvTest::ScriptedController& hand, float strength)
    {
        return size_t(std::count_if(hand.vibrations.begin(), hand.vibrations.end(),
                                    [strength](const auto& v) { return v.strength == strength; }));
    }

    // Where each cube stands in the set's coordinates.
    static constexpr glm::vec3 kOffsets[3] = {{-0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}};
    std::shared_ptr<SurfaceMesh> m_cubes[3];
    ReviewProjectHost m_reviewHost;
};

TEST_F(MeshReviewToolTest, TipMarkersKeepTheirSpacingPulseOnceEachAndExportWithoutDirection)
{
    BeginReview();
    const std::shared_ptr<MeshTagRecord> reviewed = Reviewed();
    ASSERT_NE(reviewed, nullptr);
    SelectColor("2");
    PutTip(m_left, kCurrentCentre + glm::vec3(-0.05f, 0.0f, 0.5f));
    Frame();
    const glm::vec3 press = LocalTip();
    PressTrigger(m_left);
    EXPECT_TRUE(Logic().IsDrawing());
    m_left->vibrations.clear();
    for (int step = 0; step < 10; ++step)
    {
        MoveLeftTip(glm::vec3(0.01f, 0.0f, 0.0f));
        Frame();
    }
    ReleaseTrigger(m_left);
    EXPECT_FALSE(Logic().IsDrawing());

    const std::vector<MeshReviewPoint> markers = MarkersOf(reviewed);
    ASSERT_GE(markers.size(), 3u);
    ASSERT_LE(markers.size(), 4u);
    EXPECT_EQ(PulsesOf(*m_left, 1.0f), markers.size());
    glm::vec3 previous = press;
    for (const MeshReviewPoint& marker : markers)
    {
        EXPECT_GT(glm::distance(marker.position, previous), MeshReviewToolLogic::kMarkerSpacing);
        EXPECT_NEAR(marker.position.z, press.z, 1e-4f) << "on the dragged line";
        EXPECT_EQ(marker.direction, glm::vec3(0.0f)) << "a tip marker has no direction";
        EXPECT_EQ(marker.color, 2);
        previous = marker.position;
    }
    EXPECT_LE(glm::distance(previous, press), 0.1f + 1e-4f);

    // The review is saved on the store's next frame and exports as numbers only.
    Points().Update(nullptr, m_current);
    ReviewExport meta(m_current->Database());
    const std::string file = (m_folder.Path() / "review.json").string();
    ASSERT_TRUE(meta.ExportMeshReviewJSON("default", file));
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pointMarkers"), std::string::npos) << text;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("direction_x"), std::string::npos) << text;

    // The eraser paints nothing.
    SelectColor("7");
    PressTrigger(m_left);
    for (int step = 0; step < 10; ++step)
    {
        MoveLeftTip(glm::vec3(-0.01f, 0.0f, 0.0f));
        Frame();
    }
    ReleaseTrigger(m_left);
    EXPECT_EQ(MarkersOf(reviewed).size(), markers.size());

    // Undo takes back the whole stroke.
    ToolOf(false)->GetRadialMenu()->GetButtonCallback(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease)();
    EXPECT_TRUE(MarkersOf(reviewed).empty());
}

TEST_F(MeshReviewToolTest, TheLaserMarksTheHitOnTheReviewedSurfaceUnlessAMenuIsInTheWay)
{
    // Moved, turned and scaled, with the surfaces shifted within the project.
    m_current->Place(kCurrentCentre + glm::vec3(0.2f, 0.0f, 0.1f), 0.5f, 0.3f);
    m_current->Set().SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.2f)));
    m_current->RefreshSet();
    BeginReview();
    const std::shared_ptr<SurfaceMesh> reviewed = m_current->Set().GetCurrentReviewMesh();
    const auto index = std::find(std::begin(m_cubes), std::end(m_cubes), reviewed) - std::begin(m_cubes);
    ASSERT_LT(index, 3);
    const glm::vec3 ownCentre = kOffsets[index];
    const glm::vec3 centre = Apply(ToWorld(), ownCentre);
    Menu().OnGUIAction(ReviewAction("laser_mode", "", true));
    ASSERT_TRUE(Logic().GetLaserMode());
    SelectColor("4");
    const glm::ivec3 cyan = MeshReviewPointManager::MeshReviewGradeColor(4);

    AimAt(centre);
    Frame();
    const glm::vec3 hit = Logic().GetLaserPoint();
    ASSERT_NE(hit, glm::vec3(0.0f));
    // On the cube's surface, and on the ray in the world.
    const glm::vec3 d = glm::abs(hit - ownCentre);
    EXPECT_NEAR(std::max({d.x, d.y, d.z}), 0.1f, 1e-3f);
    const glm::vec3 world = Apply(ToWorld(), hit);
    EXPECT_NEAR(world.x, centre.x, 1e-3f);
    EXPECT_NEAR(world.z, centre.z, 1e-3f);
    EXPECT_LT(world.y, centre.y);
    EXPECT_TRUE(DrawnIn(cyan)) << "the ray and the cursor";

    PressTrigger(m_left);
    Frame();
    ReleaseTrigger(m_left);
    const std::vector<MeshReviewPoint> markers = MarkersOf(Reviewed());
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_LT(glm::distance(markers[0].position, hit), 1e-5f);
    EXPECT_NEAR(glm::length(markers[0].direction), 1.0f, 1e-4f);
    const glm::vec3 worldDirection = glm::normalize(glm::mat3(ToWorld()) * markers[0].direction);
    EXPECT_NEAR(worldDirection.y, 1.0f, 1e-4f) << "the ray's direction, in the set's coordinates";

    // An open menu in front of the hand: no point, no cursor, no marker.
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.SetMenusOpen(true);
    Display().SetViewVisible(VirtualDisplayViews::kMainScreen, true);
    Display().UpdatePlacement(true);
    const glm::mat4 view = Display().GetAnchor() * Display().GetViewPlacement(VirtualDisplayViews::kMainScreen);
    const glm::vec3 normal = glm::normalize(glm::vec3(view[2]));
    m_left->Aim(World().InverseTransformPoint(glm::vec3(view[3]) + 0.5f * normal),
                glm::vec3(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(-normal, 0.0f)));
    ASSERT_TRUE(Display().GetIntersection(TQ::VR::IControllerPtr(m_left), true).IsHit());
    Frame();
    EXPECT_EQ(Logic().GetLaserPoint(), glm::vec3(0.0f));
    EXPECT_FALSE(DrawnIn(cyan));
    PressTrigger(m_left);
    Frame();
    Frame();
    ReleaseTrigger(m_left);
    EXPECT_EQ(MarkersOf(Reviewed()).size(), 1u);
    menus.SetMenusOpen(false);
}

TEST_F(MeshReviewToolTest, AnEraserReleaseRemovesOnlyTheMarkerWithinReach)
{
    BeginReview();
    const std::shared_ptr<MeshTagRecord> reviewed = Reviewed();
    ASSERT_NE(reviewed, nullptr);
    struct Case
    {
        const char* what;
        glm::vec3 offset;
        size_t left;
    };
    for (const Case& c : std::vector<Case>{{"beside", {0.015f, 0.0f, 0.0f}, 1}, {"too far", {0.0f, 0.03f, 0.0f}, 2}})
    {
        SCOPED_TRACE(c.what);
        SelectColor("3");
        Points().AddPoint(glm::vec3(0.0f, 0.0f, 0.5f), 3, reviewed);
        Points().AddPoint(glm::vec3(0.0f, 0.3f, 0.5f), 3, reviewed);
        Points().EndStroke(reviewed);
        const MeshReviewPoint kept = MarkersOf(reviewed)[1];
        SelectColor("7");
        PutTip(m_left, Apply(ToWorld(), glm::vec3(0.0f, 0.0f, 0.5f)) + c.offset);
        Frame();
        PressTrigger(m_left);
        ReleaseTrigger(m_left);
        const std::vector<MeshReviewPoint> left = MarkersOf(reviewed);
        EXPECT_EQ(left.size(), c.left);
        ASSERT_FALSE(left.empty());
        EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const auto& p) { return p.id == kept.id; }));
        for (const MeshReviewPoint& point : MarkersOf(reviewed))
            Points().RemovePoint(point, reviewed);
    }
}

// The eraser's crosses, at the tip and on the marker a release would erase, reach
// the other users through the toolchain's sharing, each segment before its commit.
TEST_F(MeshReviewToolTest, TheEraserCrossesGoToTheOtherUsersBeforeEachCommit)
{
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services = m_toolchain->GetServices();
    services.geometrySharing = &sharing;
    m_toolchain->SetServices(services);
    BeginReview();
    const std::shared_ptr<MeshTagRecord> reviewed = Reviewed();
    ASSERT_NE(reviewed, nullptr);
    Points().AddPoint(glm::vec3(0.0f, 0.0f, 0.5f), 3, reviewed);
    Points().EndStroke(reviewed);
    SelectColor("7");
    struct Case
    {
        const char* what;
        glm::vec3 offset;
        size_t crosses;
    };
    for (const Case& c : std::vector<Case>{{"beside a marker", {0.015f, 0.0f, 0.0f}, 2},
                                           {"no marker in reach", {0.0f, 0.03f, 0.0f}, 1}})
    {
        SCOPED_TRACE(c.what);
        PutTip(m_left, Apply(ToWorld(), glm::vec3(0.0f, 0.0f, 0.5f)) + c.offset);
        Renderer().Clear(false);
        sharing.calls.clear();
        Logic().Update(0.01f);
        EXPECT_EQ(sharing.calls, (std::vector<std::pair<std::string, size_t>>(3 * c.crosses, {"lines", 2})));
    }
}

TEST_F(MeshReviewToolTest, GradesWalkTheUnreviewedTagsAndTellOnlyTheReviewMenusChannels)
{
    RadialMenuComponent& radial = *ToolOf(false)->GetRadialMenu();
    EXPECT_EQ(radial.GetButtonText(RadialDirection::kRight), "Good");
    EXPECT_EQ(radial.GetButtonText(RadialDirection::kLeft), "Bad");
    EXPECT_EQ(radial.GetButtonText(RadialDirection::kUp), "Skip");
    EXPECT_EQ(radial.GetButtonText(RadialDirection::kDown), "Undo");
    auto press = [&radial](int direction) { radial.GetButtonCallback(direction, BaseRadialMenuComponent::OnRelease)(); };

    // Outside a review the buttons do nothing.
    press(RadialDirection::kRight);
    for (const char* tag : {"a", "b", "c"})
        EXPECT_EQ(Tag(tag)->state, 0) << tag;

    std::vector<std::unique_ptr<ChannelListener>> listeners;
    for (const uint64_t mask : {1u, 2u, 4u, 8u, 16u, 6u})
    {
        listeners.push_back(std::make_unique<ChannelListener>());
        m_core->GetEventManager()->AddGUIActionReceiver(listeners.back().get(), mask);
    }
    const std::vector<size_t> heardBy = {1, 2, 5};

    BeginReview();
    struct Case
    {
        const char* what;
        int direction;
        int grade;
    };
    for (const Case& c : std::vector<Case>{{"Good", RadialDirection::kRight, 1},
                                          {"Skip", RadialDirection::kUp, 0},
                                          {"Bad", RadialDirection::kLeft, 2}})
    {
        SCOPED_TRACE(c.what);
        for (auto& listener : listeners)
            listener->heard.clear();
        Points().SetIsDirty(false);
        const std::shared_ptr<MeshTagRecord> before = Reviewed();
        ASSERT_NE(before, nullptr);
        press(c.direction);
        EXPECT_EQ(before->state, c.grade);
        EXPECT_NE(Reviewed(), before) << "the review moves on";
        EXPECT_EQ(Reviewed()->state, 0);
        EXPECT_TRUE(Points().GetIsDirty());
        for (size_t i = 0; i < listeners.size(); ++i)
        {
            const bool hears = std::find(heardBy.begin(), heardBy.end(), i) != heardBy.end();
            EXPECT_EQ(listeners[i]->heard, hears ? std::vector<std::string>{"meshReview_update"}
                                                 : std::vector<std::string>{})
                << "listener " << i;
        }
    }

    // The skipped tag is the only one left: grading it leaves it current, now graded.
    const std::shared_ptr<MeshTagRecord> last = Reviewed();
    int unreviewed = 0;
    for (const char* tag : {"a", "b", "c"})
        unreviewed += Tag(tag)->state == 0 ? 1 : 0;
    ASSERT_EQ(unreviewed, 1);
    press(RadialDirection::kRight);
    EXPECT_EQ(Reviewed(), last);
    EXPECT_EQ(last->state, 1);
}

TEST_F(MeshReviewToolTest, BeginningAReviewPopsToTheVolumeActionMenuAndShowsTheReviewMenu)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.ClearStates();
    // A stored review: tag a graded Bad with one marker.
    Points().AddPoint(glm::vec3(0.1f, 0.2f, 0.3f), 5, Tag("a"));
    Points().EndStroke(Tag("a"));
    Tag("a")->state = 2;
    m_current->Set().SetReviewMode(true);
    Points().Update(nullptr, m_current);
    m_current->Set().SetReviewMode(false);
    Tag("a")->state = 0;
    Points().RemovePoint(MarkersOf(Tag("a"))[0], Tag("a"));

    menus.PushState<PlainMenuState>();
    menus.PushState<VolumeActionStandIn>();
    menus.PushState<PlainMenuState>();
    menus.PushState<PlainMenuState>();
    BeginReview();
    EXPECT_TRUE(m_current->Set().GetIsReviewMode());
    ASSERT_EQ(menus.GetDepth(), 3u);
    EXPECT_NE(dynamic_cast<MeshReviewMenuState*>(menus.GetTopState()), nullptr);
    EXPECT_EQ(Tag("a")->state, 2) << "the stored grades come back";
    ASSERT_EQ(MarkersOf(Tag("a")).size(), 1u);
    EXPECT_EQ(MarkersOf(Tag("a"))[0].color, 5);

    // Without a volume-action menu the popping stops at the bottom state.
    menus.ClearStates();
    for (int i = 0; i < 3; ++i)
        menus.PushState<PlainMenuState>();
    BeginReview();
    EXPECT_EQ(menus.GetDepth(), 2u);
    EXPECT_NE(dynamic_cast<MeshReviewMenuState*>(menus.GetTopState()), nullptr);

    // While names still load nothing happens.
    m_current->Set().SetReviewMode(false);
    m_current->Set().AddMeshName("still_loading");
    const size_t depth = menus.GetDepth();
    BeginReview();
    EXPECT_FALSE(m_current->Set().GetIsReviewMode());
    EXPECT_EQ(menus.GetDepth(), depth);
    menus.ClearStates();
}

TEST_F(MeshReviewToolTest, OutsideAReviewTheTipShowsTheReminderAndAMissedReleaseEndsAStroke)
{
    m_labels.requests.clear();
    Frame();
    ASSERT_FALSE(m_labels.requests.empty());
    EXPECT_EQ(m_labels.requests.back().text, MeshReviewToolLogic::kReminder);
    EXPECT_EQ(m_labels.requests.back().background, glm::vec4(0.0f, 0.0f, 0.0f, 255.0f));
    ASSERT_FALSE(Renderer().GetBillboards().empty());
    PressTrigger(m_left);
    EXPECT_FALSE(Logic().IsDrawing()) << "the trigger does nothing";
    ReleaseTrigger(m_left);

    BeginReview();
    PutTip(m_left, kCurrentCentre + glm::vec3(0.0f, 0.0f, 0.5f));
    Frame();
    PressTrigger(m_left);
    MoveLeftTip(glm::vec3(0.05f, 0.0f, 0.0f));
    Frame();
    EXPECT_FALSE(Points().GetPendingStroke().empty());
    // The headset lost the release: the trigger is up, no event came.
    m_left->SetButton(TQ::VR::IController::Trigger, 0);
    Frame();
    EXPECT_FALSE(Logic().IsDrawing());
    EXPECT_TRUE(Points().GetPendingStroke().empty()) << "the stroke was filed";
}

TEST_F(MeshReviewToolTest, ThePageOffersThePaletteAndTheEraserAndIgnoresBadColours)
{
    Scene().SetColorIndex(3);
    std::unique_ptr<GUIElement> page(Menu().LoadMenu());
    ASSERT_NE(page, nullptr);
    auto* radio = dynamic_cast<GUIRadioButton*>(page->FindChild("mesh_review_color_radio_button"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetItemCount(), 8);
    EXPECT_EQ(radio->GetSelectedIndex(), 3);

    for (const char* bad : {"x", "-1", "", "2.5", "99999999999"})
        SelectColor(bad);
    EXPECT_EQ(Scene().GetColorIndex(), 3) << "bad arguments leave the colour alone";
    SelectColor("9");
    EXPECT_EQ(Scene().GetColorIndex(), 1);

    Menu().OnGUIAction(ReviewAction("color_all_supervoxels", "", true));
    EXPECT_TRUE(ConfigManager::GetBoolVariable("colorMeshesByLabel"));
    std::unique_ptr<GUIElement> again(Menu().LoadMenu());
    auto* byLabel = dynamic_cast<GUICheckBox*>(again->FindChild("color_all_supervoxels"));
    ASSERT_NE(byLabel, nullptr);
    EXPECT_TRUE(byLabel->IsChecked());
    Menu().OnGUIAction(ReviewAction("color_all_supervoxels", "", false));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("colorMeshesByLabel"));

    // Without a project the page does nothing.
    m_core->CloseProjects();
    m_current = nullptr;
    m_reviewHost.project = nullptr;
    SelectColor("5");
    EXPECT_EQ(Scene().GetColorIndex(), 1);
}

TEST_F(MeshReviewToolTest, AScriptedReviewGradesAndMarksThreeSurfacesThatReloadWithTheProject)
{
    RadialMenuComponent& radial = *ToolOf(false)->GetRadialMenu();
    BeginReview();
    PutTip(m_left, kCurrentCentre + glm::vec3(0.0f, -0.5f, 0.5f));
    Frame();
    struct Graded
    {
        int grade;
        size_t markers;
        int color;
    };
    std::map<std::string, Graded> expected;
    const int grades[3] = {MeshReviewToolLogic::kGood, MeshReviewToolLogic::kBad, MeshReviewToolLogic::kGood};
    for (int surface = 0; surface < 3; ++surface)
    {
        const std::shared_ptr<MeshTagRecord> reviewed = Reviewed();
        ASSERT_NE(reviewed, nullptr);
        SelectColor(std::to_string(surface));
        PressTrigger(m_left);
        for (int step = 0; step < 2 + 2 * surface; ++step)
        {
            MoveLeftTip(glm::vec3(0.0f, 0.03f, 0.0f));
            Frame();
        }
        ReleaseTrigger(m_left);
        expected[reviewed->name] = {grades[surface], MarkersOf(reviewed).size(), surface};
        EXPECT_EQ(MarkersOf(reviewed).size(), size_t(2 + 2 * surface));
        radial.GetButtonCallback(grades[surface] == MeshReviewToolLogic::kGood ? RadialDirection::kRight
                                                                                : RadialDirection::kLeft,
                                 BaseRadialMenuComponent::OnRelease)();
    }
    ASSERT_EQ(expected.size(), 3u);
    // The store saves on the project's next frame.
    Points().Update(nullptr, m_current);
    EXPECT_FALSE(Points().GetIsDirty());

    // Closed and opened again: a new review brings every grade and marker back.
    m_reviewHost.project = nullptr;
    m_core->CloseProjects();
    OpenReviewProject();
    for (const char* tag : {"a", "b", "c"})
        EXPECT_EQ(Tag(tag)->state, 0) << tag;
    BeginReview();
    for (const auto& [tag, graded] : expected)
    {
        SCOPED_TRACE(tag);
        EXPECT_EQ(Tag(tag)->state, graded.grade);
        const std::vector<MeshReviewPoint> markers = MarkersOf(Tag(tag));
        ASSERT_EQ(markers.size(), graded.markers);
        for (const MeshReviewPoint& marker : markers)
            EXPECT_EQ(marker.color, graded.color);
    }
}

// The scene: the screen and the dial.

class MeshReviewSceneTest : public MeshReviewToolTest
{
public:
    // The application draws the surfaces before the tools write their screens: the
    // project's set draws here, with the three cubes.
    void SetUp() override
    {
        MeshReviewToolTest::SetUp();
        if (HasFatalFailure())
            return;
        m_current->UseDrawnSet();
        for (const std::shared_ptr<SurfaceMesh>& cube : m_cubes)
        {
            cube->Upload(true);
            m_current->Set().AddMesh(cube);
        }
        m_current->RefreshSet();
    }
    // A frame in the application's order: the surfaces, then the tools.
    void DrawnFrame()
    {
        const glm::vec3 centre = Apply(m_current->Set().GetMeshWorldTransform(m_cubes[1]), kOffsets[1]);
        TQ::Camera camera;
        camera.SetMatrices(glm::lookAt(centre + glm::vec3(0.0f, 0.0f, 2.0f), centre, glm::vec3(0.0f, 1.0f, 0.0f)),
                           glm::ortho(-0.5f, 0.5f, -0.5f, 0.5f, 0.1f, 10.0f));
        m_current->Set().Render(&camera);
        ASSERT_GT(m_current->Set().GetLastDrawCount(), 0) << "a surface is drawn before the screen";
        Frame();
    }
    // The screen's pixels, rows from the top, as 0xAABBGGRR.
    std::vector<uint32_t> ScreenRows(int first, int count)
    {
        Scene().GetScreen().GetTarget().BindRead();
        const std::vector<uint8_t> bytes =
            ReadPixels(0, ControllerScreen::kHeight - first - count, ControllerScreen::kWidth, count);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            pixels.push_back(ZvTest::Rgba(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]));
        return pixels;
    }
    std::vector<uint32_t> ScreenOf(int color)
    {
        Scene().SetColorIndex(color);
        DrawnFrame();
        return ScreenRows(0, ControllerScreen::kHeight);
    }
    static int Count(const std::vector<uint32_t>& pixels, bool (*match)(int r, int g, int b))
    {
        int count = 0;
        for (const uint32_t p : pixels)
            count += match(int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)) ? 1 : 0;
        return count;
    }
    // The thumb on the touchpad at the angle, 0.8 from the centre.
    void Thumb(float angle) { m_left->SetAxis(0, 0.8f * glm::vec2(std::cos(angle), std::sin(angle))); }
};

bool ReviewYellow(int r, int g, int b)
{
    return r > 100 && g > 100 && b < 60;
}
bool ReviewRed(int r, int g, int b)
{
    return r > 100 && g < 60 && b < 60;
}

TEST_F(MeshReviewSceneTest, TheScreenNamesTheColourOrTheEraser)
{
    ASSERT_TRUE(Scene().GetScreen().IsReady());
    const std::vector<uint32_t> orange = ScreenOf(1);
    EXPECT_EQ(ScreenOf(9), orange) << "index 9 is colour 1, Orange";
    EXPECT_NE(ScreenOf(2), orange);
    EXPECT_GT(Count(ScreenRows(37, ControllerScreen::kHeight - 37), ReviewYellow), 10) << "the colour's name";

    ScreenOf(7);
    const std::vector<uint32_t> top = ScreenRows(0, 37);
    const std::vector<uint32_t> bottom = ScreenRows(37, ControllerScreen::kHeight - 37);
    EXPECT_GT(Count(top, ReviewYellow), 10) << "the action's name stays";
    EXPECT_GT(Count(bottom, ReviewRed), 10) << "ERASER MODE";
    EXPECT_EQ(Count(bottom, ReviewYellow), 0);
}

TEST_F(MeshReviewSceneTest, AFullCircleTicksEightTimesAndALetGoDialSettlesOnAStep)
{
    const EighthTurnDial& dial = Scene().GetDial();
    constexpr int kSamples = 64;
    constexpr float kTurn = 6.28318531f / float(kSamples);
    Thumb(0.0f);
    m_left->SetButton(TQ::VR::IController::Pad, TQ::VR::IController::kTouched);
    Send(ZvTest::ScriptedVRDevice::Touched, m_left, TQ::VR::IController::Pad);
    Frame();
    m_left->vibrations.clear();
    // A full turn and a sample more, counter-clockwise.
    for (int i = 1; i <= kSamples + 1; ++i)
    {
        Thumb(float(i) * kTurn);
        Frame();
    }
    EXPECT_EQ(PulsesOf(*m_left, MeshReviewToolScene::kTickPulse), 8u);
    EXPECT_NEAR(dial.GetAngle(), float(kSamples + 1) * kTurn, 1e-3f);

    // Let go mid-step while spinning: the spin fades by 0.97 a frame and the dial
    // comes to rest at a step's centre.
    Thumb(float(kSamples + 5) * kTurn);
    Frame();
    const float spin = dial.GetVelocity();
    ASSERT_GT(spin, 0.2f);
    m_left->SetButton(TQ::VR::IController::Pad, 0);
    Send(ZvTest::ScriptedVRDevice::Untouched, m_left, TQ::VR::IController::Pad);
    Frame();
    EXPECT_NEAR(dial.GetVelocity(), spin * 0.97f, 1e-4f);
    for (int frame = 0; frame < 600; ++frame)
        Frame();
    EXPECT_EQ(dial.GetVelocity(), 0.0f);
    EXPECT_LT(std::fabs(dial.GetSlotAngle()), 0.03f);
    const float steps = dial.GetAngle() / EighthTurnDial::kStepAngle;
    EXPECT_NEAR(steps, std::round(steps), 0.04f);

    // The controller's trackpad shows the dial's turn.
    SceneNode* trackpad = Scene().GetTrackpadNode();
    ASSERT_NE(trackpad, nullptr);
    RenderQueue queue;
    Scene().DrawAttachedModel(Scene().GetModel(), queue, m_left);
    ZvTest::ExpectNear(trackpad->GetLocalMatrices().front(),
                             glm::rotate(glm::mat4(1.0f), dial.GetAngle(), glm::vec3(0.0f, 0.0f, 1.0f)), 1e-5f);
}

TEST_F(MeshReviewSceneTest, TheControllersDisplayShowsTheScreenInItsOwnPass)
{
    MeshReviewToolScene& scene = Scene();
    SceneNode* display = scene.GetScreen().GetDisplayNode();
    ASSERT_NE(display, nullptr);
    m_left->SetPose(glm::vec3(0.0f), glm::mat4(1.0f));
    Frame();
    // A screen of one known colour, to find it on the display.
    FBO& screen = scene.GetScreen().GetTarget();
    screen.Bind();
    glViewport(0, 0, ControllerScreen::kWidth, ControllerScreen::kHeight);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.Unbind();
    glViewport(0, 0, kWindowSize, kWindowSize);

    TQ::Camera camera;
    camera.SetPerspective(60.0f, 1.0f);
    camera.SetNearFar(0.01f, 10.0f);
    RenderQueue queue;
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
    auto centre = [&](bool withScreen) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (withScreen)
            scene.Draw(queue, camera);
        else
            scene.DefaultToolScene::Draw(queue, camera);
        EXPECT_FALSE(display->IsVisible());
        return ReadPixel(kWindowSize / 2, kWindowSize / 2);
    };
    // Looking down at the display once the model sits on the controller.
    centre(false);
    const glm::vec3 onDisplay(display->GetWorldMatrix()[3]);
    camera.SetPosition(onDisplay + glm::vec3(0.0f, 0.1f, 0.0f));
    camera.SetUp(glm::vec3(0.0f, 0.0f, -1.0f));
    camera.LookAt(onDisplay);
    camera.SetFrustum();

    const uint32_t magenta = ZvTest::Rgba(255, 0, 255);
    EXPECT_NE(centre(false), magenta) << "the model's own pass leaves the display out";
    EXPECT_EQ(centre(true), magenta) << std::hex << centre(true);
    glDisable(GL_DEPTH_TEST);
}
} // namespace
