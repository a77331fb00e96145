#pragma once

#include "virtualdisplay/VirtualDisplayHost.h"

class Core;

// What Core's virtual displays read of it: its event manager, its camera and the
// room's placement in the world.
class CoreVirtualDisplayHost : public IVirtualDisplayHost
{
public:
    explicit CoreVirtualDisplayHost(Core& core) : m_core(core) {}

    TQ::EventManager* GetDisplayEventManager() const override;
    const TQ::Camera* GetDisplayCamera() const override;
    const TQ::VRWorldTransform* GetDisplayWorldTransform() const override;

private:
    Core& m_core;
};
