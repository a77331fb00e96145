#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqvr/IVREventListener.h"
#include "tqframework/tqvr/VRTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the VR selector asks of managers that live above it or that this build does
// not have yet. Each is reached through the narrowest call the selector makes; a
// missing one is skipped, as if the manager had nothing to do.

// The key-frame manager: the intro sequence, the camera's start pose and the
// video capture.
class ISelectorKeyFrames
{
public:
    virtual ~ISelectorKeyFrames() = default;
    virtual bool GetPlayIntroSequence() const = 0;
    virtual void SetPlayIntroSequence(bool play) = 0;
    // Puts the desktop camera back where a session starts.
    virtual void ResetCameraToStart() = 0;
    virtual bool GetIsCapturing() const = 0;
};

// The capture manager: a picture of the scene at the given size, delivered to the
// frame callback once it is taken.
class ISelectorCapture
{
public:
    virtual ~ISelectorCapture() = default;
    virtual void CaptureScreenshot(int width, int height, std::function<void()> onFrame) = 0;
    virtual Raster GetLastRaster() const = 0;
};

// The studio camera, which the monitor laser also asks.
class ISelectorDroneCamera
{
public:
    virtual ~ISelectorDroneCamera() = default;
    virtual void SetDroneEnabled(bool enabled) = 0;
    virtual bool GetIsDroneEnabled() const = 0;
};

// The wristwatch shows the controllers of the current headset.
class ISelectorWristwatch
{
public:
    virtual ~ISelectorWristwatch() = default;
    virtual void SetControllerHardware(TQ::VR::ControllerHardware hardware) = 0;
};

// The cloud-rendering status reporter of a streaming server.
class ISelectorConcierge
{
public:
    enum Status : int32_t
    {
        Ready = 1,
        Active = 2,
        Stale = 3,
    };
    virtual ~ISelectorConcierge() = default;
    virtual void SetErrorMessage(const std::string& message) = 0;
    virtual void SendMacAddress() = 0;
    virtual void SendStatus(Status status) = 0;
    virtual void SetResetKey(const std::string& key) = 0;
};

// The audio device selector.
class ISelectorAudioDevices
{
public:
    virtual ~ISelectorAudioDevices() = default;
    virtual std::vector<std::string> GetInputDevices() const = 0;
    virtual std::vector<std::string> GetOutputDevices() const = 0;
    virtual void SetInputDevice(const std::string& name) = 0;
    virtual void SetOutputDevice(const std::string& name) = 0;
};

// The multiplayer client's microphone switch.
class ISelectorMicrophone
{
public:
    virtual ~ISelectorMicrophone() = default;
    virtual bool GetMuted() const = 0;
    virtual void SetMuted(bool muted) = 0;
};

// The toolchain: it receives the headset's controller events, and its hands are
// given their VR tools when a headset comes on.
class ISelectorToolchain : public TQ::VR::IVREventListener
{
public:
    virtual void ResetToolsForVRMode() = 0;
};

struct VRSelectorServices
{
    ISelectorKeyFrames* keyFrames = nullptr;
    ISelectorCapture* capture = nullptr;
    ISelectorDroneCamera* droneCamera = nullptr;
    ISelectorWristwatch* wristwatch = nullptr;
    ISelectorConcierge* concierge = nullptr;
    ISelectorAudioDevices* audioDevices = nullptr;
    ISelectorMicrophone* microphone = nullptr;
};
