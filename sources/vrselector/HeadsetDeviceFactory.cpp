#include "vrselector/HeadsetDeviceFactory.h"

#include "tqframework/tqvr/OculusVR.h"
#include "tqframework/tqvr/ViveVR.h"
#include "vrselector/HeadsetRuntimes.h"

TQ::VR::IVRDevicePtr RuntimeHeadsetFactory::CreateOculus()
{
    return std::make_shared<TQ::VR::OculusVR>(HeadsetRuntimes::OvrLayer());
}

TQ::VR::IVRDevicePtr RuntimeHeadsetFactory::CreateOpenVR()
{
    return std::make_shared<TQ::VR::ViveVR>(HeadsetRuntimes::OpenVRLayer());
}

std::string RuntimeHeadsetFactory::GetOpenVRInitError(const TQ::VR::IVRDevice& device) const
{
    const auto* vive = dynamic_cast<const TQ::VR::ViveVR*>(&device);
    return vive != nullptr ? vive->GetInitError() : std::string();
}
