#pragma once

#include "platform/openvr/OpenVRRuntime.h"

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace OpenVR
{
// A scripted runtime for tests: the test writes the devices (class, connected flag,
// pose, properties, controller state), the roles, the events and the eye geometry;
// the runtime records what it is asked to do (haptic pulses, submitted textures,
// starts and shut-downs).
class FakeRuntime final : public Runtime
{
public:
    struct Device
    {
        int32_t deviceClass = ClassInvalid;
        bool connected = false;
        Matrix34 pose{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        std::map<int32_t, std::string> strings;
        std::map<int32_t, int32_t> ints;
        ControllerState state{};
    };
    struct Pulse
    {
        uint32_t device;
        uint32_t axis;
        uint16_t microseconds;
    };
    struct Submission
    {
        int32_t eye;
        Texture texture;
    };

    // What Init answers, and whether the two interfaces are there.
    int32_t initError = kInitErrorNone;
    bool hasSystem = true;
    bool hasCompositor = true;
    std::map<int32_t, std::string> errorDescriptions;

    uint32_t targetWidth = 64;
    uint32_t targetHeight = 48;
    // Left, right, top, bottom per eye, as the runtime reports them (signed).
    std::array<std::array<float, 4>, 2> projection{{{-1.0f, 0.9f, -1.1f, 1.2f}, {-0.9f, 1.0f, -1.1f, 1.2f}}};
    std::array<Matrix34, 2> eyeToHead{Matrix34{{{1, 0, 0, -0.032f}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
                                      Matrix34{{{1, 0, 0, 0.032f}, {0, 1, 0, 0}, {0, 0, 1, 0}}}};
    std::array<Device, kMaxTrackedDevices> devices{};
    uint32_t leftHand = kInvalidDeviceIndex;
    uint32_t rightHand = kInvalidDeviceIndex;
    int32_t trackingOrigin = OriginStanding;
    std::deque<Event> events;

    int initCalls = 0;
    int shutdownCalls = 0;
    std::vector<Pulse> pulses;
    std::vector<Submission> submissions;

    // A device of the class, connected, with the model and render-model names.
    Device& Connect(uint32_t index, int32_t deviceClass, const std::string& model = "",
                    const std::string& renderModel = "");
    void PushEvent(uint32_t type, uint32_t device, uint32_t button = 0);

    int32_t Init() override;
    void Shutdown() override { ++shutdownCalls; }
    std::string GetInitErrorDescription(int32_t error) override;
    bool HasInterface(const char* version) override;
    void GetRecommendedRenderTargetSize(uint32_t& width, uint32_t& height) override;
    void GetProjectionRaw(int32_t eye, float& left, float& right, float& top, float& bottom) override;
    Matrix34 GetEyeToHeadTransform(int32_t eye) override;
    uint32_t GetTrackedDeviceIndexForControllerRole(int32_t role) override;
    int32_t GetTrackedDeviceClass(uint32_t device) override;
    int32_t GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) override;
    uint32_t GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer,
                                            uint32_t bufferSize) override;
    bool PollNextEvent(Event* event, uint32_t eventSize) override;
    bool GetControllerState(uint32_t device, ControllerState* state, uint32_t stateSize) override;
    void TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds) override;
    int32_t GetTrackingSpace() override { return trackingOrigin; }
    int32_t WaitGetPoses(TrackedDevicePose* renderPoses, uint32_t count) override;
    int32_t Submit(int32_t eye, const Texture& texture) override;
};
} // namespace OpenVR
