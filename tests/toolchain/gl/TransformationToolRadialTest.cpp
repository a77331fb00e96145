#include "TransformationToolHeadset.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/HUD.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/transformationtool/TransformationToolMenuHandler.h"
#include "toolchain/components/transformationtool/TransformationToolScene.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqscene/RenderQueue.h"

#include <glm/common.hpp>

#include <algorithm>
#include <memory>

namespace
{
using ZvTest::PlacedProject;
using Mode = TransformationTool::PointSetMode;
using Target = TransformationTool::GrabTarget;

class TransformationToolRadialTest : public ZvTest::TransformationToolHeadsetTest
{
public:
    // The shipped menu documents and icons, as the application finds them.
    void SetUp() override
    {
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
        ZvTest::TransformationToolHeadsetTest::SetUp();
    }
    void TearDown() override
    {
        ZvTest::TransformationToolHeadsetTest::TearDown();
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
    }
    RadialMenuComponent& Radial(bool hand1) const { return *ToolOf(hand1)->GetRadialMenu(); }
    // The radial button's click, as the touchpad's release runs it.
    void Click(bool hand1, int direction) const
    {
        const auto callback = Radial(hand1).GetButtonCallback(direction, 2);
        ASSERT_TRUE(callback);
        callback();
    }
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
    // The colours of the vertices the frame left in the renderer, in order.
    std::vector<glm::ivec3> Colours() const
    {
        std::vector<glm::ivec3> colours;
        for (const GeometryVertex& v : Renderer().GetVertices())
            colours.emplace_back(v.r, v.g, v.b);
        return colours;
    }
    std::vector<float> Sizes() const
    {
        std::vector<float> sizes;
        for (const GeometryVertex& v : Renderer().GetVertices())
            sizes.push_back(v.size);
        return sizes;
    }
    static glm::ivec3 AccentBytes(const char* name, float factor)
    {
        const glm::vec4 c = GUILoader::GetInstance().GetColorVariable(name);
        return glm::clamp(glm::ivec3(glm::vec3(c) * factor * 255.0f), glm::ivec3(0), glm::ivec3(255));
    }
};
} // namespace

TEST_F(TransformationToolRadialTest, TheFourButtonsAreLaidOutByDirection)
{
    for (const bool hand1 : {false, true})
    {
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kLeft), "Reset Surfaces");
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kRight), "Transform Surfaces Only");
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kDown), "Turn On Pointer");
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kUp), "Rotate Data");
    }
}

TEST_F(TransformationToolRadialTest, SurfacesOnlyTogglesBothProjectsRelabelsBothHandsAndEndsTheGrabs)
{
    m_current->Set().AddMesh(ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f));
    PlacedProject& attached = Attach();
    attached.Set().AddMesh(ZvTest::Cube("other", glm::vec3(0.0f), 0.3f));
    PressTrigger(m_left);
    ASSERT_NE(ToolLogic(false).GetGrabTarget(), Target::None);

    Click(true, RadialDirection::kRight);
    EXPECT_TRUE(m_current->GetMoveMeshOnly());
    EXPECT_TRUE(attached.GetMoveMeshOnly());
    EXPECT_EQ(ToolLogic(false).GetGrabTarget(), Target::None);
    for (const bool hand1 : {false, true})
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kRight), "Transform All Objects");

    Click(true, RadialDirection::kRight);
    EXPECT_FALSE(m_current->GetMoveMeshOnly());
    EXPECT_FALSE(attached.GetMoveMeshOnly());
    for (const bool hand1 : {false, true})
        EXPECT_EQ(Radial(hand1).GetButtonText(RadialDirection::kRight), "Transform Surfaces Only");
    ReleaseTrigger(m_left);
}

