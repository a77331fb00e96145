#pragma once

#include "toolchain/ToolComponent.h"

// Gives a tool's components the two hand controllers: the hand-0 and hand-1
// controllers as the toolchain last named them, and the dominant and the other
// hand's controller, which fall back to any tracked hand controller of the device
// while the toolchain names none.
class DefaultToolDevices : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;

    bool IsHidden() const override { return false; }

    // The hand-0 controller, or the other hand's while none is named.
    virtual TQ::VR::IControllerPtr GetPrimaryController() const;
    // The hand-1 controller, or the dominant one while none is named.
    virtual TQ::VR::IControllerPtr GetSecondaryController() const;
    virtual TQ::VR::IControllerPtr GetDominantController() const { return m_dominant; }
    virtual TQ::VR::IControllerPtr GetOffHandController() const { return m_offHand; }
    // Replaces the four controllers and the device list.
    virtual void SetControllers(const TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr first,
                                TQ::VR::IControllerPtr second);
    virtual bool HasOffHandController() const { return m_offHand != nullptr; }
    virtual bool IsRightHanded() const { return true; }

    const TQ::VR::TrackedDeviceList& GetDevices() const { return m_devices; }

private:
    TQ::VR::IControllerPtr m_primary;
    TQ::VR::IControllerPtr m_secondary;
    TQ::VR::IControllerPtr m_dominant;
    TQ::VR::IControllerPtr m_offHand;
    TQ::VR::TrackedDeviceList m_devices;
};
