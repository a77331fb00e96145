#include "toolchain/components/decoratortool/DecoratorToolMenuHandler.h"

#include "core/Core.h"
#include "foundation/decoratortoolmanager/DecoratorToolManager.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/decoratortool/DecoratorToolLogic.h"
#include "toolchain/components/decoratortool/DecoratorToolScene.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"

#include <charconv>
#include <memory>

namespace
{
constexpr char kDecoratorColorRadio[] = "decorator_color_radio_button";
constexpr char kModeRadio[] = "decorator_mode_radio_button";
} // namespace

DecoratorToolMenuHandler::DecoratorToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

std::optional<int> DecoratorToolMenuHandler::ParseInteger(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

GUIRadioButton* DecoratorToolMenuHandler::Radio(const char* name) const
{
    return m_menuRoot ? dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(name)) : nullptr;
}

void DecoratorToolMenuHandler::Select(const char* name, int index) const
{
    GUIRadioButton* radio = Radio(name);
    if (radio && index >= 0 && index < radio->GetItemCount())
        radio->SetSelectedIndex(index);
}

GUIElement* DecoratorToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    if (GUIRadioButton* colors = Radio(kDecoratorColorRadio))
        colors->SetItemsWithColors(4, 2, m_colorIndex, GetPaletteNames(), GetPaletteColors());
    const auto* logic = GetTool()->GetComponent<DecoratorToolLogic>();
    if (GUIRadioButton* modes = Radio(kModeRadio))
        modes->SetItems(1, 2, logic && logic->GetBoxFlag() ? 1 : 0, {"Arrow", "Box"},
                        GUILoader::GetInstance().GetColorVariable("AccentSolid"));
    return m_menuRoot;
}

void DecoratorToolMenuHandler::AskToClear(bool arrows)
{
    Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    if (!menus)
        return;
    // The answer comes later: it clears the store of the project current when asked,
    // if that project is still open.
    const std::weak_ptr<DecoratorToolManager> store =
        project ? project->GetDecoratorToolManager() : std::shared_ptr<DecoratorToolManager>();
    menus->ShowPrompt("This cannot be undone.", arrows ? "Delete all arrows?" : "Delete all boxes?", "Cancel",
                      "Delete", "", {},
                      [store, arrows] {
                          if (const std::shared_ptr<DecoratorToolManager> decorations = store.lock())
                          {
                              if (arrows)
                                  decorations->ClearArrows();
                              else
                                  decorations->ClearBoxes();
                          }
                      },
                      {}, nullptr);
}

void DecoratorToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    auto* logic = GetTool()->GetComponent<DecoratorToolLogic>();
    auto* scene = dynamic_cast<DecoratorToolScene*>(GetScene());
    if (event.action == "arrows_clear" || event.action == "boxes_clear")
    {
        AskToClear(event.action == "arrows_clear");
        return;
    }
    if (event.action == "wrist_selection_action")
    {
        if (logic)
            logic->Reset();
        if (scene)
            scene->StopPreview();
        Select(kModeRadio, 0);
        return;
    }
    if (event.action != "select_decorator_mode" && event.action != "select_decorator_color")
        return;
    const std::optional<int> value = ParseInteger(event.argument);
    if (!value)
        return;
    if (event.action == "select_decorator_mode")
    {
        if (logic)
            logic->SetBoxMode(*value > 0);
        return;
    }
    if (*value != m_colorIndex && scene)
        scene->SetColorIndex(*value);
    if ((m_colorIndex == kEraserIndex || *value == kEraserIndex) && logic)
        logic->ToggleEraseMode();
    m_colorIndex = *value;
}

void DecoratorToolMenuHandler::SyncToMode(int mode)
{
    const auto* scene = dynamic_cast<const DecoratorToolScene*>(GetScene());
    if (mode >= DecoratorToolLogic::ArrowReady && mode <= DecoratorToolLogic::BoxStarted)
    {
        if (scene)
            m_colorIndex = scene->GetColorIndex();
    }
    else
        m_colorIndex = kEraserIndex;
    Select(kDecoratorColorRadio, m_colorIndex);
    const bool box = mode == DecoratorToolLogic::BoxReady || mode == DecoratorToolLogic::BoxStarted ||
                     mode == DecoratorToolLogic::BoxErasing;
    Select(kModeRadio, box ? 1 : 0);
}