TEST_F(TransformationToolRadialTest, SurfacesOnlyOnAProjectWithoutSurfacesStaysOffWithAMessage)
{
    Click(true, RadialDirection::kRight);
    EXPECT_FALSE(m_current->GetMoveMeshOnly());
    EXPECT_EQ(Radial(true).GetButtonText(RadialDirection::kRight), "Transform Surfaces Only");
    ASSERT_NE(m_core->GetHUD(), nullptr);
    EXPECT_NE(m_core->GetHUD()->GetMessageTexture(), nullptr);
}

TEST_F(TransformationToolRadialTest, ResetSurfacesStoresAndSendsTheIdentityForEverySurfaceOfBothProjects)
{
    auto cube = ZvTest::Cube("cube", glm::vec3(0.0f), 0.3f);
    m_current->Set().AddMesh(cube);
    PlacedProject& attached = Attach();
    auto other = ZvTest::Cube("other", glm::vec3(0.0f), 0.3f);
    attached.Set().AddMesh(other);
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f));
    for (const auto& surface : {cube, other})
        surface->SetTransform(away);
    m_current->Set().SetTransform(away);
    attached.Set().SetTransform(away);

    Click(false, RadialDirection::kLeft);
    for (const auto& surface : {cube, other})
        EXPECT_EQ(surface->GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(m_current->Set().GetTransform(), glm::mat4(1.0f));
    EXPECT_EQ(attached.Set().GetTransform(), glm::mat4(1.0f));
    EXPECT_TRUE(attached.Set().GetTransformDirty());
    ASSERT_EQ(m_host.sharing.meshTransforms.size(), 2u);
    EXPECT_EQ(m_host.sharing.meshTransforms[0].first, "cube");
    EXPECT_EQ(m_host.sharing.meshTransforms[1].first, "other");
    EXPECT_EQ(m_host.sharing.meshTransforms[1].second, glm::mat4(1.0f));
}

TEST_F(TransformationToolRadialTest, RotateDataWithoutAConnectionTogglesTheTurning)
{
    Click(true, RadialDirection::kUp);
    EXPECT_TRUE(m_current->GetRotateZ());
    Click(true, RadialDirection::kUp);
    EXPECT_FALSE(m_current->GetRotateZ());
}

TEST_F(TransformationToolRadialTest, ThePointerRayIsHalfAMetreInTheAccentColour)
{
    Click(true, RadialDirection::kDown);
    EXPECT_EQ(Radial(true).GetButtonText(RadialDirection::kDown), "Turn Off Pointer");
    Frame();
    const std::vector<glm::ivec3> colours = Colours();
    const std::vector<float> sizes = Sizes();
    bool ray = false;
    for (size_t v = 0; v < colours.size(); ++v)
        ray = ray || (sizes[v] == 0.002f && colours[v] == AccentBytes("Accent", 1.0f));
    EXPECT_TRUE(ray) << "a ray of width 0.002 in the accent colour";
    Click(true, RadialDirection::kDown);
    EXPECT_EQ(Radial(true).GetButtonText(RadialDirection::kDown), "Turn On Pointer");
}

