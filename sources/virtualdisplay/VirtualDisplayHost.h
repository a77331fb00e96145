#pragma once

namespace TQ
{
class Camera;
class EventManager;
class VRWorldTransform;
} // namespace TQ

// What the virtual display reads of the application around it: where its GUI events
// go, the desktop camera it stands in front of and the room's placement in the world.
// Any of them may be null; the display then sends nothing or stays where it is.
class IVirtualDisplayHost
{
public:
    virtual ~IVirtualDisplayHost() = default;
    virtual TQ::EventManager* GetDisplayEventManager() const = 0;
    virtual const TQ::Camera* GetDisplayCamera() const = 0;
    virtual const TQ::VRWorldTransform* GetDisplayWorldTransform() const = 0;
};
