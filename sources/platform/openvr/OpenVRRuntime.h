#pragma once

#include "platform/sharedlibrary/VendorLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

// What the engine uses of the OpenVR runtime: the library's entry points, the
// system queries and the compositor, with the records they exchange. Two kinds
// stand behind it: a stand-in that reports the runtime missing (what a user gets
// here) and a scripted one for tests.
namespace OpenVR
{
constexpr const char* kSystemInterfaceVersion = "IVRSystem_019";
constexpr const char* kCompositorInterfaceVersion = "IVRCompositor_022";

constexpr uint32_t kMaxTrackedDevices = 64;
constexpr uint32_t kHeadsetIndex = 0;
constexpr uint32_t kInvalidDeviceIndex = 0xFFFFFFFFu;
constexpr uint32_t kControllerAxisCount = 5;

enum Eye : int32_t
{
    EyeLeft = 0,
    EyeRight = 1,
};

// Init errors: 0 none; 105 when an interface of the asked version is not there.
constexpr int32_t kInitErrorNone = 0;
constexpr int32_t kInitErrorInterfaceNotFound = 105;
// The stand-in's answer: no runtime in this program.
constexpr int32_t kInitErrorRuntimeMissing = 1;

enum DeviceClass : int32_t
{
    ClassInvalid = 0,
    ClassHeadset = 1,
    ClassController = 2,
    ClassTrackingReference = 3,
    ClassOther = 4,
};

enum ControllerRole : int32_t
{
    RoleLeftHand = 1,
    RoleRightHand = 2,
};

enum DeviceProperty : int32_t
{
    PropModelNumber = 1001,
    PropRenderModelName = 1003,
    PropManufacturerName = 1005,
    PropUserPresence = 10100,
};

enum EventType : uint32_t
{
    EventDeviceActivated = 100,
    EventDeviceDeactivated = 101,
    EventDeviceUpdated = 102,
    EventRoleChanged = 108,
    EventButtonPress = 200,
    EventButtonUnpress = 201,
    EventButtonTouch = 202,
    EventButtonUntouch = 203,
};

// Physical buttons; the bit of button b in the pressed and touched masks is 1 << b.
enum ButtonId : uint32_t
{
    ButtonApplicationMenu = 1,
    ButtonGrip = 2,
    ButtonA = 7,
    ButtonAxis0 = 32,
    ButtonAxis1 = 33,
    ButtonAxis2 = 34,
    ButtonAxis3 = 35,
    ButtonAxis4 = 36,
    ButtonProximitySensor = 31,
};

enum TrackingOrigin : int32_t
{
    OriginSeated = 0,
    OriginStanding = 1,
    OriginRaw = 2,
};

enum TextureType : int32_t
{
    TextureOpenGL = 1,
};

enum ColorSpace : int32_t
{
    ColorSpaceAuto = 0,
    ColorSpaceGamma = 1,
    ColorSpaceLinear = 2,
};

// Row-major 3 x 4: rotation in the first three columns, translation in the fourth.
struct Matrix34
{
    float m[3][4];
};

struct TrackedDevicePose
{
    Matrix34 deviceToAbsoluteTracking;
    uint8_t poseIsValid;
    uint8_t deviceIsConnected;
};

// 48 bytes.
struct Event
{
    uint32_t eventType;
    uint32_t trackedDeviceIndex;
    float eventAgeSeconds;
    uint32_t button;
    uint8_t data[32];
};
static_assert(sizeof(Event) == 48, "the runtime's event record is 48 bytes");

struct ControllerAxis
{
    float x;
    float y;
};

// 64 bytes.
struct ControllerState
{
    uint32_t packetNum;
    uint64_t buttonPressed;
    uint64_t buttonTouched;
    ControllerAxis axis[kControllerAxisCount];
};
static_assert(sizeof(ControllerState) == 64, "the runtime's controller-state record is 64 bytes");

struct Texture
{
    uint64_t handle;
    int32_t type;
    int32_t colorSpace;
};

class Runtime : public VendorLibrary
{
public:
    // Library entry points. Init starts the runtime as a scene application and
    // returns an init error (0 none).
    virtual int32_t Init() = 0;
    virtual void Shutdown() = 0;
    virtual std::string GetInitErrorDescription(int32_t error) = 0;
    // Whether an interface of that version can be had.
    virtual bool HasInterface(const char* version) = 0;

    // System.
    virtual void GetRecommendedRenderTargetSize(uint32_t& width, uint32_t& height) = 0;
    virtual void GetProjectionRaw(int32_t eye, float& left, float& right, float& top, float& bottom) = 0;
    virtual Matrix34 GetEyeToHeadTransform(int32_t eye) = 0;
    // kInvalidDeviceIndex when no device has the role.
    virtual uint32_t GetTrackedDeviceIndexForControllerRole(int32_t role) = 0;
    virtual int32_t GetTrackedDeviceClass(uint32_t device) = 0;
    virtual int32_t GetInt32TrackedDeviceProperty(uint32_t device, int32_t property) = 0;
    // Copies the value with its terminating zero into the buffer when it fits and
    // returns the bytes it needs (0 when the device has no such value).
    virtual uint32_t GetStringTrackedDeviceProperty(uint32_t device, int32_t property, char* buffer,
                                                    uint32_t bufferSize) = 0;
    virtual bool PollNextEvent(Event* event, uint32_t eventSize) = 0;
    virtual bool GetControllerState(uint32_t device, ControllerState* state, uint32_t stateSize) = 0;
    virtual void TriggerHapticPulse(uint32_t device, uint32_t axis, uint16_t microseconds) = 0;

    // Compositor.
    virtual int32_t GetTrackingSpace() = 0;
    // Fills the render poses of every device slot; no game poses.
    virtual int32_t WaitGetPoses(TrackedDevicePose* renderPoses, uint32_t count) = 0;
    // The whole texture, default flags.
    virtual int32_t Submit(int32_t eye, const Texture& texture) = 0;
};

// The stand-in that reports the runtime missing, with the reason given.
std::shared_ptr<Runtime> MissingRuntime(const std::string& reason);
} // namespace OpenVR
