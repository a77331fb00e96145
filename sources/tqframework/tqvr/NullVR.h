#pragma once

#include "tqframework/tqvr/FakeController.h"
#include "tqframework/tqvr/IVRDevice.h"

#include <memory>

class FBO;

namespace TQ::VR
{
// The desktop device's controllers: poses set by code, idle inputs.
using NullController = FakeController;

// The desktop device: one view rendered into an off-screen target and blitted to the window.
class NullVR : public IVRDevice
{
public:
    // Half-angle tangent of the vertical field of view (about 79.96 degrees in all).
    static constexpr float kTanVertical = 0.83849674f;

    NullVR();
    ~NullVR() override;

    bool Init(int width, int height) override;
    bool IsReady() override { return true; }
    void CreateRenderTargets() override;
    void BeginEye(int eye, EyeView& out) override;
    void EndEye(int eye) override;
    void EndEyeScaled(int eye, int factor) override;
    uint32_t GetEyeDepthTexture(int eye) override;
    void SetWindowSize(const ScreenBufferSizes& sizes) override;
    void RefreshSettings() override;
    int GetEyeCount() override { return 1; }
    glm::vec3 GetHeadPosition() override { return glm::vec3(0.0f); }
    void Update(float) override {}
    void SubmitFrame(const ScreenBufferSizes&) override {}
    void PollEvents(IVREventListener* listener) override;
    TrackedDeviceList& GetControllers() override { return m_devices; }
    int GetTrackingSpace() override { return 1; }
    bool IsMultisampled() override { return m_multisampled != 0; }
    void SetSplitEyeDisplay(bool) override {}
    bool GetSplitEyeDisplay() override { return false; }
    void BeforeEyeDraw() override;
    ControllerHardware GetControllerHardwareType() override { return None; }
    std::string GetControllerModelName(bool) override { return {}; }
    bool IsHeadsetWorn() override { return false; }
    bool GetUserPresent() override { return false; }
    bool GetUserPresentPrevious() override { return false; }

    // The off-screen target the scene is drawn into.
    FBO& GetFramebuffer() { return *m_fbo; }
    const ScreenBufferSizes& GetSizes() const { return m_sizes; }

private:
    void Blit(int width, int height);

    std::unique_ptr<FBO> m_fbo;
    TrackedDeviceList m_devices;
    ScreenBufferSizes m_sizes;
    uint8_t m_controllersCreated = 0;
    uint8_t m_multisampled = 0;
    bool m_targetsCreated = false;
};
} // namespace TQ::VR
