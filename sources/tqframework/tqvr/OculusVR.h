#pragma once

#include "platform/ovr/OvrRuntime.h"
#include "tqframework/tqvr/IVRDevice.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace TQ::VR
{
class TextureBuffer;

// The headset of the Oculus PC runtime: each eye is drawn into the current image of
// the runtime's swap chain, one field-of-view layer is submitted per frame at the
// display's pace, and the runtime's mirror texture is shown in the window. It keeps
// at most two Touch controllers, one per tracked hand.
class OculusVR : public IVRDevice
{
public:
    // Scale from head space to the world handed to the runtime, in metres.
    static constexpr float kHeadSpaceToWorldScale = 500.0f;

    explicit OculusVR(std::shared_ptr<Ovr::Runtime> runtime);
    ~OculusVR() override;
    OculusVR(const OculusVR&) = delete;
    OculusVR& operator=(const OculusVR&) = delete;

    bool Init(int width, int height) override;
    bool IsReady() override;
    void CreateRenderTargets() override;
    void BeginEye(int eye, EyeView& out) override;
    void EndEye(int eye) override;
    void EndEyeScaled(int eye, int) override { EndEye(eye); }
    uint32_t GetEyeDepthTexture(int eye) override;
    void SetWindowSize(const ScreenBufferSizes&) override {}
    void RefreshSettings() override {}
    int GetEyeCount() override { return 2; }
    glm::vec3 GetHeadPosition() override;
    void Update(float dt) override;
    void SubmitFrame(const ScreenBufferSizes& sizes) override;
    void PollEvents(IVREventListener* listener) override;
    TrackedDeviceList& GetControllers() override { return m_devices; }
    int GetTrackingSpace() override { return 1; }
    bool IsMultisampled() override { return false; }
    void SetSplitEyeDisplay(bool split) override;
    bool GetSplitEyeDisplay() override { return m_splitEye != 0; }
    void BeforeEyeDraw() override {}
    ControllerHardware GetControllerHardwareType() override { return Oculus; }
    std::string GetControllerModelName(bool) override { return {}; }
    bool IsHeadsetWorn() override;
    bool GetUserPresent() override { return false; }
    bool GetUserPresentPrevious() override { return false; }

    const std::string& GetInitError() const { return m_initError; }
    glm::ivec2 GetMirrorSize() const { return {m_mirrorWidth, m_mirrorHeight}; }

private:
    void CreateMirror();
    void DestroyMirror();
    void SynchroniseControllers(const Ovr::TrackingState& tracking);
    void UpdateHand(const IControllerPtr& controller, const Ovr::Posef& pose, Ovr::ControllerType touch,
                    std::vector<int32_t>& previous, std::vector<int32_t>& current, float dt);
    void DeliverButtons(IVREventListener* listener, const IControllerPtr& controller, const IControllerPtr& other,
                        const std::vector<int32_t>& current, const std::vector<int32_t>& previous);
    TextureBuffer* Buffer(int eye) const;

    std::unique_ptr<TextureBuffer> m_eyeBuffers[2];
    Ovr::MirrorTexture m_mirrorTexture = nullptr;
    uint32_t m_mirrorFramebuffer = 0;
    Ovr::EyeRenderDesc m_eyeRenderDesc[2]{};
    Ovr::Posef m_hmdToEyePose[2]{};
    Ovr::Posef m_eyeRenderPose[2]{};
    Ovr::Session m_session = nullptr;
    Ovr::HeadsetDesc m_headsetDesc{};
    int32_t m_mirrorWidth = 0;
    int32_t m_mirrorHeight = 0;
    double m_sensorSampleTime = 0.0;
    uint8_t m_splitEye = 0;
    TrackedDeviceList m_devices;
    uint8_t m_controllersChanged = 0;
    IControllerPtr m_leftController;
    IControllerPtr m_rightController;
    double m_lastSubmitTime;
    std::vector<int32_t> m_leftStates;
    std::vector<int32_t> m_leftPreviousStates;
    std::vector<int32_t> m_rightStates;
    std::vector<int32_t> m_rightPreviousStates;

    std::shared_ptr<Ovr::Runtime> m_runtime;
    bool m_initialised = false;
    std::string m_initError;
    std::array<bool, 2> m_reportedEmptyBuffer{};
    bool m_reportedNoMirror = false;
};
} // namespace TQ::VR
