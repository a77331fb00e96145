#include "core/Core.h"

#include "configsettings/ConfigManager.h"
#include "core/CoreCaptureHost.h"
#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "datalibraries/CardManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "inputmanager/InputManager.h"
#include "interactiveobject/ObjectScene.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/HUD.h"
#include "inworld/LabelTextureFactory.h"
#include "inworld/ScreenSaver.h"
#include "ipc/CoreCommandHost.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/accounts/UserAuthenticator.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/GlobalStateBytes.h"
#include "support/TempDir.h"
#include "core/gl/LibraryProjects.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/MaterialFactory.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
constexpr int kEdge = 16;

// A full Core over the resources of the source tree, with the user folders in a
// fresh temporary folder.
class CoreGLTest : public ZvTest::FullCoreGLTest
{
protected:
    // A converted project of one block of constant voxels, listed in the library.
    std::string AddProject(VolumeLibrary& library, const std::string& name, int channels)
    {
        return ZvTest::AddConvertedProject(library, m_dir.Path(), name, channels, 200);
    }

    static void Drain() { TaskManager::GetInstance().RunMainThreadJobs(); }
};

// A menu state whose document fills the view it is laid out on.
class FillingState : public MenuState
{
public:
    using MenuState::MenuState;
    void Enter() override
    {
        m_document = std::make_unique<GUIElement>();
        for (int kind : {LayoutAnchor::Left, LayoutAnchor::Right, LayoutAnchor::Top, LayoutAnchor::Bottom})
            m_document->AddLayoutAnchor(kind, LayoutAnchor::Abs, 0.0f);
    }
};
} // namespace

TEST_F(CoreGLTest, BuildsEveryManagerOfThisBuildWithFontStyles)
{
    const std::string accountKey = ConfigManager::GetStringVariable(ServerSecretaryRelay::kAccountKeySetting);
    ConfigManager::SetStringVariable(ServerSecretaryRelay::kAccountKeySetting, "acct-42");
    Core core(glm::ivec2(96, 96));
    ConfigManager::SetStringVariable(ServerSecretaryRelay::kAccountKeySetting, accountKey);
    EXPECT_NE(core.GetEventManager(), nullptr);
    EXPECT_NE(core.GetGeometryRenderer(), nullptr);
    EXPECT_NE(core.GetVRWorldTransform(), nullptr);
    EXPECT_NE(core.GetCamera(), nullptr);
    // No remembered user in the test's program-data folder: logged out, nothing asked.
    ASSERT_NE(core.GetUserAuthenticator(), nullptr);
    EXPECT_FALSE(core.GetUserAuthenticator()->IsLoggedIn());
    EXPECT_NE(core.GetVolumeLibrary(), nullptr);
    ASSERT_NE(core.GetMenuHost(), nullptr);
    ASSERT_NE(core.GetMenuStateMachine(), nullptr);
    EXPECT_TRUE(core.GetMenuStateMachine()->IsEmpty());
    ASSERT_NE(core.GetCardManager(), nullptr);
    EXPECT_TRUE(core.GetCardManager()->IsStoreOpen());
    auto* materials = dynamic_cast<MaterialFactory*>(core.GetMaterialFactory());
    ASSERT_NE(materials, nullptr);
    EXPECT_NE(materials->FindMaterial("GlassDisplay"), nullptr) << "the material list was read";

    const std::vector<FontStyle>& styles = TextEngine::GetInstance().GetFontStyles();
    EXPECT_TRUE(std::any_of(styles.begin(), styles.end(), [](const FontStyle& s) { return s.name == "Medium"; }))
        << "the font styles were read before the managers";

    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(core.GetCurrentProject(), nullptr);
    // The room service's client carries the account key of the setting.
    ASSERT_NE(core.GetServerSecretaryRelay(), nullptr);
    EXPECT_EQ(core.GetServerSecretaryRelay()->GetAccountKey(), "acct-42");

    // The live shared state starts as a new session's; the card restore's host
    // marks it changed.
    StateSync::WorldState* state = core.GetWorldState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(ZvTest::At<int32_t>(*state, 6552), 29);
    EXPECT_EQ(ZvTest::At<int32_t>(*state, 7366), -1);
    EXPECT_EQ(state->m_dynamicState.m_buffer.GetSize(), 2512u);
    EXPECT_FALSE(state->m_hasChanged);
    core.GetCardRestoreHost()->SetWorldStateChanged();
    EXPECT_TRUE(state->m_hasChanged);
    // The settings menu reads the shared mesh cut from it.
    EXPECT_TRUE(core.GetMenuHost()->HasWorldStateChanged());
    state->GetGlobalBytes()[offsetof(StateSync::GlobalState, cutMeshes)] = 1;
    const float cutDistance = 3.5f;
    std::memcpy(state->GetGlobalBytes() + offsetof(StateSync::GlobalState, meshCutDistance), &cutDistance,
                sizeof(cutDistance));
    EXPECT_TRUE(core.GetMenuHost()->GetSharedCutMeshes());
    EXPECT_FLOAT_EQ(core.GetMenuHost()->GetSharedMeshCutDistance(), 3.5f);
}

