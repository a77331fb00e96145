#pragma once

#include "platform/sharedlibrary/VendorLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

// What the engine uses of the Oculus PC runtime's client interface: start and stop,
// the session and its headset, tracking and Touch input, texture swap chains, the
// mirror texture, frame submission, vibration and the clock, with the records they
// exchange. Two kinds stand behind it: a stand-in that reports the runtime missing
// (what a user gets here) and a scripted one for tests.
namespace Ovr
{
struct SessionObject;
struct SwapChainObject;
struct MirrorTextureObject;
using Session = SessionObject*;
using SwapChain = SwapChainObject*;
using MirrorTexture = MirrorTextureObject*;

// Results: 0 and above success, below 0 failure.
using Result = int32_t;
constexpr Result kSuccess = 0;
constexpr Result kErrorRuntimeMissing = -1001;
constexpr Result kErrorNoHeadset = -1002;
constexpr Result kErrorInvalidParameter = -1003;
inline bool Succeeded(Result result)
{
    return result >= 0;
}

enum Eye : int32_t
{
    EyeLeft = 0,
    EyeRight = 1,
};
enum Hand : int32_t
{
    HandLeft = 0,
    HandRight = 1,
};
enum ControllerType : int32_t
{
    ControllerLeftTouch = 1,
    ControllerRightTouch = 2,
};
enum HeadsetType : int32_t
{
    HeadsetNone = 0,
    HeadsetPresent = 1,
};

// Input bits.
enum ButtonBit : uint32_t
{
    ButtonA = 1u << 0,
    ButtonB = 1u << 1,
    ButtonRThumb = 1u << 2,
    ButtonX = 1u << 8,
    ButtonY = 1u << 9,
    ButtonLThumb = 1u << 10,
};
enum TouchBit : uint32_t
{
    TouchA = 1u << 0,
    TouchB = 1u << 1,
    TouchRThumb = 1u << 2,
    TouchRIndexTrigger = 1u << 4,
    TouchX = 1u << 8,
    TouchY = 1u << 9,
    TouchLThumb = 1u << 10,
    TouchLIndexTrigger = 1u << 12,
};
// Bit 0 of a hand's status flags: the hand is tracked.
constexpr uint32_t kStatusOrientationTracked = 1u << 0;

enum TextureFormat : int32_t
{
    FormatR8G8B8A8Srgb = 1,
};
enum TextureType : int32_t
{
    Texture2D = 1,
};
enum MirrorOption : uint32_t
{
    MirrorDefault = 0,
    MirrorLeftEyeOnly = 1u << 3,
};
enum LayerType : int32_t
{
    LayerEyeFovType = 1,
};
enum LayerFlag : uint32_t
{
    LayerHighQuality = 1u << 0,
    LayerTextureOriginAtBottomLeft = 1u << 1,
};

struct Vector2f
{
    float x, y;
};
struct Vector3f
{
    float x, y, z;
};
struct Quatf
{
    float x, y, z, w;
};
struct Posef
{
    Quatf orientation;
    Vector3f position;
};
struct Sizei
{
    int32_t w, h;
};
struct Recti
{
    int32_t x, y, w, h;
};
// Tangents of the half angles, all positive.
struct FovPort
{
    float upTan, downTan, leftTan, rightTan;
};

struct HeadsetDesc
{
    int32_t type;
    char productName[64];
    char manufacturer[64];
    FovPort defaultEyeFov[2];
    FovPort maxEyeFov[2];
    Sizei resolution;
    float displayRefreshRate;
};

struct SessionStatus
{
    uint8_t isVisible;
    uint8_t headsetPresent;
    uint8_t headsetMounted;
    uint8_t shouldQuit;
};

struct TrackingState
{
    Posef headPose;
    uint32_t statusFlags;
    Posef handPoses[2];
    uint32_t handStatusFlags[2];
};

struct InputState
{
    double timeInSeconds;
    uint32_t buttons;
    uint32_t touches;
    float indexTrigger[2];
    float handTrigger[2];
    Vector2f thumbstick[2];
    float indexTriggerNoDeadzone[2];
    float handTriggerNoDeadzone[2];
    Vector2f thumbstickNoDeadzone[2];
    float indexTriggerRaw[2];
    float handTriggerRaw[2];
    Vector2f thumbstickRaw[2];
};

struct EyeRenderDesc
{
    int32_t eye;
    FovPort fov;
    Posef hmdToEyePose;
};

struct TextureSwapChainDesc
{
    int32_t type;
    int32_t format;
    int32_t arraySize;
    int32_t width;
    int32_t height;
    int32_t mipLevels;
    int32_t sampleCount;
    uint8_t staticImage;
    uint32_t miscFlags;
    uint32_t bindFlags;
};

struct MirrorTextureDesc
{
    int32_t format;
    int32_t width;
    int32_t height;
    uint32_t miscFlags;
    uint32_t mirrorOptions;
};

struct LayerHeader
{
    int32_t type;
    uint32_t flags;
};

struct LayerEyeFov
{
    LayerHeader header;
    SwapChain colorTexture[2];
    Recti viewport[2];
    FovPort fov[2];
    Posef renderPose[2];
    double sensorSampleTime;
};

struct ViewScaleDesc
{
    Posef hmdToEyePose[2];
    float hmdSpaceToWorldScaleInMeters;
};

struct ErrorInfo
{
    Result result;
    char errorString[512];
};

class Runtime : public VendorLibrary
{
public:
    virtual Result Initialize() = 0;
    virtual Result Create(Session* session, uint64_t* adapterId) = 0;
    virtual void Destroy(Session session) = 0;
    virtual void Shutdown() = 0;
    virtual void GetLastErrorInfo(ErrorInfo* info) = 0;
    // A null session describes whether a headset is there at all.
    virtual HeadsetDesc GetHeadsetDesc(Session session) = 0;
    virtual Result GetSessionStatus(Session session, SessionStatus* status) = 0;
    virtual TrackingState GetTrackingState(Session session, double absoluteTime, bool latencyMarker) = 0;
    virtual Result GetInputState(Session session, ControllerType controller, InputState* state) = 0;
    virtual Sizei GetFovTextureSize(Session session, Eye eye, FovPort fov, float pixelsPerDisplayPixel) = 0;
    virtual EyeRenderDesc GetRenderDesc(Session session, Eye eye, FovPort fov) = 0;
    virtual double GetPredictedDisplayTime(Session session, int64_t frameIndex) = 0;
    virtual double GetTimeInSeconds() = 0;

