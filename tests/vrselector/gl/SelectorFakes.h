#pragma once

#include "support/ScriptedVRDevice.h"
#include "tqframework/tqvr/VRTypes.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelectorServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// A headset that starts or not, as told; it renders like the desktop device but
// in two eyes, both from a level head looking along the room's +y (the runtime's
// resting pose), and reports whether a user wears it.
class FakeHeadset : public ScriptedVRDevice
{
public:
    FakeHeadset(bool ready, TQ::VR::ControllerHardware hardware) : ScriptedVRDevice(hardware)
    {
        this->ready = ready;
        eyes = 2;
    }
    void CreateRenderTargets() override
    {
        ++renderTargets;
        NullVR::CreateRenderTargets();
    }
    void BeginEye(int eye, TQ::VR::EyeView& out) override
    {
        eyesBegun.push_back(eye);
        NullVR::BeginEye(eye, out);
        out.orientation = TQ::VR::RuntimeToWorld();
    }
    void SetSplitEyeDisplay(bool split) override { m_split = split; }
    bool GetSplitEyeDisplay() override { return m_split; }

    int renderTargets = 0;
    std::vector<int> eyesBegun;

private:
    bool m_split = false;
};

// Makes fake headsets whose runtimes are there or not.
class FakeHeadsetFactory : public HeadsetDeviceFactory
{
public:
    TQ::VR::IVRDevicePtr CreateOculus() override
    {
        ++created;
        lastOculus = std::make_shared<FakeHeadset>(oculusReady, TQ::VR::Oculus);
        return lastOculus;
    }
    TQ::VR::IVRDevicePtr CreateOpenVR() override
    {
        ++created;
        lastOpenVR = std::make_shared<FakeHeadset>(openVRReady, TQ::VR::Vive);
        return lastOpenVR;
    }
    std::string GetOpenVRInitError(const TQ::VR::IVRDevice&) const override
    {
        return openVRReady ? std::string() : "Hmd Not Found (108)";
    }

    bool oculusReady = false;
    bool openVRReady = false;
    int created = 0;
    std::shared_ptr<FakeHeadset> lastOculus;
    std::shared_ptr<FakeHeadset> lastOpenVR;
};

// Records what the selector tells the managers it reaches.
struct FakeSelectorServices : ISelectorKeyFrames,
                              ISelectorCapture,
                              ISelectorDroneCamera,
                              ISelectorWristwatch,
                              ISelectorConcierge,
                              ISelectorAudioDevices,
                              ISelectorMicrophone
{
    bool GetPlayIntroSequence() const override { return introPlaying; }
    void SetPlayIntroSequence(bool play) override { introPlaying = play; }
    void ResetCameraToStart() override { ++cameraResets; }
    bool GetIsCapturing() const override { return capturing; }

    void CaptureScreenshot(int width, int height, std::function<void()> onFrame) override
    {
        captures.push_back({width, height});
        onFrame();
    }
    Raster GetLastRaster() const override { return Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(4, 2, 1)); }

    void SetDroneEnabled(bool enabled) override { drone = enabled; }
    bool GetIsDroneEnabled() const override { return drone; }

    void SetControllerHardware(TQ::VR::ControllerHardware hardware) override { watchHardware.push_back(hardware); }

    void SetErrorMessage(const std::string& message) override { errorMessages.push_back(message); }
    void SendMacAddress() override { ++addressesSent; }
    void SendStatus(Status status) override { statuses.push_back(status); }
    void SetResetKey(const std::string& key) override { resetKeys.push_back(key); }

    std::vector<std::string> GetInputDevices() const override { return {"Headset Microphone", "Desk Microphone"}; }
    std::vector<std::string> GetOutputDevices() const override { return {"Headset Speakers"}; }
    void SetInputDevice(const std::string& name) override { inputs.push_back(name); }
    void SetOutputDevice(const std::string& name) override { outputs.push_back(name); }

    bool GetMuted() const override { return muted; }
    void SetMuted(bool value) override { muted = value; }

    VRSelectorServices All()
    {
        VRSelectorServices services;
        services.keyFrames = this;
        services.capture = this;
        services.droneCamera = this;
        services.wristwatch = this;
        services.concierge = this;
        services.audioDevices = this;
        services.microphone = this;
        return services;
    }

    bool introPlaying = false;
    int cameraResets = 0;
    bool capturing = false;
    std::vector<std::pair<int, int>> captures;
    bool drone = false;
    std::vector<TQ::VR::ControllerHardware> watchHardware;
    std::vector<std::string> errorMessages;
    int addressesSent = 0;
    std::vector<Status> statuses;
    std::vector<std::string> resetKeys;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    bool muted = false;
};
} // namespace ZvTest
