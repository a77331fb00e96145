#include "toolchain/components/cameratool/CameraToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/cameratool/CameraToolHost.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

CameraToolMenuHandler::CameraToolMenuHandler(Tool* tool)
    : ToolMenuHandler(tool), m_host(std::make_unique<CoreCameraToolHost>(tool))
{
}

CameraToolMenuHandler::~CameraToolMenuHandler() = default;

void CameraToolMenuHandler::SetHost(std::unique_ptr<ICameraToolHost> host)
{
    m_host = host ? std::move(host) : std::make_unique<CoreCameraToolHost>(GetTool());
}

GUIElement* CameraToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    RefreshMenu();
    return m_menuRoot;
}

void CameraToolMenuHandler::RefreshMenu()
{
    if (m_menuRoot)
    {
        if (GUIElement* skip = m_menuRoot->FindChild(kSkipCheckbox))
            skip->SetChecked(ConfigManager::GetBoolVariable("cameraToolSkipConfirmation"));
        if (GUIElement* highRes = m_menuRoot->FindChild(kHighResCheckbox))
            highRes->SetChecked(ConfigManager::GetBoolVariable("highResCameraCapture"));
    }
    SetDirty(IsHand1(), false);
}

void CameraToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    if (event.action == kSkipAction)
        SetSettingAndSave("cameraToolSkipConfirmation", event.checked);
    else if (event.action == kHighResAction)
        SetSettingAndSave("highResCameraCapture", event.checked);
    SetDirty(!IsHand1(), true);
}

void CameraToolMenuHandler::Update(float /*seconds*/)
{
    const std::pair<bool, bool> dirty = m_host->GetAreMenusDirty();
    if (IsHand1() ? dirty.first : dirty.second)
        RefreshMenu();
}

bool CameraToolMenuHandler::IsHand1() const
{
    return GetTool() && GetTool()->GetHandFlag();
}

void CameraToolMenuHandler::SetDirty(bool hand1, bool dirty)
{
    std::pair<bool, bool> flags = m_host->GetAreMenusDirty();
    (hand1 ? flags.first : flags.second) = dirty;
    m_host->SetAreMenusDirty(flags);
}
