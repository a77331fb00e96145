#pragma once

#include "core/HostToolchain.h"
#include "learningmodules/IExerciseToolchain.h"
#include "toolchain/ControllerLabel.h"
#include "toolchain/CoreControllerLabelHost.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/toolfactory/ToolFactory.h"
#include "tqframework/tqscene/RenderQueue.h"
#include "vrselector/VRSelectorServices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Core;

namespace TQ
{
class Camera;
}

// Gives each of the user's two hand controllers its tools. The device reports its
// controllers in pairs: the first is hand 0 ("primary"), the second hand 1
// ("secondary"). Each hand keeps three quick-select slots; a short press of the
// additional button (or of the grip, where admitted) cycles them. Controller events
// go to the active tool of the controller's hand. The local hands are shared with
// the other users of a session, whose tools are drawn at their hands. Frame thread
// only.
class Toolchain : public ISelectorToolchain,
                  public IHostToolchain,
                  public IExerciseToolchain,
                  public std::enable_shared_from_this<Toolchain>
{
public:
    static constexpr int kSlotCount = 3;
    // The longest press, in seconds, that still counts as a quick press.
    static constexpr float kQuickPressSeconds = 0.25f;
    static constexpr float kQuickPressPulse = 0.2f;
    static constexpr int kUserSlots = 32;

    explicit Toolchain(Core* core);
    ~Toolchain() override;
    Toolchain(const Toolchain&) = delete;
    Toolchain& operator=(const Toolchain&) = delete;

    // Loads the tools; the toolchain must already be owned by a shared pointer
    // (std::bad_weak_ptr otherwise, with nothing loaded).
    void Init();
    void SetServices(const ToolchainServices& services);
    const ToolchainServices& GetServices() const { return m_services; }
    void SetUsageReporter(IToolUsageReporter* reporter) { m_usageReporter = reporter; }

    // The device's events.
    void ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    void ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    void ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    void ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    void ControllersChanged(TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr first,
                            TQ::VR::IControllerPtr second) override;

    // The active tool of the controller's hand; null for a null controller.
    std::shared_ptr<Tool> GetActiveTool(const TQ::VR::IControllerPtr& controller) const;
    const TQ::VR::IControllerPtr& GetPrimaryController() const { return m_primaryController; }
    const TQ::VR::IControllerPtr& GetSecondaryController() const { return m_secondaryController; }
    // Empty when the hand has no controller or its active slot is empty.
    const std::string& GetPrimaryToolName() const override;
    const std::string& GetSecondaryToolName() const override;
    ToolFactory* GetToolFactory() { return &m_toolFactory; }
    // The button labels drawn beside each hand while a headset is in use.
    ControllerLabel& GetControllerLabel() { return m_controllerLabel; }
    // The tool in a hand's slot (0 to 2); null when empty or out of range.
    std::shared_ptr<Tool> GetSlotTool(bool hand, int slot) const;
    // The fake controller posed at other users' hands.
    const TQ::VR::IControllerPtr& GetMultiplayerFakeController() const { return m_multiplayerFakeController; }

    // Puts the named tool into the active slot of hand 0 / hand 1 and shares the
    // hands; returns the tool (null when the list has no such tool).
    std::shared_ptr<Tool> SetPrimaryTool(const std::string& name);
    std::shared_ptr<Tool> SetSecondaryTool(const std::string& name);
    std::shared_ptr<Tool> SelectToolSlot(bool hand, int index);
    // Moves to the next slot that does not hold "None".
    std::shared_ptr<Tool> CycleToolSlot(bool hand);
    void SelectDefaultTools();
    void ResetToolsForVRMode() override;

    // The menus' answers.
    int GetActiveSlot(bool hand) const override;
    void RefreshRestrictedTools() override;
    std::vector<std::string> GetRestrictedTools() const override { return m_restrictedTools; }
    std::string GetActiveToolName(bool hand) const override;
    TQ::EventReceiverBase* GetToolMenuReceiver(bool hand, const std::string& tool) override;
    bool FindMenuTool(bool hand, const std::string& name, bool initialised, MenuTool& tool) const override;
    bool SetMenuTool(bool hand, const std::string& name, MenuTool& tool) override;
    void SelectMenuToolSlot(bool hand, int slot) override { SelectToolSlot(hand, slot); }
    void CycleMenuToolSlot(bool hand) override { CycleToolSlot(hand); }
    std::vector<std::string> ListMenuTools() const override;
    bool GrabObject(bool hand, const std::shared_ptr<InteractiveObject>& object) override;

    void Update(float seconds);
    void UpdateWristHand();
    void DrawToolScenes(const TQ::Camera& camera);
    void NonGUIDraw(const TQ::Camera& camera);

    // The quick-press state of a hand.
    bool IsButtonHeld(bool hand) const { return hand ? m_secondaryButtonHeld : m_primaryButtonHeld; }
    float GetHeldTime(bool hand) const { return hand ? m_secondaryHeldTime : m_primaryHeldTime; }

private:
    using Slots = std::array<std::shared_ptr<Tool>, kSlotCount>;

    Slots& SlotsOf(bool hand) { return hand ? m_secondarySlots : m_primarySlots; }
    const Slots& SlotsOf(bool hand) const { return hand ? m_secondarySlots : m_primarySlots; }
    int64_t& SlotIndexOf(bool hand) { return hand ? m_secondarySlotIndex : m_primarySlotIndex; }
    int64_t SlotIndexOf(bool hand) const { return hand ? m_secondarySlotIndex : m_primarySlotIndex; }
    const TQ::VR::IControllerPtr& ControllerOf(bool hand) const
    {
        return hand ? m_secondaryController : m_primaryController;
    }
    std::shared_ptr<Tool> ActiveTool(bool hand) const;
    // The menus' SelectTool; without one the tool is only made current.
    void SelectTool(bool hand, const std::string& name);
    std::shared_ptr<Tool> SetTool(bool hand, const std::string& name);
    void FillSlots(bool hand);
    void Dispatch(const TQ::VR::IControllerPtr& controller, const Tool::ComponentHandler& handler) const;
    // Button 1 always; the grip unless the device or the selector state uses it otherwise.
    bool IsQuickPressButton(TQ::VR::IController::Button button) const;
    void SendToolNames() const;
    // Local tool lists only: the number of messages is bounded by the list.
    void WarnOnce(const std::string& message) const;
    int SelectorState() const;
    int HardwareType() const;
    bool HeadsetActive() const;
    glm::mat4 HandMatrix(const TQ::VR::IController& controller) const;
    void DrawOtherUser(const TQ::Camera& camera, int user, bool narrationUser, bool mirror);

    Slots m_secondarySlots;
    Slots m_primarySlots;
    int64_t m_secondarySlotIndex = 0;
    int64_t m_primarySlotIndex = 0;
    TQ::VR::IControllerPtr m_primaryController;
    TQ::VR::IControllerPtr m_secondaryController;
    TQ::VR::IControllerPtr m_multiplayerFakeController;
    std::vector<std::string> m_restrictedTools;
    TQ::VR::TrackedDeviceList m_devices;
    RenderQueue m_renderQueue;
    ToolFactory m_toolFactory;
    Core* m_core = nullptr;
    ToolchainServices m_services;
    CoreControllerLabelHost m_labelHost;
    ControllerLabel m_controllerLabel;
    IToolUsageReporter* m_usageReporter = nullptr;
    bool m_secondaryButtonHeld = false;
    bool m_primaryButtonHeld = false;
    float m_secondaryHeldTime = 0.0f;
    float m_primaryHeldTime = 0.0f;
    bool m_secondarySlotsFilled = false;
    bool m_primarySlotsFilled = false;
    // What has been warned about, so each fault of the tool list is reported once.
    mutable std::vector<std::string> m_warnings;
};
