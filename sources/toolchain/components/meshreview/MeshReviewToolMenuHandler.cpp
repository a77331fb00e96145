#include "toolchain/components/meshreview/MeshReviewToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/meshreviewpointmanager/MeshReviewPointManager.h"
#include "foundation/meshset/MeshSet.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/meshreview/MeshReviewToolLogic.h"
#include "toolchain/components/meshreview/MeshReviewToolScene.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"

namespace
{
// The palette and the eraser as a grid of four columns and two rows.
constexpr int kReviewColorRows = 2;
constexpr int kReviewColorColumns = 4;
const glm::vec4 kEraserItemColor(0.5098039f, 0.5098039f, 0.5098039f, 1.0f);
} // namespace

GUIElement* MeshReviewToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kColorRadio)))
    {
        std::vector<std::string> names = GetPaletteNames();
        std::vector<glm::vec4> colors = GetPaletteColors();
        names.emplace_back("Eraser");
        colors.push_back(kEraserItemColor);
        const auto* scene = dynamic_cast<MeshReviewToolScene*>(GetScene());
        radio->SetItemsWithColors(kReviewColorRows, kReviewColorColumns, scene ? scene->GetColorIndex() : 0, names,
                                  colors);
    }
    if (auto* byLabel = dynamic_cast<GUICheckBox*>(m_menuRoot->FindChild(kColorByLabelCheckBox)))
        byLabel->SetChecked(ConfigManager::GetBoolVariable(kColorByLabelSetting));
    return m_menuRoot;
}

void MeshReviewToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!project)
        return;
    if (event.action == "begin_mesh_review")
    {
        BeginReview(*project);
    }
    else if (event.action == "select_review_color")
    {
        int color = 0;
        // Only a colour index selects; anything else leaves the colour alone.
        if (!ParseDecimalInt(event.argument, color) || color < 0)
            return;
        if (auto* scene = dynamic_cast<MeshReviewToolScene*>(GetScene()))
            scene->SetColorIndex(color);
    }
    else if (event.action == "laser_mode")
    {
        if (MeshReviewToolLogic* logic = GetTool()->GetMeshReviewLogic())
            logic->SetLaserMode(event.checked);
    }
    else if (event.action == kColorByLabelCheckBox)
    {
        SetSettingAndSave(kColorByLabelSetting, event.checked);
    }
}

void MeshReviewToolMenuHandler::BeginReview(VoxelProject& project)
{
    const std::shared_ptr<MeshSet> set = project.GetMeshSetPtr();
    // Surfaces still loading cannot be reviewed yet.
    if (!set || !set->GetMeshNameList().empty())
        return;
    MenuStateMachine* menus = GetTool()->GetCore()->GetMenuStateMachine();
    // The bottom state stays, should the volume-action menu be missing.
    while (menus && menus->GetDepth() > 1 && !menus->IsVolumeActionMenuOnTop())
        menus->PopState();
    if (const std::shared_ptr<MeshReviewPointManager> points = project.GetMeshReviewPointManager())
        points->LoadFromDB(&project);
    set->SetReviewMode(true);
    if (menus)
        menus->PushMeshReviewState();
}
