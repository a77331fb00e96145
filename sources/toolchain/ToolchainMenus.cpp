#include "toolchain/Toolchain.h"

#include "interactiveobject/InteractiveObject.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolMenuHandler.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

namespace
{
bool DescribeTool(const std::shared_ptr<Tool>& tool, MenuTool& described)
{
    if (!tool)
        return false;
    tool->GetDisplayInfo(described.icon, described.displayName, described.description);
    described.page = tool->GetMenuHandler();
    if (RadialMenuComponent* four = tool->GetRadialMenu())
        described.radialMenu = four;
    else
        described.radialMenu = tool->GetComponent<HexaRadialMenuComponent>();
    return true;
}
} // namespace

bool Toolchain::FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool) const
{
    if (initialised)
        return DescribeTool(hand ? m_toolFactory.GetInitialisedSecondaryTool(name)
                                 : m_toolFactory.GetInitialisedPrimaryTool(name),
                            tool);
    return DescribeTool(hand ? m_toolFactory.GetSecondaryTool(name) : m_toolFactory.GetPrimaryTool(name), tool);
}

bool Toolchain::SetMenuTool(bool hand, const std::string& name, MenuTool& tool)
{
    return DescribeTool(SetTool(hand, name), tool);
}

std::vector<std::string> Toolchain::ListMenuTools() const
{
    std::vector<std::string> names;
    for (const auto& [name, order] : m_toolFactory.ListTools())
        names.push_back(name);
    return names;
}

bool Toolchain::GrabObject(bool hand, const std::shared_ptr<InteractiveObject>& object)
{
    const TQ::VR::IControllerPtr& controller = ControllerOf(hand);
    const std::shared_ptr<Tool> tool = GetActiveTool(controller);
    DefaultToolObjectMover* mover = tool ? tool->GetObjectMover() : nullptr;
    if (!object || !mover)
        return false;
    GrabState grab;
    grab.active = true;
    grab.object = object;
    grab.objectAtGrab = object->GetTransform();
    mover->SetGrabAnchor(grab, controller);
    mover->SetGrabState(grab);
    return true;
}
