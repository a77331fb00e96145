#include "toolchain/ToolMenuHandler.h"

#include "sharedconstants/ColorConstants.h"

GUIElement* ToolMenuHandler::ReloadMenu()
{
    GUIElement* attached = m_menuRoot;
    GUIElement* fresh = LoadMenu();
    m_menuRoot = attached;
    return fresh;
}

std::vector<glm::vec4> ToolMenuHandler::GetColors() const
{
    return ColorValues;
}

std::vector<std::string> ToolMenuHandler::GetColorNames() const
{
    return ColorNames;
}

uint64_t ToolMenuHandler::GetReceiverMask(bool hand) const
{
    uint64_t mask = hand ? kHand1Channel : kHand0Channel;
    if (UsesChannel32())
        mask |= kExtraChannel;
    if (UsesMenuChannel())
        mask |= kMenuStateChannel;
    return mask;
}

void ToolMenuHandler::AttachReceivers(TQ::EventManager& manager, uint64_t mask)
{
    manager.AddGUIActionReceiver(this, mask);
    manager.AddGUIPressReceiver(this, mask);
    SetEventReceiverPaused(false);
}
