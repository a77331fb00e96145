#include "toolchain/components/decoratortool/DecoratorToolLogic.h"
#include "toolchain/components/decoratortool/DecoratorToolMenuHandler.h"
#include "toolchain/components/decoratortool/DecoratorToolScene.h"
#include "toolchain/components/labeltool/LabelToolLogic.h"
#include "toolchain/components/labeltool/LabelToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "foundation/labelmanager/LabelManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "inworld/LabelTextureFactory.h"
#include "menustates/MenuStateMachine.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projectfileio/ProjectMeta.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/MetadataDatabase.h"
#include "support/RecordingGeometrySharing.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/BuiltResourceArchive.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/CoreGeometrySharing.h"
#include "toolchain/Toolchain.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "usergeometrysync/UserGeometrySync.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A voxel project that is never initialised: only its stores are used.
class AnnotatedProject : public VoxelProject
{
public:
    explicit AnnotatedProject(IProjectHost* host = nullptr) : VoxelProject(host, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
};

// The label store renders its texts with Core's label textures.
struct FactoryHost : IProjectHost
{
    ILabelTextureFactory* GetLabelTextureFactory() override { return factory; }
    ILabelTextureFactory* factory = nullptr;
};

class LabelTexts final : public ProjectMeta
{
public:
    explicit LabelTexts(const ProjectIO::DBAccessor& db) { m_dbAccessor = db; }
    std::string GetProjectName() override { return "labels"; }
};

// The label and decorator tools in a full Core: their pages and prompts, the label textures and the preview.
class AnnotationToolsGLTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
        ConfigManager::SetBoolVariable("demoMode", false);
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        ZvTest::OpenMetadataDatabase(m_db, m_dir / "db");
        m_db.SetExperiment("default");
        ASSERT_TRUE(LabelTexts(m_db).CreateLabel("default", "Nucleus"));
        m_project = new AnnotatedProject();
        m_core->SetProject(m_project);
        m_project->GetLabelManager()->InjectDB(m_db);
        m_project->GetDecoratorToolManager()->InjectDB(m_db);
        m_tool = std::make_shared<Tool>(m_core.get(), "tool");
        // The menus load their panels, the prompt among them, with a toolchain.
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
    }

    void TearDown() override
    {
        m_tool.reset();
        m_core->GetMenuStateMachine()->SetToolchain(nullptr);
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    // A label tool in the right hand, its toolchain sharing through the given service.
    LabelToolLogic* HoldLabelTool(IToolchainGeometrySharing* sharing,
                                  const std::shared_ptr<ZvTest::ScriptedController>& controller)
    {
        ToolchainServices services;
        services.geometrySharing = sharing;
        m_toolchain->SetServices(services);
        m_tool = std::make_shared<Tool>(m_core.get(), "LabelTool");
        m_tool->SetToolchain(m_toolchain);
        m_tool->SetHandFlag(true);
        controller->SetIsRightHand(true);
        controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        m_tool->SetController(controller);
        auto* logic = m_tool->AddComponent<LabelToolLogic>();
        pugi::xml_document document;
        document.load_string("<component class=\"LabelToolLogic\"/>");
        logic->Init(document.first_child());
        return logic;
    }

    std::string PromptTitle() const
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        auto* title = panel ? dynamic_cast<GUILabel*>(panel->FindChild("promptTitle")) : nullptr;
        return title ? title->GetText() : std::string();
    }

    void Answer(const char* option)
    {
        TQ::BasicEvents::GUIAction click;
        click.action = option;
        m_core->GetEventManager()->SendEvent(click, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }

    ProjectIO::DBAccessor m_db;
    FactoryHost m_labelHost;
    std::unique_ptr<Core> m_core;
    AnnotatedProject* m_project = nullptr;
    std::shared_ptr<Tool> m_tool;
    std::shared_ptr<Toolchain> m_toolchain;
};

