#include "platform/openvr/OpenVRRuntime.h"

#include "platform/sharedlibrary/MissingVendorLibrary.h"

namespace OpenVR
{
namespace
{
// Without a runtime nothing starts; the other calls are never reached after a failed
// Init but answer harmlessly all the same.
class MissingRuntimeImpl final : public MissingVendorLibrary<Runtime>
{
public:
    using MissingVendorLibrary::MissingVendorLibrary;

    int32_t Init() override { return kInitErrorRuntimeMissing; }
    void Shutdown() override {}
    std::string GetInitErrorDescription(int32_t) override { return WhyUnavailable(); }
    bool HasInterface(const char*) override { return false; }
    void GetRecommendedRenderTargetSize(uint32_t& width, uint32_t& height) override { width = height = 0; }
    void GetProjectionRaw(int32_t, float& left, float& right, float& top, float& bottom) override
    {
        left = right = top = bottom = 0.0f;
    }
    Matrix34 GetEyeToHeadTransform(int32_t) override { return Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }
    uint32_t GetTrackedDeviceIndexForControllerRole(int32_t) override { return kInvalidDeviceIndex; }
    int32_t GetTrackedDeviceClass(uint32_t) override { return ClassInvalid; }
    int32_t GetInt32TrackedDeviceProperty(uint32_t, int32_t) override { return 0; }
    uint32_t GetStringTrackedDeviceProperty(uint32_t, int32_t, char* buffer, uint32_t bufferSize) override
    {
        if (buffer != nullptr && bufferSize > 0)
            buffer[0] = '\0';
        return 0;
    }
    bool PollNextEvent(Event*, uint32_t) override { return false; }
    bool GetControllerState(uint32_t, ControllerState*, uint32_t) override { return false; }
    void TriggerHapticPulse(uint32_t, uint32_t, uint16_t) override {}
    int32_t GetTrackingSpace() override { return OriginSeated; }
    int32_t WaitGetPoses(TrackedDevicePose*, uint32_t) override { return 1; }
    int32_t Submit(int32_t, const Texture&) override { return 1; }
};
} // namespace

std::shared_ptr<Runtime> MissingRuntime(const std::string& reason)
{
    return std::make_shared<MissingRuntimeImpl>(reason);
}
} // namespace OpenVR
