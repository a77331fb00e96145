#pragma once

#include "support/ScriptedVRDevice.h"
#include "vrselector/HeadsetDeviceFactory.h"

#include <memory>
#include <string>
#include <utility>

namespace ZvTest
{
// Hands the VR selector the test's scripted headset whichever runtime it asks for.
class ScriptedHeadsetFactory : public HeadsetDeviceFactory
{
public:
    explicit ScriptedHeadsetFactory(std::shared_ptr<ScriptedVRDevice> device) : m_device(std::move(device)) {}
    TQ::VR::IVRDevicePtr CreateOculus() override { return m_device; }
    TQ::VR::IVRDevicePtr CreateOpenVR() override { return m_device; }
    std::string GetOpenVRInitError(const TQ::VR::IVRDevice&) const override { return {}; }

private:
    std::shared_ptr<ScriptedVRDevice> m_device;
};
} // namespace ZvTest
