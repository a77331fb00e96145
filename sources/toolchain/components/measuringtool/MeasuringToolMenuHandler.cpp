#include "toolchain/components/measuringtool/MeasuringToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/measuringtool/MeasuringToolScene.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

namespace
{
constexpr const char* kLineSegmentsBox = "measure_line_segments_checkbox";
constexpr const char* kWithinCutPlanesBox = "measure_within_cutplanes_checkbox";
constexpr const char* kAngleBox = "angle_tool_checkbox";
} // namespace

MeasuringToolMenuHandler::MeasuringToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

MeasuringToolMenuHandler::~MeasuringToolMenuHandler() = default;

VoxelProject* MeasuringToolMenuHandler::CurrentProject() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetCurrentProject() : nullptr;
}

std::shared_ptr<MeasuringToolManager> MeasuringToolMenuHandler::CurrentStore() const
{
    VoxelProject* project = CurrentProject();
    return project ? project->GetMeasuringToolManager() : nullptr;
}

MeasuringToolScene* MeasuringToolMenuHandler::Scene() const
{
    return dynamic_cast<MeasuringToolScene*>(GetTool()->GetScene());
}

GUIElement* MeasuringToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

void MeasuringToolMenuHandler::SetOptionBoxes()
{
    if (GUIElement* box = Find(kLineSegmentsBox))
        box->SetChecked(ConfigManager::GetBoolVariable("measureLineSegments"));
    if (GUIElement* box = Find(kWithinCutPlanesBox))
        box->SetChecked(ConfigManager::GetBoolVariable("measureWithinCutplanes"));
}

GUIElement* MeasuringToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    SetOptionBoxes();
    UpdateAngleCheckbox();
    return m_menuRoot;
}

void MeasuringToolMenuHandler::UpdateAngleCheckbox()
{
    GUIElement* box = Find(kAngleBox);
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    if (!box || !store)
        return;
    store->SetShowMeasurements(true);
    const bool angleMode = store->GetAngleMode();
    box->SetChecked(angleMode);
    if (MeasuringToolScene* scene = Scene())
    {
        scene->SetMode(angleMode ? MeasuringToolScene::kAngleMode : MeasuringToolScene::kDistanceMode);
        scene->SetAngle(0.0f);
        scene->SetLocal(0.0f);
        scene->SetTotal(0.0f);
    }
}

void MeasuringToolMenuHandler::AskToDelete(const std::string& title, std::function<void(MeasuringToolManager&)> edit)
{
    const Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (!menus)
        return;
    // The answer comes later and finds the project current then. Core owns the
    // menus, so it outlives every answer.
    const auto remove = [core, edit = std::move(edit)] {
        VoxelProject* project = core->GetCurrentProject();
        if (const std::shared_ptr<MeasuringToolManager> store = project ? project->GetMeasuringToolManager() : nullptr)
            edit(*store);
    };
    menus->ShowPrompt(kPromptText, title, "Cancel", "Delete", "", {}, remove, {}, nullptr);
}

void MeasuringToolMenuHandler::SaveOption(const char* name, bool on)
{
    if (!CurrentProject())
        return;
    CutPlane::SaveBool(name, on);
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    const bool hand1 = GetTool()->GetHandFlag();
    // Byte 0 marks a change made by hand 0's page, byte 1 one made by hand 1's.
    store->SetMenuRefreshFlags(uint16_t((hand1 ? 0 : 1) | ((hand1 ? 1 : 0) << 8)));
}

void MeasuringToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    if (action == "measuring_undo" || action == "measuring_clear")
    {
        const bool undo = action == "measuring_undo";
        // The hand may have put the tool away before the answer.
        const std::weak_ptr<int> alive = m_alive;
        AskToDelete(undo ? "Delete the last measurement?" : "Delete all measurements?",
                    [this, alive, undo](MeasuringToolManager& store) {
                        undo ? store.DeleteLastMeasurement() : store.ClearDistances();
                        MeasuringToolScene* scene = alive.expired() ? nullptr : Scene();
                        if (scene)
                        {
                            scene->SetTotal(0.0f);
                            scene->SetLocal(0.0f);
                        }
                    });
    }
    else if (action == "angle_clear")
        AskToDelete("Delete all angles?", [](MeasuringToolManager& store) { store.ClearAngles(); });
    else if (action == "angle_undo")
        AskToDelete("Delete the last angle?", [](MeasuringToolManager& store) { store.DeleteLastAngle(); });
    else if (action == "angle_tool")
    {
        if (const std::shared_ptr<MeasuringToolManager> store = CurrentStore())
        {
            store->SetAngleMode(!store->GetAngleMode());
            if (MeasuringToolScene* scene = Scene())
                scene->SetMode(store->GetAngleMode() ? MeasuringToolScene::kAngleMode
                                                     : MeasuringToolScene::kDistanceMode);
        }
    }
    else if (action == "wrist_selection_action")
        UpdateAngleCheckbox();
    else if (action == "measure_within_cutplanes")
        SaveOption("measureWithinCutplanes", event.checked);
    else if (action == "measure_line_segments")
        SaveOption("measureLineSegments", event.checked);
}

void MeasuringToolMenuHandler::Update(float /*seconds*/)
{
    const std::shared_ptr<MeasuringToolManager> store = CurrentStore();
    if (!store)
        return;
    const uint16_t flags = store->GetMenuRefreshFlags();
    const bool hand1 = GetTool()->GetHandFlag();
    const bool byHand0 = (flags & 0xff) != 0;
    const bool byHand1 = (flags >> 8) != 0;
    if ((byHand0 && hand1) || (byHand1 && !hand1))
    {
        SetOptionBoxes();
        store->SetMenuRefreshFlags(0);
    }
}
