#include "toolchain/components/meshcorrector/MeshCorrectorToolMenuHandler.h"

#include "toolchain/Tool.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUILoader.h"

MeshCorrectorToolLogic* MeshCorrectorToolMenuHandler::Logic() const
{
    return GetTool() ? GetTool()->GetMeshCorrectorLogic() : nullptr;
}

GUIElement* MeshCorrectorToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    return m_menuRoot;
}

void MeshCorrectorToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    if (event.action == "mesh_bounded_slice")
        return;
    if (event.action == "wrist_selection_action")
    {
        if (MeshCorrectorToolLogic* logic = Logic())
            logic->OnWristSelection();
        return;
    }
    LogMessage(LogInfo, "Unexpected event %s", event.action.c_str());
}

void MeshCorrectorToolMenuHandler::OnToolReset()
{
    if (MeshCorrectorToolLogic* logic = Logic())
        logic->ResetTool();
}