TEST_F(TransformationToolRadialTest, TheGizmoIsBrighterAndThickerWhileGrabbingAndHidden)
{
    struct Row
    {
        const char* name;
        bool grab;
        int narration;
        bool capturing;
        int mode;
        size_t vertices;
        float width;
        glm::ivec3 colour;
    };
    ConfigManager::SetIntVariable("avatarColorARGB", int(0xFF102030u));
    const Row rows[] = {
        {"idle", false, 0, false, Mode::NoPointSet, 18, 0.001f, AccentBytes("AccentSolid", 1.0f)},
        {"grabbing", true, 0, false, Mode::NoPointSet, 18, 0.002f, AccentBytes("AccentSolid", 1.25f)},
        {"recording a narration", false, 1, false, Mode::NoPointSet, 18, 0.001f, glm::ivec3(0x10, 0x20, 0x30)},
        {"capturing a video", false, 0, true, Mode::NoPointSet, 0, 0.0f, glm::ivec3(0)},
        {"placing points", false, 0, false, Mode::Surfaces, 0, 0.0f, glm::ivec3(0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_playback.narration = row.narration;
        m_playback.capturing = row.capturing;
        ToolLogic(false).SetPointSetMode(row.mode);
        ToolLogic(true).SetPointSetMode(row.mode);
        // Outside both hands' boxes, so the grab holds the whole project.
        if (row.grab)
            PressTrigger(m_right);
        Renderer().Clear(false);
        ToolLogic(true).DrawOverlay(-1);
        const std::vector<glm::ivec3> colours = Colours();
        ASSERT_EQ(colours.size(), row.vertices);
        if (row.vertices > 0)
        {
            EXPECT_EQ(colours[0], row.colour);
            EXPECT_FLOAT_EQ(Sizes()[0], row.width);
            for (const glm::ivec3& c : colours)
                EXPECT_TRUE(glm::all(glm::lessThanEqual(c, glm::ivec3(255))));
        }
        if (row.grab)
            ReleaseTrigger(m_right);
    }
}

TEST_F(TransformationToolRadialTest, TheSceneMarksTheTipInTheColourOfTheNextPoint)
{
    auto* scene = dynamic_cast<TransformationToolScene*>(ToolOf(true)->GetScene());
    ASSERT_NE(scene, nullptr);
    Action(true, "enable_point_set", "1");
    RenderQueue queue;
    TQ::Camera camera;
    for (const glm::ivec3 expected : {glm::ivec3(255, 0, 0), glm::ivec3(0, 0, 255)})
    {
        Renderer().Clear(false);
        scene->Draw(queue, camera);
        ASSERT_FALSE(Colours().empty());
        EXPECT_EQ(Colours().back(), expected);
        PressTrigger(m_right);
        ReleaseTrigger(m_right);
    }
    Action(true, "enable_point_set", "0");
    Renderer().Clear(false);
    scene->Draw(queue, camera);
    EXPECT_TRUE(Colours().empty());
}

TEST_F(TransformationToolRadialTest, TheMenuHandsModeResetsAndTheLockToTheOtherHand)
{
    Attach();
    const std::unique_ptr<GUIElement> right(Menu(true).LoadMenu());
    const std::unique_ptr<GUIElement> leftPage(Menu(false).LoadMenu());
    GUIElement* left = leftPage.get();
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    auto* radio = dynamic_cast<GUIRadioButton*>(left->FindChild(TransformationToolMenuHandler::kModeRadio));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetItemCount(), 3) << "None, Surfaces and Projects";

    Action(false, "enable_point_set", "2");
    EXPECT_EQ(ToolLogic(false).GetPointSetMode(), Mode::Projects);
    Frame();
    Action(true, "enable_point_set", "1");
    EXPECT_TRUE(TransformationToolMenuHandler::GetPendingModeReset(false));
    EXPECT_TRUE(TransformationToolMenuHandler::GetPendingRadioReset(false));
    radio->SetSelectedIndex(2);
    Frame();
    EXPECT_EQ(ToolLogic(false).GetPointSetMode(), Mode::NoPointSet);
    EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::Surfaces);
    EXPECT_EQ(radio->GetSelectedIndex(), 0);

    Action(true, "projectLock", "", true);
    EXPECT_TRUE(TransformationTool::GetProjectLock());
    Frame();
    EXPECT_TRUE(left->FindChild(TransformationToolMenuHandler::kLockCheckBox)->IsChecked());

    // A wrist selection ends the grab; one that is not a number changes nothing more.
    PressGrip(m_right);
    Action(true, "wrist_selection_action", "abc");
    EXPECT_EQ(ToolLogic(true).GetGrabTarget(), Target::None);
    ReleaseGrip(m_right);
}