TEST_F(AnnotationToolsGLTest, ClearLabelsAsksAndOnlyDeleteRemovesEveryLabel)
{
    LabelManager& labels = *m_project->GetLabelManager();
    labels.AddInstance(0, {1, 1, 1}, 0.001f);
    labels.AddInstance(0, {2, 2, 2}, 0.001f);
    auto* menu = m_tool->AddComponent<LabelToolMenuHandler>();
    GUIPressEvent press;
    press.action = "clear_labels";

    menu->OnGUIPress(press);
    EXPECT_EQ(PromptTitle(), "Delete all labels?");
    Answer("promptOption1");
    EXPECT_EQ(labels.GetInstances().size(), 2u) << "Cancel";

    menu->OnGUIPress(press);
    Answer("promptOption2");
    EXPECT_TRUE(labels.GetInstances().empty());
    labels.InjectDB(m_db);
    EXPECT_TRUE(labels.GetInstances().empty()) << "deleted from the database too";
}

TEST_F(AnnotationToolsGLTest, ClearArrowsAndBoxesEachAskAndRemoveOnlyTheirKind)
{
    DecoratorToolManager& decorations = *m_project->GetDecoratorToolManager();
    decorations.PushArrow({0, 0, 0, 1}, {1, 0, 0, 1}, 0.01f, {1, 2, 3, 255});
    decorations.PushBox({0, 0, 0, 1}, {1, 1, 1, 1}, 0.01f, {1, 2, 3, 255});
    auto* menu = m_tool->AddComponent<DecoratorToolMenuHandler>();
    TQ::BasicEvents::GUIAction action;

    action.action = "arrows_clear";
    menu->OnGUIAction(action);
    EXPECT_EQ(PromptTitle(), "Delete all arrows?");
    Answer("promptOption1");
    EXPECT_EQ(decorations.GetArrowContainer().size(), 1u) << "Cancel";
    menu->OnGUIAction(action);
    Answer("promptOption2");
    EXPECT_TRUE(decorations.GetArrowContainer().empty());
    EXPECT_EQ(decorations.GetBoxContainer().size(), 1u);

    action.action = "boxes_clear";
    menu->OnGUIAction(action);
    EXPECT_EQ(PromptTitle(), "Delete all boxes?");
    Answer("promptOption2");
    EXPECT_TRUE(decorations.GetBoxContainer().empty());
}

TEST_F(AnnotationToolsGLTest, LabelsAreRenderedOnceAndDrawnAsBillboardsSizedForTheProject)
{
    FactoryHost host;
    host.factory = m_core->GetLabelTextureFactory();
    ASSERT_NE(host.factory, nullptr);
    ASSERT_TRUE(LabelTexts(m_db).CreateLabel("default", "A longer label<n>on two lines"));
    LabelManager store(&host);
    store.InjectDB(m_db);
    const LabelManager::RenderedLabel rendered = store.GetLabelTexture(1);
    ASSERT_NE(rendered.texture, nullptr);
    EXPECT_GT(rendered.size.x, 0);
    EXPECT_GT(rendered.size.y, store.GetLabelTexture(0).size.y) << "two lines are taller than one";

    store.AddInstance(1, {1, 2, 3}, 0.002f);
    m_project->GetTransformation()->SetScale(2.0f);
    ConfigManager::SetBoolVariable("showLabels", true);
    GeometryRenderer renderer(0);
    store.Update(m_project, &renderer, host.factory);
    ASSERT_EQ(renderer.GetBillboards().size(), 1u);
    EXPECT_EQ(renderer.GetBillboards()[0].texture, rendered.texture);
    const ITransformation& t = *m_project->GetTransformation();
    EXPECT_FLOAT_EQ(renderer.GetVertices()[0].size, 0.002f * t.GetScale() / t.GetInverseMaxExtent());

    ConfigManager::SetBoolVariable("showLabels", false);
    GeometryRenderer hidden(0);
    store.Update(m_project, &hidden, host.factory);
    EXPECT_TRUE(hidden.GetBillboards().empty());
    ConfigManager::SetBoolVariable("showLabels", true);
}

