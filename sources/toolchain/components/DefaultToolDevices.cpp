#include "toolchain/components/DefaultToolDevices.h"

TQ::VR::IControllerPtr DefaultToolDevices::GetPrimaryController() const
{
    return m_primary ? m_primary : m_offHand;
}

TQ::VR::IControllerPtr DefaultToolDevices::GetSecondaryController() const
{
    return m_secondary ? m_secondary : m_dominant;
}

void DefaultToolDevices::SetControllers(const TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr first,
                                        TQ::VR::IControllerPtr second)
{
    if (&devices != &m_devices)
        m_devices = devices;
    m_primary = std::move(first);
    m_secondary = std::move(second);
    // The right hand, hand 1, leads.
    if (IsRightHanded())
    {
        m_dominant = m_secondary;
        m_offHand = m_primary;
    }
    else
    {
        m_dominant = m_primary;
        m_offHand = m_secondary;
    }

    // Hands the toolchain left unnamed go to the device's tracked hand controllers,
    // in the device's order.
    for (const TQ::VR::ITrackedDevicePtr& device : m_devices)
    {
        if (!device || device->GetKind() != TQ::VR::ITrackedDevice::HandController)
            continue;
        auto controller = std::dynamic_pointer_cast<TQ::VR::IController>(device);
        if (!controller)
            continue;
        if (!m_dominant && controller != m_offHand)
            m_dominant = controller;
        else if (!m_offHand && controller != m_dominant)
            m_offHand = controller;
    }
}