TEST_F(TransformationToolRadialTest, TheResetAnswerResetsWhatTheModeMoves)
{
    PlacedProject& attached = Attach();
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f));
    struct Row
    {
        const char* name;
        int mode;
        bool setsReset;
        bool projectsReset;
    };
    const Row rows[] = {
        {"none", Mode::NoPointSet, false, false},
        {"surfaces", Mode::Surfaces, true, false},
        {"projects", Mode::Projects, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (PlacedProject* project : {m_current, &attached})
        {
            project->Set().SetTransform(away);
            project->Set().SetTransformDirty(false);
            project->Place(glm::vec3(3.0f), 0.5f);
            project->SetIsTransformationDirty(false);
        }
        const glm::mat4 placed = m_current->Volume();
        ToolLogic(true).SetPointSetMode(row.mode);
        Menu(true).ResetTransformationForMode(row.mode);
        for (PlacedProject* project : {m_current, &attached})
        {
            EXPECT_EQ(project->Set().GetTransform(), row.setsReset ? glm::mat4(1.0f) : away);
            EXPECT_EQ(project->Set().GetTransformDirty(), row.setsReset) << "a reset set goes to the room";
            EXPECT_EQ(project->Volume() != placed, row.projectsReset);
            EXPECT_EQ(project->GetIsTransformationDirty(), row.projectsReset);
        }
        EXPECT_EQ(ToolLogic(true).GetPointSetMode(), Mode::NoPointSet);
    }
}

TEST_F(TransformationToolRadialTest, InASessionRotateDataAsksTheSessionAndThePointerTakesTheAvatarColour)
{
    MultiplayerClient* client = m_core->GetMultiplayerClient();
    ASSERT_NE(client, nullptr);
    ASSERT_FALSE(client->IsActiveState());
    ConfigManager::SetIntVariable("avatarColorARGB", int(0xFF405060u));

    // Connected: the shared state turns the data, not this user's click.
    client->Unpause();
    Click(true, RadialDirection::kUp);
    EXPECT_FALSE(m_current->GetRotateZ());
    Click(true, RadialDirection::kDown);
    Frame();
    bool ray = false;
    for (size_t v = 0; v < Colours().size(); ++v)
        ray = ray || (Sizes()[v] == 0.002f && Colours()[v] == glm::ivec3(0x40, 0x50, 0x60));
    EXPECT_TRUE(ray) << "the ray in the avatar colour";

    // Paused is alone again: the click turns the data here.
    client->Pause();
    Click(true, RadialDirection::kUp);
    EXPECT_TRUE(m_current->GetRotateZ());
}

TEST_F(TransformationToolRadialTest, TheClearAndResetPromptsAskFirstAndActOnTheSecondAnswer)
{
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.SetToolchain(m_toolchain);
    const auto promptTitle = [&] {
        GUIElement* panel = menus.GetViewPanel(MenuStateMachine::kPromptView);
        auto* title = panel ? dynamic_cast<GUILabel*>(panel->FindChild("promptTitle")) : nullptr;
        return title ? title->GetText() : std::string();
    };
    const auto answer = [&](const char* option) {
        TQ::BasicEvents::GUIAction click;
        click.action = option;
        m_core->GetEventManager()->SendEvent(click, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    };

    Action(true, "enable_point_set", "1");
    PressTrigger(m_right);
    ReleaseTrigger(m_right);
    ASSERT_TRUE(TransformationTool::IsAwaitingSecondPoint());
    Action(true, "clear_point_set");
    EXPECT_EQ(promptTitle(), "Clear point set?");
    answer("promptOption1");
    EXPECT_TRUE(TransformationTool::IsAwaitingSecondPoint()) << "Cancel";
    Action(true, "clear_point_set");
    answer("promptOption2");
    EXPECT_FALSE(TransformationTool::IsAwaitingSecondPoint());

    // The reset takes the mode of the moment it was asked.
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, 0.0f));
    m_current->Set().SetTransform(away);
    Action(true, "reset_transformation");
    EXPECT_EQ(promptTitle(), "Reset mesh transformation?");
    ToolLogic(true).SetPointSetMode(Mode::NoPointSet);
    answer("promptOption2");
    EXPECT_EQ(m_current->Set().GetTransform(), glm::mat4(1.0f));
    menus.SetToolchain(nullptr);
}
