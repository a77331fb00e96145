#include "toolchain/Tool.h"

#include "core/Core.h"
#include "toolchain/ToolMenuHandler.h"
#include "toolchain/components/DefaultToolObjectMover.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/locomotion/SwipeControlComponent.h"
#include "toolchain/components/meshcorrector/MeshCorrectorToolLogic.h"
#include "toolchain/components/meshreview/MeshReviewToolLogic.h"
#include "toolchain/components/meshselector/MeshMover.h"
#include "toolchain/components/locomotion/TeleportComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <algorithm>

namespace
{
// 0 "always", 1 "queue", 2 any other mode, which dispatch skips. Ranking the modes
// keeps the order a strict weak ordering whatever mode a tool list gives.
int ModeRank(const ToolComponent& component)
{
    switch (component.GetInputMode())
    {
    case ToolComponent::Always:
        return 0;
    case ToolComponent::Queue:
        return 1;
    default:
        return 2;
    }
}

bool DispatchesBefore(const std::shared_ptr<ToolComponent>& a, const std::shared_ptr<ToolComponent>& b)
{
    const int rankA = ModeRank(*a);
    const int rankB = ModeRank(*b);
    if (rankA != rankB)
        return rankA < rankB;
    // The priority orders the queue alone: "always" components are all asked anyway.
    return rankA == 1 && a->GetPriority() > b->GetPriority();
}
} // namespace

Tool::Tool(Core* core, std::string name) : m_core(core), m_name(std::move(name))
{
}

Tool::~Tool() = default;

void Tool::SetTexts(const std::string& icon, const std::string& displayName, const std::string& description)
{
    m_icon = icon;
    m_displayName = displayName;
    m_description = description;
}

void Tool::GetDisplayInfo(std::string& icon, std::string& displayName, std::string& description) const
{
    icon = m_icon;
    displayName = m_displayName;
    description = m_description;
}

std::vector<std::string> Tool::GetDisplayTexts() const
{
    return {m_icon, m_displayName, m_description};
}

void Tool::ResizeComponentSlots(size_t count)
{
    m_components.resize(count);
}

void Tool::SortComponents()
{
    m_sortedComponents.clear();
    for (const auto& component : m_components)
        if (component)
            m_sortedComponents.push_back(component);
    std::stable_sort(m_sortedComponents.begin(), m_sortedComponents.end(), DispatchesBefore);
}

bool Tool::DispatchInput(const std::shared_ptr<Tool>& tool, const ComponentHandler& handler)
{
    if (!tool)
        return false;
    bool consumed = false;
    for (const auto& component : tool->m_sortedComponents)
    {
        switch (component->GetInputMode())
        {
        case ToolComponent::Always:
            consumed = handler(component) || consumed;
            break;
        case ToolComponent::Queue:
            if (consumed)
                return true;
            consumed = handler(component);
            break;
        default:
            break;
        }
    }
    return consumed;
}

void Tool::InitScene()
{
    if (!m_scenePending)
        return;
    DefaultToolScene* scene = GetScene();
    if (!scene || scene->IsHidden())
        return;
    scene->SetMaterialFactory(m_core ? m_core->GetMaterialFactory() : nullptr);
    scene->LoadControllerModel(m_handFlag);
    m_scenePending = false;
}

DefaultToolScene* Tool::GetScene() const
{
    return GetComponent<DefaultToolScene>();
}

ToolMenuHandler* Tool::GetMenuHandler() const
{
    return GetComponent<ToolMenuHandler>();
}

SwipeControlComponent* Tool::GetSwipeControl() const
{
    return GetComponent<SwipeControlComponent>();
}

RadialMenuComponent* Tool::GetRadialMenu() const
{
    return GetComponent<RadialMenuComponent>();
}

TeleportComponent* Tool::GetTeleport() const
{
    return GetComponent<TeleportComponent>();
}

DefaultToolObjectMover* Tool::GetObjectMover() const
{
    return GetComponent<DefaultToolObjectMover>();
}

CutPlane* Tool::GetCutPlane() const
{
    return GetComponent<CutPlane>();
}

MeshMover* Tool::GetMeshMover() const
{
    return GetComponent<MeshMover>();
}

MeshCorrectorToolLogic* Tool::GetMeshCorrectorLogic() const
{
    return GetComponent<MeshCorrectorToolLogic>();
}

MeshReviewToolLogic* Tool::GetMeshReviewLogic() const
{
    return GetComponent<MeshReviewToolLogic>();
}
