#include "HandsHeadset.h"

#include "core/CoreMenuHost.h"
#include "datalibraries/VolumeLibrary.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/mainmenu/MainMenuState.h"
#include "projects/voxelproject/VoxelProject.h"
#include "sharedconstants/VirtualDisplayViews.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/components/DefaultToolMenuAction.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <glm/geometric.hpp>

namespace
{
// A person in the headset opens a project from the main menu: the hand-0 ray on its
// tile, a trigger press and release.
class MainMenuHeadsetTest : public ZvTest::HandsHeadsetTest
{
public:
    void SetUp() override
    {
        HandsHeadsetTest::SetUp();
        UseHeadset();
        m_right->SetPose(glm::vec3(0.3f, 0.4f, 1.2f), glm::mat4(1.0f));
        // Where the application's start-up finds the menus and their pictures.
        GUILoader::GetInstance().SetSearchPath("Menus/");
        TextureManager::GetInstance().SetSearchPath("Textures/");
    }
    void TearDown() override
    {
        m_core->GetMenuStateMachine()->ClearStates();
        GUILoader::GetInstance().SetSearchPath("");
        TextureManager::GetInstance().SetSearchPath("");
        HandsHeadsetTest::TearDown();
    }

    // Aims the left controller at a point of the main screen given in the coordinates
    // of its document, from half a metre in front of it.
    void AimAtMenu(const glm::vec2& guiPoint)
    {
        const glm::mat4 view = Display().GetAnchor() * Display().GetViewPlacement(0);
        const float halfWidth = std::sin(Display().GetAngle()) * Display().GetPanelSize().x;
        const float halfHeight = Display().GetPanelSize().y;
        const float aspect = Display().GetViewAspect(VirtualDisplayViews::kMainScreen);
        const glm::vec4 local(guiPoint.x / aspect * halfWidth, guiPoint.y * halfHeight, 0.0f, 1.0f);
        const glm::vec3 point(view * local);
        const glm::vec3 normal = glm::normalize(glm::vec3(view[2]));
        const glm::vec3 roomDirection =
            glm::vec3(World().InverseTransformMatrix(glm::mat4(1.0f)) * glm::vec4(-normal, 0.0f));
        m_left->Aim(World().InverseTransformPoint(point + 0.5f * normal), roomDirection);
    }
};
} // namespace

TEST_F(MainMenuHeadsetTest, TheTriggerOnAProjectTileOpensTheProject)
{
    const auto folder = m_dir / "projects";
    boost::filesystem::create_directories(folder);
    const boost::filesystem::path project = ZvTest::WriteTinyProject(folder, "tiny");
    VolumeLibrary::LibraryEntry entry;
    entry.name = "tiny";
    entry.path = (project / "tiny.zvg").string();
    m_core->GetVolumeLibrary()->PutEntry(entry);

    ConfigManager::SetBoolVariable("showPresentationsInMainMenu", false);
    ConfigManager::SetStringVariable("exhibitModeKeywords", "");
    MenuStateMachine& menus = *m_core->GetMenuStateMachine();
    menus.ClearStates();
    menus.PushEmptyState();
    auto* menu = dynamic_cast<MainMenuState*>(menus.PushMainMenuState());
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetDocument(), nullptr);
    menus.SetMenusOpen(true);
    Display().SetViewVisible(VirtualDisplayViews::kMainScreen, true);
    Display().UpdatePlacement(true);
    menu->Update(0.0f);
    // The document laid out on the main screen's surface, as a drawn frame does.
    const glm::ivec2 surface = m_core->GetMenuHost()->GetVirtualDisplaySurfaceSize(VirtualDisplayViews::kMainScreen);
    GUILayoutContext context;
    context.aspect = Display().GetViewAspect(VirtualDisplayViews::kMainScreen);
    context.widthPixels = surface.x;
    context.heightPixels = surface.y;
    menu->GetDocument()->UpdateLayout(context, 0.0f, true);
    GUIElement* tile = menu->GetDocument()->FindChild("tiny");
    ASSERT_NE(tile, nullptr) << ConfigManager::GetBoolVariable("useProjectGridView");

    AimAtMenu(tile->GetCentre());
    ASSERT_EQ(Display().GetIntersection(TQ::VR::IControllerPtr(m_left), true).view, VirtualDisplayViews::kMainScreen);
    Frame();
    PressTrigger(m_left);
    ReleaseTrigger(m_left);
    TaskManager::GetInstance().RunMainThreadJobs();

    VoxelProject* opened = m_core->GetCurrentProject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetProjectName(), "tiny");
    EXPECT_TRUE(opened->IsOpen());
    EXPECT_TRUE(menus.IsVolumeActionMenuOnTop());
}
