#include "platform/openvr/FakeOpenVRRuntime.h"

#include <cstring>

namespace OpenVR
{
FakeRuntime::Device& FakeRuntime::Connect(uint32_t index, int32_t deviceClass, const std::string& model,
                                          const std::string& renderModel)
{
    Device& device = devices.at(index);
    device.deviceClass = deviceClass;
    device.connected = true;
    device.strings[PropModelNumber] = model;
    device.strings[PropRenderModelName] = renderModel;
    return device;
}

void FakeRuntime::PushEvent(uint32_t type, uint32_t device, uint32_t button)
{
    Event event{};
    event.eventType = type;
    event.trackedDeviceIndex = device;
    event.button = button;
    events.push_back(event);
}

int32_t FakeRuntime::Init()
{
    ++initCalls;
    return initError;
}

std::string FakeRuntime::GetInitErrorDescription(int32_t error)
{
    auto found = errorDescriptions.find(error);
    return found != errorDescriptions.end() ? found->second : "Init error " + std::to_string(error);
}

bool FakeRuntime::HasInterface(const char* version)
{
    if (version == nullptr)
        return false;
    if (std::strcmp(version, kSystemInterfaceVersion) == 0)
        return hasSystem;
    if (std::strcmp(version, kCompositorInterfaceVersion) == 0)
        return hasCompositor;
    return false;
}

void FakeRuntime::GetRecommendedRenderTargetSize(uint32_t& width, uint32_t& height)
{
    width = targetWidth;
    height = targetHeight;
}

void FakeRuntime::GetProjectionRaw(int32_t eye, float& left, float& right, float& top, float& bottom)
{
    const auto& p = projection.at(eye == EyeRight ? 1 : 0);
    left = p[0];
    right = p[1];
    top = p[2];
    bottom = p[3];
}

Matrix34 FakeRuntime::GetEyeToHeadTransform(int32_t eye)
{
    return eyeToHead.at(eye == EyeRight ? 1 : 0);
}

uint32_t FakeRuntime::GetTrackedDeviceIndexForControllerRole(int32_t role)
{
    if (role == RoleLeftHand)
        return leftHand;
    if (role == RoleRightHand)
        return rightHand;
    return kInvalidDeviceIndex;
}

int32_t FakeRuntime::GetTrackedDeviceClass(uint32_t device)
{
    return device < kMaxTrackedDevices ? devices[device].deviceClass : ClassInvalid;
}

int32_t FakeRuntime::GetInt32TrackedDeviceProperty(uint32_t device, int32_t property)
{
    if (device >= kMaxTrackedDevices)
        return 0;
    auto found = devices[device].ints.find(property);
    return found != devices[device].ints.end() ? found->second : 0;
}

uint32_t FakeRuntime::GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer,
                                                     uint32_t bufferSize)
{
    if (buffer != nullptr && bufferSize > 0)
        buffer[0] = '\0';
    if (device >= kMaxTrackedDevices)
        return 0;
    auto found = devices[device].strings.find(property);
    if (found == devices[device].strings.end())
        return 0;
    const uint32_t needed = uint32_t(found->second.size() + 1);
    if (buffer != nullptr && bufferSize >= needed)
        std::memcpy(buffer, found->second.c_str(), needed);
    return needed;
}

bool FakeRuntime::PollNextEvent(Event* event, uint32_t eventSize)
{
    if (events.empty() || event == nullptr || eventSize != sizeof(Event))
        return false;
    *event = events.front();
    events.pop_front();
    return true;
}

bool FakeRuntime::GetControllerState(uint32_t device, ControllerState* state, uint32_t stateSize)
{
    if (device >= kMaxTrackedDevices || state == nullptr || stateSize != sizeof(ControllerState))
        return false;
    *state = devices[device].state;
    return true;
}

void FakeRuntime::TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds)
{
    pulses.push_back({device, axis, microseconds});
}

int32_t FakeRuntime::WaitGetPoses(TrackedDevicePose* renderPoses, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < kMaxTrackedDevices; ++i)
    {
        renderPoses[i].deviceToAbsoluteTracking = devices[i].pose;
        renderPoses[i].poseIsValid = devices[i].connected ? 1 : 0;
        renderPoses[i].deviceIsConnected = devices[i].connected ? 1 : 0;
    }
    return 0;
}

int32_t FakeRuntime::Submit(int32_t eye, const Texture& texture)
{
    submissions.push_back({eye, texture});
    return 0;
}
} // namespace OpenVR