TEST_F(AnnotationToolsGLTest, ThePreviewArrowFollowsTheProjectsScaleFromItsStart)
{
    auto controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
    controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
    controller->SetButton(TQ::VR::IController::Grip, 0);
    m_tool->SetController(controller);
    auto* scene = m_tool->AddComponent<DecoratorToolScene>();
    auto* logic = m_tool->AddComponent<DecoratorToolLogic>();
    pugi::xml_document document;
    document.load_string("<component/>");
    scene->Init(document.first_child());
    logic->Init(document.first_child());
    ITransformation& t = *m_project->GetTransformation();
    t.SetScale(2.0f);

    logic->ButtonPressed(controller, nullptr, TQ::VR::IController::Trigger);
    t.SetScale(4.0f);
    controller->SetPose(glm::vec3(0.1f, 0.0f, 0.2f), glm::mat4(1.0f));
    GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
    renderer.Clear(false);
    scene->Update(0.016f);

    // The guide's dashes come first, then the arrow's four cylinder vertices.
    const std::vector<GeometryVertex>& vertices = renderer.GetVertices();
    ASSERT_GE(vertices.size(), 4u);
    const GeometryVertex& tail = vertices.back();
    EXPECT_FLOAT_EQ(tail.size, 0.0104f / 2.0f * 4.0f);
    EXPECT_EQ(tail.a, 100) << "the preview is translucent";
}

// The other users see the preview as it is drawn: the guide's dashes as lines, then
// the arrow's cylinders, each group before its commit.
TEST_F(AnnotationToolsGLTest, ThePreviewArrowGoesToTheOtherUsersBeforeEachCommit)
{
    ZvTest::RecordingGeometrySharing sharing;
    ToolchainServices services;
    services.geometrySharing = &sharing;
    m_toolchain->SetServices(services);
    m_tool->SetToolchain(m_toolchain);
    auto controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
    controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
    m_tool->SetController(controller);
    auto* scene = m_tool->AddComponent<DecoratorToolScene>();
    auto* logic = m_tool->AddComponent<DecoratorToolLogic>();
    pugi::xml_document document;
    document.load_string("<component/>");
    scene->Init(document.first_child());
    logic->Init(document.first_child());

    logic->ButtonPressed(controller, nullptr, TQ::VR::IController::Trigger);
    controller->SetPose(glm::vec3(0.1f, 0.0f, 0.2f), glm::mat4(1.0f));
    m_core->GetGeometryRenderer()->Clear(false);
    scene->Update(0.016f);

    ASSERT_GE(sharing.calls.size(), 2u);
    EXPECT_EQ(sharing.calls.back(), std::make_pair(std::string("cylinders"), size_t(4)));
    for (size_t i = 0; i + 1 < sharing.calls.size(); ++i)
        EXPECT_EQ(sharing.calls[i], std::make_pair(std::string("lines"), size_t(2))) << i;
}

