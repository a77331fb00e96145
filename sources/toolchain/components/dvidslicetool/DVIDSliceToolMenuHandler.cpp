#include "toolchain/components/dvidslicetool/DVIDSliceToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolLogic.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"

#include <cmath>
#include <cstdio>

std::string DVIDSliceToolMenuHandler::ValueText(int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), " %d ", value);
    return text;
}

void DVIDSliceToolMenuHandler::Show(const char* slider, const char* label, int value)
{
    if (!m_menuRoot)
        return;
    if (slider)
        if (auto* element = dynamic_cast<GUISlider*>(m_menuRoot->FindChild(slider)))
            element->SetValue(float(value));
    if (auto* element = dynamic_cast<GUILabel*>(m_menuRoot->FindChild(label)))
        element->SetTextAndSize(ValueText(value), kTextSize, false);
}

GUIElement* DVIDSliceToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
    {
        LogMessage(LogError, "The DVID slice tool's page %s cannot be read.", kMenuFile);
        return nullptr;
    }
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
    {
        Show("slice_size_slider", "slice_size_value",
             ConfigManager::GetIntVariable(DVIDSliceToolLogic::HandKey("sliceSize", controller).c_str()));
        Show("slice_cutplane_dist", "slice_dist_value",
             ConfigManager::GetIntVariable(DVIDSliceToolLogic::HandKey("sliceDist", controller).c_str()));
    }
    return m_menuRoot;
}

void DVIDSliceToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const bool size = event.action == "slice_size";
    if (!size && event.action != "slice_dist")
        return;
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return;
    // A size below one pixel or a negative distance is no setting.
    const float lowest = size ? 1.0f : 0.0f;
    if (!std::isfinite(event.value1) || event.value1 < lowest || event.value1 > float(1 << 30))
    {
        LogMessage(LogWarning, "The DVID slice tool ignores the %s %g.", size ? "slice size" : "cut-plane distance",
                   double(event.value1));
        return;
    }
    const int value = int(event.value1);
    SetSettingAndSave(DVIDSliceToolLogic::HandKey(size ? "sliceSize" : "sliceDist", controller).c_str(), value);
    Show(nullptr, size ? "slice_size_value" : "slice_dist_value", value);
}