TEST_F(CoreGLTest, RestoringACardOpensItsProjectsUnderTheProjectView)
{
    // The menus read their documents where the application points them.
    GUILoader::GetInstance().SetSearchPath("Menus/");
    Core core(glm::ivec2(96, 96));
    const std::string brain = AddProject(*core.GetVolumeLibrary(), "brain", 2);
    const std::string atlas = AddProject(*core.GetVolumeLibrary(), "atlas", 1);

    CardRecord card;
    card.m_projectName = "brain";
    core.GetCardManager()->RestoreState(card, std::string("atlas"));
    EXPECT_EQ(core.GetProject(), nullptr) << "nothing opens before the frame's drain";
    Drain();

    VoxelProject* project = core.GetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(BaseProject::ToVoxelProject(core.GetProject()), project);
    EXPECT_TRUE(project->IsOpen());
    EXPECT_EQ(project->GetPathToProjectFile().string(), brain);
    EXPECT_EQ(project->GetProjectName(), "brain");
    EXPECT_EQ(project->GetChannelCount(), 2);
    EXPECT_EQ(project->GetHost(), static_cast<IProjectHost*>(core.GetProjectHost()));

    VoxelProject* attached = core.GetAttachedProject();
    ASSERT_NE(attached, nullptr);
    EXPECT_TRUE(attached->IsOpen());
    EXPECT_EQ(attached->GetPathToProjectFile().string(), atlas);
    EXPECT_TRUE(attached->GetIsAttached());
    EXPECT_TRUE(core.HasBoundProject());
    EXPECT_EQ(core.GetPreviousProject(), attached);

    MenuStateMachine& menus = *core.GetMenuStateMachine();
    // The volume-action menu opens on the project view, with its document.
    EXPECT_TRUE(menus.IsVolumeActionMenuOnTop());
    EXPECT_NE(menus.GetTopState()->GetDocument(), nullptr);
    EXPECT_EQ(menus.GetDepth(), 3u);
    menus.PopState();
    EXPECT_TRUE(menus.IsProjectViewOnTop());
    EXPECT_EQ(menus.GetDepth(), 2u);
    ASSERT_NE(core.GetInputManager(), nullptr);
    const void* view = dynamic_cast<const void*>(menus.GetTopState());
    bool viewHasKeys = false;
    for (const auto& [code, listeners] : core.GetInputManager()->GetListeners())
        for (const auto& listener : listeners)
            viewHasKeys = viewHasKeys || listener->GetOwner() == view;
    EXPECT_TRUE(viewHasKeys) << "the project view registers its keys with the input manager";

    // The view captured from the opened projects names both.
    const CardRecord captured = core.GetCardManager()->CreateCard();
    EXPECT_EQ(captured.m_projectName, "brain");
    EXPECT_TRUE(captured.m_has_2);
    EXPECT_EQ(captured.m_projectName_2, "atlas");
    EXPECT_FALSE(captured.m_shaderSettings.empty());

    // The flagged form replaces both projects.
    core.GetCardManager()->RestoreState(captured);
    Drain();
    ASSERT_NE(core.GetCurrentProject(), nullptr);
    EXPECT_NE(core.GetAttachedProject(), nullptr);
    EXPECT_EQ(core.GetCurrentProject()->GetPathToProjectFile().string(), brain);
    EXPECT_TRUE(menus.IsVolumeActionMenuOnTop());

    // Leaving the project view closes the projects.
    menus.ClearStates();
    EXPECT_EQ(core.GetProject(), nullptr);
    EXPECT_EQ(core.GetAttachedProject(), nullptr);
    // Only the state machine's own keys stay: the project view took its keys with it.
    for (const auto& [code, listeners] : core.GetInputManager()->GetListeners())
        for (const auto& listener : listeners)
            EXPECT_EQ(listener->GetOwner(), static_cast<const void*>(&menus));
    GUILoader::GetInstance().SetSearchPath("");
}

