#include "toolchain/components/labeltool/LabelToolMenuHandler.h"

#include "core/Core.h"
#include "foundation/labelmanager/LabelManager.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUILoader.h"

#include <memory>

LabelToolMenuHandler::LabelToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

GUIElement* LabelToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    return m_menuRoot;
}

void LabelToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& /*event*/) {}

void LabelToolMenuHandler::OnGUIPress(const GUIPressEvent& event)
{
    if (event.action != "clear_labels")
        return;
    Core* core = GetTool()->GetCore();
    BaseProject* project = core ? core->GetCurrentProject() : nullptr;
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (!project || !menus)
        return;
    // The answer comes later: it clears that project's labels if the project is still open.
    const std::weak_ptr<LabelManager> store = project->GetLabelManager();
    menus->ShowPrompt("This cannot be undone.", "Delete all labels?", "Cancel", "Delete", "", {},
                      [store] {
                          if (const std::shared_ptr<LabelManager> labels = store.lock())
                              labels->ClearInstances();
                      },
                      {}, nullptr);
}
