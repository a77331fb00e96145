#pragma once

#include "tqframework/tqvr/IVRDevice.h"

#include <array>
#include <memory>
#include <string>

namespace OpenVR
{
class Runtime;
struct TrackedDevicePose;
} // namespace OpenVR

namespace TQ::VR
{
// The headset of the OpenVR runtime: each eye is drawn into a multisampled target,
// resolved, handed to the compositor and mirrored into the window. It keeps one
// object per tracked device (headset, controllers, base stations), turns the
// runtime's button events into the program's button numbers, tells the controller
// family from the model strings and reports whether the user wears the headset.
class ViveVR : public IVRDevice
{
public:
    static constexpr float kDebounceSeconds = 0.2f;
    static constexpr int kEyeSamples = 4;
    // Longest device property text accepted from the runtime.
    static constexpr uint32_t kMaxPropertyLength = 64 * 1024;

    explicit ViveVR(std::shared_ptr<OpenVR::Runtime> runtime);
    ~ViveVR() override;
    ViveVR(const ViveVR&) = delete;
    ViveVR& operator=(const ViveVR&) = delete;

    bool Init(int width, int height) override;
    bool IsReady() override { return m_system && m_compositor; }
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
    int GetTrackingSpace() override;
    bool IsMultisampled() override { return true; }
    void SetSplitEyeDisplay(bool split) override { m_splitEye = split ? 1 : 0; }
    bool GetSplitEyeDisplay() override { return m_splitEye != 0; }
    void BeforeEyeDraw() override {}
    ControllerHardware GetControllerHardwareType() override;
    std::string GetControllerModelName(bool second) override;
    bool IsHeadsetWorn() override;
    bool GetUserPresent() override { return m_userPresent != 0; }
    bool GetUserPresentPrevious() override { return m_userPresentPrevious != 0; }
    // The model number of any device; empty for an index outside the runtime's table.
    virtual std::string GetDeviceModelName(int deviceIndex);

    // The runtime's description of why Init failed; empty when it did not.
    const std::string& GetInitError() const { return m_initError; }
    float GetEyeSeparation() const { return m_eyeSeparation; }
    // The resolved image of an eye (0 before the targets exist).
    uint32_t GetResolveTexture(int eye) const;

    static bool IsReverbModel(const std::string& model);

private:
    struct EyeTarget
    {
        uint32_t depth = 0;
        uint32_t color = 0;
        uint32_t framebuffer = 0;
        uint32_t resolveColor = 0;
        uint32_t resolveFramebuffer = 0;
    };

    std::string StringProperty(uint32_t device, int32_t property);
    void DeleteTargets();
    void SynchroniseDevices();
    void RefreshRoles(IVREventListener* listener);
    int32_t RoleIndex(int32_t role);
    int MapButton(uint32_t device, uint32_t runtimeButton, uint32_t eventType);
    // Whether a runtime device index lies in the table; the first one outside is logged.
    bool IsInTable(uint32_t device);
    glm::mat4 DevicePose(uint32_t device) const;

    ControllerHardware m_hardware = Vive;
    float m_eyeSeparation = 0.063f;
    uint8_t m_splitEye = 1;
    float m_debounceTimer = 0.0f;
    std::shared_ptr<OpenVR::Runtime> m_runtime;
    bool m_system = false;
    bool m_compositor = false;
    std::array<EyeTarget, 2> m_eyes{};
    int32_t m_targetWidth = 0;
    int32_t m_targetHeight = 0;
    std::unique_ptr<OpenVR::TrackedDevicePose[]> m_poses;
    std::array<ITrackedDevicePtr, 64> m_table{};
    TrackedDeviceList m_devices;
    uint8_t m_rolesChanged = 0;
    uint8_t m_userPresent = 0;
    uint8_t m_userPresentPrevious = 0;
    IControllerPtr m_controllerA;
    IControllerPtr m_controllerB;
    int32_t m_slotA = -1;
    int32_t m_slotB = -1;

    std::string m_initError;
    bool m_reportedBadIndex = false;
};
} // namespace TQ::VR