// Core builds two displays with their handles in the object scene; the menus reach
// the first through Core's adapters, lay their panels out on its real surfaces and
// show and hide its views.
TEST_F(CoreGLTest, TheMenusDriveTheFirstVirtualDisplay)
{
    Core core(glm::ivec2(96, 96));
    VirtualDisplay* display = core.GetVirtualDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(core.GetSecondVirtualDisplay(), nullptr);
    EXPECT_NE(core.GetSecondVirtualDisplay(), display);
    ASSERT_NE(display->GetHandleObject(), nullptr);
    EXPECT_FLOAT_EQ(display->GetHandleObject()->GetRadius(), 0.1f);
    EXPECT_FLOAT_EQ(display->GetPanelSize().x, 1.175f);
    EXPECT_FLOAT_EQ(display->GetAngle(), 0.5f);

    CoreMenuHost& hosts = *core.GetMenuHost();
    EXPECT_EQ(hosts.GetVirtualDisplaySurfaceSize(0), glm::ivec2(1503, 1024));
    EXPECT_EQ(hosts.GetVirtualDisplaySurfaceSize(8), glm::ivec2(989, 1295));
    EXPECT_EQ(hosts.GetVirtualDisplaySurfaceSize(14), glm::ivec2(0, 0));
    EXPECT_FLOAT_EQ(hosts.GetVirtualDisplayPixelDensity(), 72.0f);
    // The colour picker reads view 0's own render target.
    ASSERT_NE(hosts.GetVirtualDisplayFrameBuffer(0), nullptr);
    EXPECT_EQ(hosts.GetVirtualDisplayFrameBuffer(0), display->GetFrameBuffer(0));
    EXPECT_EQ(hosts.GetVirtualDisplayFrameBuffer(0)->GetSize(), hosts.GetVirtualDisplaySurfaceSize(0));

    MenuStateMachine& menus = *core.GetMenuStateMachine();
    auto* state = menus.PushState<FillingState>();
    menus.Update(0.016f);
    EXPECT_EQ(state->GetDocument()->GetHalfSizeInPixels(), glm::vec2(1503.0f / 2.0f, 1024.0f / 2.0f));

    // Showing and hiding through the menus' host.
    hosts.ShowVirtualDisplayView(8);
    EXPECT_TRUE(display->IsViewVisible(8));
    EXPECT_TRUE(hosts.IsVirtualDisplayViewVisible(8));
    int resets = 0;
    hosts.SetToolListDropdownReset([&resets] { ++resets; });
    menus.SetMenusOpen(true);
    EXPECT_FALSE(display->IsViewVisible(8)) << "opening the menus hides the tool list";
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(display->IsRepositionRequested());
    display->SetViewLocked(4, true);
    EXPECT_TRUE(hosts.IsVirtualDisplayViewLocked(4));
    display->SetToolListPrimary(true);
    EXPECT_TRUE(hosts.IsToolListPrimary());
    display->SetIsLocationLocked(true);
    EXPECT_TRUE(hosts.IsVirtualDisplayLocationLocked());
    hosts.SetVirtualDisplayEnabled(false);
    EXPECT_FALSE(display->GetEnabled());

    // The card restore's hide asks for a new placement as well.
    display->SetIsLocationLocked(false);
    core.GetCardRestoreHost()->HideMenuView();
    EXPECT_FALSE(display->IsViewVisible(0));
    EXPECT_TRUE(display->IsRepositionRequested());

    // The presenter's mirror is the second display.
    hosts.SetNarrationDisplayViewVisible(7, true);
    EXPECT_TRUE(core.GetSecondVirtualDisplay()->IsViewVisible(7));
    EXPECT_FALSE(display->IsViewVisible(7));
    hosts.SetToolListDropdownReset(nullptr);
    menus.ClearStates();
}

