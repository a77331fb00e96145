#pragma once

#include "tqframework/tqvr/IVREventListener.h"
#include "tqframework/tqvr/VRTypes.h"

#include <cstdint>
#include <string>

namespace TQ::VR
{
// A headset runtime, or the desktop stand-in. Every call runs on the thread that owns the GL context.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual bool Init(int width, int height) = 0;
    virtual bool IsReady() = 0;
    virtual void CreateRenderTargets() = 0;
    virtual void BeginEye(int eye, EyeView& out) = 0;
    virtual void EndEye(int eye) = 0;
    virtual void EndEyeScaled(int eye, int factor) = 0;
    virtual uint32_t GetEyeDepthTexture(int eye) = 0;
    virtual void SetWindowSize(const ScreenBufferSizes& sizes) = 0;
    virtual void RefreshSettings() = 0;
    virtual int GetEyeCount() = 0;
    virtual glm::vec3 GetHeadPosition() = 0;
    virtual void Update(float dt) = 0;
    virtual void SubmitFrame(const ScreenBufferSizes& sizes) = 0;
    virtual void PollEvents(IVREventListener* listener) = 0;
    virtual TrackedDeviceList& GetControllers() = 0;
    virtual int GetTrackingSpace() = 0;
    virtual bool IsMultisampled() = 0;
    virtual void SetSplitEyeDisplay(bool split) = 0;
    virtual bool GetSplitEyeDisplay() = 0;
    virtual void BeforeEyeDraw() = 0;
    virtual ControllerHardware GetControllerHardwareType() = 0;
    virtual std::string GetControllerModelName(bool second) = 0;
    virtual bool IsHeadsetWorn() = 0;
    virtual bool GetUserPresent() = 0;
    virtual bool GetUserPresentPrevious() = 0;
};

using IVRDevicePtr = std::shared_ptr<IVRDevice>;
} // namespace TQ::VR
