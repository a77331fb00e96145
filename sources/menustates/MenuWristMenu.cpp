// The wrist menu: one check box per channel of the opened volume, shown while the
// volume has two or more channels and no attached project is open.

#include "menustates/MenuDisplay.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/VoiceMenuReceiver.h"

#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

#include <memory>
#include <string>

namespace
{
constexpr const char* kWristMenuFile = "WristMenu.xml";
// Width of the wrist menu's views per channel.
constexpr float kWidthPerChannel = 0.25f;
} // namespace

void MenuStateMachine::SetupWristMenu(int channels, bool hide)
{
    if (m_wristMenu)
    {
        m_wristMenu->UnregisterEvents();
        if (m_voiceReceiver)
            m_voiceReceiver->SetChannelPanel(nullptr);
        // One of its own actions may be on the stack: deleted at the next Update.
        m_detachedElements.push_back(std::move(m_wristMenu));
    }
    if (channels < 2 || hide)
    {
        m_host.HideVirtualDisplayView(kWristMenuView);
        if (m_voiceReceiver)
            m_voiceReceiver->SetChannelPanel(nullptr);
        return;
    }

    m_host.ShowVirtualDisplayView(kWristMenuView);
    if (IMenuDisplay* display = m_host.GetMenuDisplay())
        display->ChangeWristMenuWidthHeight(static_cast<float>(channels) * kWidthPerChannel);
    m_wristMenu.reset(GUILoader::GetInstance().LoadDOC(kWristMenuFile));
    if (!m_wristMenu)
    {
        LogOnce(kWristMenuFile, "The menu panel \"WristMenu.xml\" could not be loaded; it is left out");
        return;
    }
    delete m_wristMenu->RemoveChildByName("CheckboxList_1");
    for (int channel = channels; channel < VoiceMenuReceiver::kChannelBoxes; ++channel)
    {
        const std::string index = std::to_string(channel);
        delete m_wristMenu->RemoveChildByName("Checkbox" + index);
        delete m_wristMenu->RemoveChildByName("Label" + index);
    }
    if (TQ::EventManager* manager = m_host.GetEventManager())
        m_wristMenu->RegisterEvents(manager, kWristMenuChannel);
    if (m_voiceReceiver)
        m_voiceReceiver->SetChannelPanel(m_wristMenu.get());
}
