#include "core/CoreVirtualDisplayHost.h"

#include "core/Core.h"

TQ::EventManager* CoreVirtualDisplayHost::GetDisplayEventManager() const
{
    return m_core.GetEventManager();
}

const TQ::Camera* CoreVirtualDisplayHost::GetDisplayCamera() const
{
    return m_core.GetCamera();
}

const TQ::VRWorldTransform* CoreVirtualDisplayHost::GetDisplayWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}