// Every cross the label tool draws reaches the other users segment by segment, just
// before its commit: the delete cursor (and the cross on the label a release would
// delete), the hover and drag crosses and the tip cross. The preview of the label
// text is not shared.
TEST_F(AnnotationToolsGLTest, TheLabelToolsCrossesGoToTheOtherUsersBeforeEachCommit)
{
    using TQ::VR::IController;
    using Calls = std::vector<std::pair<std::string, size_t>>;
    struct Case
    {
        const char* what;
        bool labelAtTip;
        bool grip;
        bool drag;
        // The crosses drawn, three segments each.
        size_t crosses;
        size_t billboards;
    };
    // The preview needs the label's texture, which the project renders with Core's factory.
    m_labelHost.factory = m_core->GetLabelTextureFactory();
    m_project = new AnnotatedProject(&m_labelHost);
    m_core->SetProject(m_project);
    m_project->GetLabelManager()->InjectDB(m_db);
    LabelManager& labels = *m_project->GetLabelManager();
    const std::vector<Case> cases = {
        {"the grip held beside a label", true, true, false, 2, 0},
        {"the grip held with no label near", false, true, false, 1, 0},
        {"hovering a label", true, false, false, 2, 0},
        {"dragging a label", true, false, true, 2, 0},
        {"previewing the label text", false, false, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        labels.ClearInstances();
        ZvTest::RecordingGeometrySharing sharing;
        auto controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
        LabelToolLogic* logic = HoldLabelTool(&sharing, controller);
        if (c.labelAtTip)
            labels.AddInstance(0, logic->GetControllerTipInProject(controller) + glm::vec3(0.01f, 0.0f, 0.0f), 0.001f);
        GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
        if (c.grip)
        {
            controller->SetButton(IController::Grip, IController::kPressed);
            logic->ButtonPressed(controller, nullptr, IController::Grip);
        }
        if (c.drag)
        {
            renderer.Clear(false);
            logic->Update(0.016f);
            logic->ButtonPressed(controller, nullptr, IController::Trigger);
            ASSERT_TRUE(logic->IsDragging());
        }
        renderer.Clear(false);
        sharing.calls.clear();
        logic->Update(0.016f);
        EXPECT_EQ(sharing.calls, Calls(3 * c.crosses, {"lines", 2}));
        EXPECT_EQ(renderer.GetBillboards().size(), c.billboards);
    }
}

// Through Core's user geometry sync the delete cursor reaches the text this user
// sends: its three segments, each tagged as lines.
TEST_F(AnnotationToolsGLTest, TheLabelToolsDeleteCursorIsInTheUsersSharedGeometry)
{
    using TQ::VR::IController;
    UserGeometrySync* sync = m_core->GetUserGeometrySync();
    ASSERT_NE(sync, nullptr);
    CoreGeometrySharing sharing(*m_core);
    auto controller = std::make_shared<ZvTest::ScriptedController>("hand", 0);
    LabelToolLogic* logic = HoldLabelTool(&sharing, controller);
    sync->SendUserGeometry();

    controller->SetButton(IController::Grip, IController::kPressed);
    logic->ButtonPressed(controller, nullptr, IController::Grip);
    m_core->GetGeometryRenderer()->Clear(false);
    logic->Update(0.016f);
    const std::string& text = sync->GetOutgoingText();
    size_t lines = 0;
    for (size_t at = text.find("l:"); at != std::string::npos; at = text.find("l:", at + 2))
        ++lines;
    EXPECT_EQ(lines, 3u) << text;
}

TEST_F(AnnotationToolsGLTest, ThePagesLoadWithTheirRadioLists)
{
    auto* labelMenu = m_tool->AddComponent<LabelToolMenuHandler>();
    std::unique_ptr<GUIElement> labelPage(labelMenu->LoadMenu());
    ASSERT_NE(labelPage, nullptr);
    EXPECT_NE(labelPage->FindChild("clear_labels_button"), nullptr);

    auto* decoratorMenu = m_tool->AddComponent<DecoratorToolMenuHandler>();
    std::unique_ptr<GUIElement> decoratorPage(decoratorMenu->LoadMenu());
    ASSERT_NE(decoratorPage, nullptr);
    auto* colours = dynamic_cast<GUIRadioButton*>(decoratorPage->FindChild("decorator_color_radio_button"));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetItemCount(), 7);
    // The eraser's index has no item: selecting it changes nothing.
    decoratorMenu->SyncToMode(4);
    EXPECT_EQ(colours->GetSelectedIndex(), 0);
    EXPECT_EQ(decoratorMenu->GetRememberedColor(), 7);
}
} // namespace
