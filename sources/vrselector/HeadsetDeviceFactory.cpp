#include "vrselector/HeadsetDeviceFactory.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqvr/NullVR.h"

namespace
{
// A headset whose runtime is not there: it never starts and never renders.
class UnavailableHeadset : public TQ::VR::NullVR
{
public:
    explicit UnavailableHeadset(const char* name) : m_name(name)
    {
        LogMessage(LogInfo, "Creating %s", m_name);
    }
    ~UnavailableHeadset() override { LogMessage(LogInfo, "Exiting %s", m_name); }
    bool Init(int, int) override { return false; }
    bool IsReady() override { return false; }

private:
    const char* m_name;
};
} // namespace

TQ::VR::IVRDevicePtr UnavailableHeadsetFactory::CreateOculus()
{
    return std::make_shared<UnavailableHeadset>("OculusVR");
}

TQ::VR::IVRDevicePtr UnavailableHeadsetFactory::CreateOpenVR()
{
    return std::make_shared<UnavailableHeadset>("ViveVR");
}

std::string UnavailableHeadsetFactory::GetOpenVRInitError(const TQ::VR::IVRDevice&) const
{
    return "No OpenVR runtime is installed";
}