    virtual Result CreateTextureSwapChainGL(Session session, const TextureSwapChainDesc* desc, SwapChain* chain) = 0;
    virtual Result GetTextureSwapChainLength(Session session, SwapChain chain, int* length) = 0;
    virtual Result GetTextureSwapChainCurrentIndex(Session session, SwapChain chain, int* index) = 0;
    virtual Result GetTextureSwapChainBufferGL(Session session, SwapChain chain, int index, uint32_t* texture) = 0;
    virtual Result CommitTextureSwapChain(Session session, SwapChain chain) = 0;
    virtual void DestroyTextureSwapChain(Session session, SwapChain chain) = 0;

    virtual Result CreateMirrorTextureWithOptionsGL(Session session, const MirrorTextureDesc* desc,
                                                    MirrorTexture* mirror) = 0;
    virtual Result GetMirrorTextureBufferGL(Session session, MirrorTexture mirror, uint32_t* texture) = 0;
    virtual void DestroyMirrorTexture(Session session, MirrorTexture mirror) = 0;

    virtual Result SubmitFrame(Session session, int64_t frameIndex, const ViewScaleDesc* viewScale,
                               const LayerHeader* const* layers, unsigned layerCount) = 0;
    virtual Result SetControllerVibration(Session session, ControllerType controller, float frequency,
                                          float amplitude) = 0;
};

// The eye poses of a head pose: each head-to-eye pose applied after the head's.
void CalcEyePoses(const Posef& headPose, const Posef hmdToEyePose[2], Posef eyePoses[2]);

// The stand-in that reports the runtime missing, with the reason given.
std::shared_ptr<Runtime> MissingRuntime(const std::string& reason);
} // namespace Ovr
