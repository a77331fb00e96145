#pragma once

#include "tqframework/tqvr/IVRDevice.h"

#include <memory>
#include <string>

// Makes the headset devices the selector switches to. A device whose runtime is
// missing is still made; its Init fails and the selector falls back to the desktop.
class HeadsetDeviceFactory
{
public:
    virtual ~HeadsetDeviceFactory() = default;
    virtual TQ::VR::IVRDevicePtr CreateOculus() = 0;
    virtual TQ::VR::IVRDevicePtr CreateOpenVR() = 0;
    // The OpenVR runtime's description of why the last device could not start;
    // empty when it started.
    virtual std::string GetOpenVRInitError(const TQ::VR::IVRDevice& device) const = 0;
};

// The OpenVR and Oculus devices over the runtime layers in place when each device
// is made (HeadsetRuntimes).
class RuntimeHeadsetFactory : public HeadsetDeviceFactory
{
public:
    TQ::VR::IVRDevicePtr CreateOculus() override;
    TQ::VR::IVRDevicePtr CreateOpenVR() override;
    std::string GetOpenVRInitError(const TQ::VR::IVRDevice& device) const override;
};
