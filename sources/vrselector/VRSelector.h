#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "tqframework/tqvr/VRTypes.h"
#include "vrselector/VRSelectorServices.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>

class GUIElement;
class GUILabel;
class HeadsetDeviceFactory;
class IVRSelectorHost;
class MenuStateMachine;

namespace TQ
{
class Texture;
}

// Owns the VR device and decides which one it is: the desktop, the Oculus runtime
// or the OpenVR runtime. Its small desktop panel switches VR on and off, picks the
// runtime, mirrors both eyes, goes full screen, mutes the microphone and takes a
// screenshot; over the desktop view it shows the project's name and citation. It
// also leaves VR on a timer and, on a streaming server, binds OpenVR by itself and
// reports how it goes. Frame thread only.
class VRSelector : public TQ::EventReceiver<TQ::BasicEvents::OnMouseButtonEvent>,
                   public TQ::EventReceiver<TQ::BasicEvents::OnMouseMoveEvent>,
                   public TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
public:
    enum State : int32_t
    {
        Desktop = 0,
        Choose = 1,
        Oculus = 2,
        OpenVR = 3,
    };

    static constexpr glm::ivec4 kWhite{255, 255, 255, 255};
    static constexpr glm::ivec4 kErrorRed{255, 20, 20, 255};

    // The host reaches the open projects and the card and library managers; null
    // leaves the selector without them.
    explicit VRSelector(IVRSelectorHost* host = nullptr);
    ~VRSelector() override;
    VRSelector(const VRSelector&) = delete;
    VRSelector& operator=(const VRSelector&) = delete;

    // The managers this one reaches; those absent are skipped. Set before Init.
    void SetServices(const VRSelectorServices& services) { m_services = services; }
    const VRSelectorServices& GetServices() const { return m_services; }
    // Replaces the maker of the headset devices; null restores the built-in one.
    void SetHeadsetFactory(std::shared_ptr<HeadsetDeviceFactory> factory);

    void Init(TQ::EventManager* events, MenuStateMachine* menus, std::shared_ptr<ISelectorToolchain> toolchain);
    // Replaces the toolchain given with Init; null lets go of it.
    void SetToolchain(std::shared_ptr<ISelectorToolchain> toolchain) { m_toolchain = std::move(toolchain); }
    // The panel is laid out over the framebuffer at the screen's points per pixel
    // (72 / dpi on each axis).
    void Update(const TQ::ScreenBufferSizes& sizes, const glm::vec2& pointsPerPixel, float dt);
    void Draw();

    // A new reference each call, so a switch between two calls frees nothing in use.
    TQ::VR::IVRDevicePtr GetVR() const { return m_device; }
    bool TrySetState(int state);
    bool TrySetState(int state, std::string& error);
    int GetCurrentState() const { return m_state; }
    bool ShouldUseVirtualDisplay() const { return m_state == Oculus || m_state == OpenVR; }
    bool ShouldUseHeadTrackedPointer() const { return m_state == Oculus; }

    void SetFullscreen(bool on);
    bool GetFullscreen() const;
    void SetIsHidden(bool hidden) { m_hidden = hidden; }
    bool GetIsHidden() const { return m_hidden; }

    void SetAutoBindSteamVR(bool on) { m_autoBind = on; }
    bool GetAutoBindSteamVR() const { return m_autoBind; }
    void SetAutoBindSteamVRLocal(bool on);
    bool GetAutoBindSteamVRLocal() const { return m_autoBindLocal; }

    void SetVrOffTimer(float seconds) { m_vrOffTimer = seconds; }

    void EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseButtonEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::OnMouseMoveEvent& event) override;
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override;

    // The prompt line as the panel shows it.
    const std::string& GetMessage() const { return m_message; }
    const glm::ivec4& GetMessageColor() const { return m_messageColor; }
    // The panel document; null before Init or when "VRSelector.xml" is missing.
    GUIElement* GetPanel() const { return m_panel; }
    // Seconds the caption has faded for, and the idle time of a streaming server.
    float GetCaptionFadeTime() const { return m_captionFadeTime; }
    float GetIdleTime() const { return m_idleTime; }

private:
    void SetState(int state);
    void CreateNullDevice();
    bool CreateOculusDevice();
    void ApplyAudioDefaults();
    void RefreshPanel();
    void ShowMessage(const std::string& text, const glm::ivec4& color);
    void SwitchToOculus();
    void TakeScreenshot();
    void UpdateAutoBind(float dt);
    void UpdateMicrophoneButton();
    void ForEachPanelButton(const char* const* names, size_t count, const std::function<void(GUIElement&)>& f);

    IVRSelectorHost* m_host = nullptr;
    MenuStateMachine* m_menus = nullptr;
    TQ::EventManager* m_events = nullptr;
    TQ::VR::IVRDevicePtr m_device;
    GUIElement* m_panel = nullptr;
    GUILabel* m_prompt = nullptr;
    GUIElement* m_vrEnable = nullptr;
    GUIElement* m_vrOculus = nullptr;
    GUIElement* m_vrVive = nullptr;
    GUIElement* m_catalogue = nullptr;
    GUIElement* m_fullscreenHover = nullptr;
    GUIElement* m_micHover = nullptr;
    GUIElement* m_splitHover = nullptr;
    GUIElement* m_splitEye = nullptr;
    GUIElement* m_fullscreen = nullptr;
    GUIElement* m_muteButton = nullptr;
    TQ::ScreenBufferSizes m_sizes;
    int32_t m_state = Desktop;
    std::shared_ptr<TQ::Texture> m_iconOn;
    std::shared_ptr<TQ::Texture> m_iconOff;
    std::shared_ptr<TQ::Texture> m_iconNotSelected;
    std::string m_message;
    int32_t m_messageStyle = -1;
    float m_messageTimer = 0.0f;
    float m_vrOffTimer = 0.0f;
    glm::ivec4 m_messageColor = kWhite;
    float m_captionFadeTime = 0.0f;
    // The project whose caption shows; another one starts the caption afresh.
    std::string m_captionProject;
    std::shared_ptr<ISelectorToolchain> m_toolchain;
    bool m_hidden = false;
    bool m_autoBind = false;
    bool m_autoBindLocal = false;
    float m_autoBindTimer = 0.0f;
    float m_statusTimer = 0.0f;
    float m_idleTime = 0.0f;
    bool m_monitorStopped = false;

    VRSelectorServices m_services;
    std::shared_ptr<HeadsetDeviceFactory> m_factory;
};