namespace
{
TEST_F(CoreGLTest, TheInWorldObjectsReachTheirCallersAndTheFirstDisplay)
{
    Core core(glm::ivec2(96, 96));
    LabelTextureFactory* labels = core.GetLabelTextureFactory();
    ASSERT_NE(labels, nullptr);
    ASSERT_NE(core.GetHUD(), nullptr);
    ASSERT_NE(core.GetConfirmationPrompt(), nullptr);
    ASSERT_NE(core.GetScreenSaver(), nullptr);
    // The projects' measurement labels and the tutorial ask the one factory.
    EXPECT_EQ(core.GetProjectHost()->GetLabelTextureFactory(), labels);

    // Script messages land on the head-up display.
    CoreCommandHost commands(core);
    ASSERT_NE(commands.GetHeadUpDisplay(), nullptr);
    commands.GetHeadUpDisplay()->ShowMessage("Message from a script", 1000);
    EXPECT_TRUE(core.GetHUD()->GetMessageTexture());
    EXPECT_TRUE(labels->IsCached("Message from a script"));

    // The prompt and exhibit mode switch the first display's views.
    VirtualDisplay* display = core.GetVirtualDisplay();
    for (int view : {1, 4, 7})
        display->SetViewVisible(view, true);
    core.GetConfirmationPrompt()->SetIsShowing(false);
    EXPECT_FALSE(display->IsViewVisible(7));
    core.GetScreenSaver()->SetIsExhibitMode(true);
    EXPECT_FALSE(display->IsViewVisible(1));
    EXPECT_FALSE(display->IsViewVisible(4));
}

TEST_F(CoreGLTest, TheMenusPromptAndPanelsUseCoresDisplays)
{
    Core core(glm::ivec2(96, 96));
    GUILoader::GetInstance().SetSearchPath("Menus/");
    MenuStateMachine& menus = *core.GetMenuStateMachine();
    menus.SetToolchain(nullptr);
    ASSERT_NE(menus.GetViewPanel(7), nullptr) << "setting the toolchain loads the panels";
    VirtualDisplay* display = core.GetVirtualDisplay();
    CoreMenuHost& hosts = *core.GetMenuHost();
    CoreCaptureHost& capture = *core.GetCaptureHost();

    // A tool's question is the menus' prompt; the capture manager's message waits.
    ConfirmationPrompt& prompt = *core.GetConfirmationPrompt();
    prompt.SetTextAndTitle("Remove the point?", "Remove");
    prompt.SetFirstButtonLabel("No");
    prompt.SetSecondButtonLabel("Yes");
    prompt.Show();
    EXPECT_TRUE(display->IsViewVisible(7));
    EXPECT_FLOAT_EQ(display->GetPromptHeight(), 0.175f);
    capture.ShowCaptureMessage("Video export complete", 1.0f);
    EXPECT_FLOAT_EQ(display->GetPromptHeight(), 0.175f);

    // A refused question does not leave the tool's prompt waiting for ever.
    display->SetViewVisible(7, false);
    capture.ShowCaptureMessage("Video export complete", 1.0f);
    EXPECT_TRUE(display->IsViewVisible(7));
    EXPECT_FLOAT_EQ(display->GetPromptHeight(), 0.06f);
    prompt.Reset();
    prompt.Show();
    EXPECT_FALSE(prompt.GetIsShowing());

    // The menus draw on the first display and mirror on the second.
    core.GetSecondVirtualDisplay()->SetViewVisible(3, true);
    display->SetViewVisible(3, false);
    EXPECT_TRUE(hosts.GetNarrationDisplay()->IsViewVisible(3));
    EXPECT_FALSE(hosts.GetMenuDisplay()->IsViewVisible(3));
    TaskManager::GetInstance().RunMainThreadJobs();
    menus.ClearStates();
    GUILoader::GetInstance().SetSearchPath("");
}

TEST_F(CoreGLTest, ACoreWithoutGraphicsHasNoInWorldObjects)
{
    Core core(glm::ivec2(96, 96), false);
    EXPECT_EQ(core.GetLabelTextureFactory(), nullptr);
    EXPECT_EQ(core.GetHUD(), nullptr);
    EXPECT_EQ(core.GetConfirmationPrompt(), nullptr);
    EXPECT_EQ(core.GetScreenSaver(), nullptr);
    EXPECT_EQ(CoreCommandHost(core).GetHeadUpDisplay(), nullptr);
}
} // namespace
