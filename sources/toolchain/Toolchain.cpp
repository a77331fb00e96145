#include "toolchain/Toolchain.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolMenuHandler.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "toolchain/components/meshselector/MeshSelectorToolLogic.h"
#include "toolchain/components/radialmenu/HexaRadialMenuComponent.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "tqframework/tqvr/NullVR.h"
#include "vrselector/VRSelector.h"
#include "tqframework/camera/FiniteMatrix.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace
{
const std::string kNoneTool = "None";
const std::string kCutplaneTool = "CutplaneTool";
const std::string kTransformTool = "transformTool";
const std::string kKeyFrameDisplayName = "KeyFrame Tool";
const std::string kEmptyName;

constexpr int kDesktopHardware = 5;
// The highest controller family a peer may announce; anything else counts as "other".
constexpr int kLastKnownHardware = 6;
constexpr int kOtherHardware = 4;
// A local head this close in front of another user's head hides that user's tools.
constexpr float kHeadClearance = 0.4f;
// In mirror mode only the first seats are drawn.
constexpr int kLastMirrorUser = 10;

bool IsTriggerPressed(const TQ::VR::IController& controller)
{
    const std::vector<int32_t>& states = controller.GetButtonStates();
    const size_t trigger = size_t(TQ::VR::IController::Trigger);
    return trigger < states.size() && (states[trigger] & TQ::VR::IController::kPressed) != 0;
}
} // namespace

Toolchain::Toolchain(Core* core) : m_toolFactory(core), m_core(core), m_labelHost(core)
{
    m_controllerLabel.SetHost(&m_labelHost);
    // The labels of an open radial menu name its buttons; the four-direction menu is
    // asked first.
    m_controllerLabel.AddRadialMenuSlot(ComponentTypeIndex<RadialMenuComponent>());
    m_controllerLabel.AddRadialMenuSlot(ComponentTypeIndex<HexaRadialMenuComponent>());
}

void Toolchain::SetServices(const ToolchainServices& services)
{
    m_services = services;
    m_labelHost.SetNeighbours(services.labelTextures, services.exhibitMode);
}

Toolchain::~Toolchain() = default;

void Toolchain::Init()
{
    // Throws std::bad_weak_ptr, before anything is loaded, when no shared pointer owns us.
    const std::shared_ptr<Toolchain> self = shared_from_this();
    m_toolFactory.LoadToolchain(self);
    m_controllerLabel.LoadConstants();

    // The desktop device's controller class stores a pose unchanged and reports no input.
    auto fake = std::make_shared<TQ::VR::NullController>("multiplayerFakeController", -1);
    fake->SetIsRightHand(false);
    m_multiplayerFakeController = fake;
    for (const bool hand : {true, false})
        if (const std::shared_ptr<Tool> tool = m_toolFactory.GetDisplayTool(kTransformTool, hand))
            tool->SetController(m_multiplayerFakeController);
}

void Toolchain::Dispatch(const TQ::VR::IControllerPtr& controller, const Tool::ComponentHandler& handler) const
{
    Tool::DispatchInput(ActiveTool(controller->GetIsRightHand()), handler);
}

void Toolchain::ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                              TQ::VR::IController::Button button)
{
    if (!controller)
        return;
    Dispatch(controller, [&](const std::shared_ptr<ToolComponent>& component) {
        return component->ButtonPressed(controller, other, button);
    });
    if (IsQuickPressButton(button))
        (controller->GetIsRightHand() ? m_secondaryButtonHeld : m_primaryButtonHeld) = true;
}

void Toolchain::ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                               TQ::VR::IController::Button button)
{
    if (!controller)
        return;
    Dispatch(controller, [&](const std::shared_ptr<ToolComponent>& component) {
        return component->ButtonReleased(controller, other, button);
    });
    if (!IsQuickPressButton(button))
        return;
    const bool hand = controller->GetIsRightHand();
    float& heldTime = hand ? m_secondaryHeldTime : m_primaryHeldTime;
    if (!ConfigManager::GetBoolVariable("demoMode") && heldTime <= kQuickPressSeconds &&
        !IsTriggerPressed(*controller))
    {
        CycleToolSlot(hand);
        controller->SetVibration(kQuickPressPulse, 0);
    }
    (hand ? m_secondaryButtonHeld : m_primaryButtonHeld) = false;
    heldTime = 0.0f;
}

void Toolchain::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                              TQ::VR::IController::Button button)
{
    if (!controller)
        return;
    Dispatch(controller, [&](const std::shared_ptr<ToolComponent>& component) {
        return component->ButtonTouched(controller, other, button);
    });
}

void Toolchain::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                TQ::VR::IController::Button button)
{
    if (!controller)
        return;
    Dispatch(controller, [&](const std::shared_ptr<ToolComponent>& component) {
        return component->ButtonUntouched(controller, other, button);
    });
}

bool Toolchain::IsQuickPressButton(TQ::VR::IController::Button button) const
{
    if (button == TQ::VR::IController::Secondary)
        return true;
    // The Oculus runtime and the thumbstick controllers keep the grip for grabbing.
    return button == TQ::VR::IController::Grip && SelectorState() != VRSelector::Oculus &&
           HardwareType() != TQ::VR::Reverb;
}

void Toolchain::ControllersChanged(TQ::VR::TrackedDeviceList& devices, TQ::VR::IControllerPtr first,
                                   TQ::VR::IControllerPtr second)
{
    if (first == m_primaryController && second == m_secondaryController)
        return;
    if (&devices != &m_devices)
        m_devices = devices;
    m_primaryController = first;
    m_secondaryController = second;
    if (m_services.virtualDisplay)
        m_services.virtualDisplay->SetControllers(m_secondaryController, m_primaryController);

    if (!m_primarySlotsFilled && m_primaryController)
        FillSlots(false);
    if (!m_secondarySlotsFilled && m_secondaryController)
        FillSlots(true);

    if (second)
        second->SetIsRightHand(true);
    if (first)
        first->SetIsRightHand(false);

    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        if (m_primarySlots[slot])
            m_primarySlots[slot]->SetController(first);
        if (m_secondarySlots[slot])
            m_secondarySlots[slot]->SetController(second);
    }

    for (const auto& [name, order] : m_toolFactory.ListTools())
    {
        for (const std::shared_ptr<Tool>& tool :
             {m_toolFactory.GetInitialisedSecondaryTool(name), m_toolFactory.GetInitialisedPrimaryTool(name)})
        {
            if (!tool)
                continue;
            if (DefaultToolDevices* handDevices = tool->GetComponent<DefaultToolDevices>())
                handDevices->SetControllers(m_devices, first, second);
            else
                WarnOnce("Tool '" + name + "' has no hand devices component");
        }
    }
}

void Toolchain::FillSlots(bool hand)
{
    int64_t& index = SlotIndexOf(hand);
    index = 2;
    SelectTool(hand, kNoneTool);
    index = 1;
    SelectTool(hand, kCutplaneTool);
    index = 0;
    SelectTool(hand, kTransformTool);
    (hand ? m_secondarySlotsFilled : m_primarySlotsFilled) = true;
}

void Toolchain::SelectTool(bool hand, const std::string& name)
{
    if (m_services.selection)
        m_services.selection->SelectTool(hand, name);
    else
        SetTool(hand, name);
}

std::shared_ptr<Tool> Toolchain::ActiveTool(bool hand) const
{
    return SlotsOf(hand)[size_t(SlotIndexOf(hand))];
}

std::shared_ptr<Tool> Toolchain::GetActiveTool(const TQ::VR::IControllerPtr& controller) const
{
    return controller ? ActiveTool(controller->GetIsRightHand()) : nullptr;
}

std::shared_ptr<Tool> Toolchain::GetSlotTool(bool hand, int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return SlotsOf(hand)[size_t(slot)];
}

const std::string& Toolchain::GetPrimaryToolName() const
{
    const std::shared_ptr<Tool> tool = ActiveTool(false);
    return m_primaryController && tool ? tool->GetName() : kEmptyName;
}

const std::string& Toolchain::GetSecondaryToolName() const
{
    const std::shared_ptr<Tool> tool = ActiveTool(true);
    return m_secondaryController && tool ? tool->GetName() : kEmptyName;
}

std::string Toolchain::GetActiveToolName(bool hand) const
{
    return hand ? GetSecondaryToolName() : GetPrimaryToolName();
}

TQ::EventReceiverBase* Toolchain::GetToolMenuReceiver(bool hand, const std::string& tool)
{
    const std::shared_ptr<Tool> live =
        hand ? m_toolFactory.GetInitialisedSecondaryTool(tool) : m_toolFactory.GetInitialisedPrimaryTool(tool);
    return live ? live->GetMenuHandler() : nullptr;
}

int Toolchain::GetActiveSlot(bool hand) const
{
    return int(SlotIndexOf(hand));
}

std::shared_ptr<Tool> Toolchain::SetPrimaryTool(const std::string& name)
{
    return SetTool(false, name);
}

std::shared_ptr<Tool> Toolchain::SetSecondaryTool(const std::string& name)
{
    return SetTool(true, name);
}

std::shared_ptr<Tool> Toolchain::SetTool(bool hand, const std::string& name)
{
    std::shared_ptr<Tool> tool =
        hand ? m_toolFactory.GetInitialisedSecondaryTool(name) : m_toolFactory.GetInitialisedPrimaryTool(name);
    const TQ::VR::IControllerPtr& controller = ControllerOf(hand);
    if (!controller)
        return tool;
    if (!tool)
    {
        // The slot keeps its tool rather than holding nothing.
        WarnOnce("The tool list has no tool '" + name + "'");
        return tool;
    }
    std::shared_ptr<Tool>& active = SlotsOf(hand)[size_t(SlotIndexOf(hand))];
    if (active == tool)
        return tool;
    if (active && m_services.playback && active->GetDisplayTexts()[1] == kKeyFrameDisplayName)
        m_services.playback->SetPlayIntroSequence(false);

    tool->SetController(controller);
    tool->SetHandFlag(hand);
    active = tool;
    for (size_t index = 0; index < tool->GetComponentSlotCount(); ++index)
        if (ToolComponent* component = tool->GetComponentAt(index))
            component->Picked();

    if (IToolchainSession* session = m_services.session)
    {
        SendToolNames();
        if (!hand)
            session->UpdateHardwareType(uint8_t(HardwareType()));
        if (name == kCutplaneTool)
            session->UpdateCutplaneAngleOffset(ConfigManager::GetFloatVariable("cutplaneAngleOffset"));
    }
    return tool;
}

void Toolchain::SendToolNames() const
{
    if (!m_services.session)
        return;
    const std::shared_ptr<Tool> hand0 = ActiveTool(false);
    const std::shared_ptr<Tool> hand1 = ActiveTool(true);
    m_services.session->UpdateToolNames(hand0 ? hand0->GetName() : kEmptyName, hand1 ? hand1->GetName() : kEmptyName);
}

std::shared_ptr<Tool> Toolchain::SelectToolSlot(bool hand, int index)
{
    if (index < 0 || index >= kSlotCount)
        return ActiveTool(hand);
    int64_t& active = SlotIndexOf(hand);
    const bool changed = active != index;
    active = index;
    std::shared_ptr<Tool> tool = SlotsOf(hand)[size_t(index)];
    if (tool)
        SelectTool(hand, tool->GetName());
    // The tool is already in the slot, so making it current shares nothing: the other
    // users learn of the change here.
    if (changed && ControllerOf(hand))
        SendToolNames();
    return tool;
}

std::shared_ptr<Tool> Toolchain::CycleToolSlot(bool hand)
{
    const Slots& slots = SlotsOf(hand);
    const int current = int(SlotIndexOf(hand));
    for (const int step : {1, 2, 0})
    {
        const int index = (current + step) % kSlotCount;
        const std::shared_ptr<Tool>& tool = slots[size_t(index)];
        if (!tool || tool->GetName() == kNoneTool)
            continue;
        if (index == current)
            break;
        return SelectToolSlot(hand, index);
    }
    return ActiveTool(hand);
}

void Toolchain::SelectDefaultTools()
{
    for (const bool hand : {false, true})
    {
        if (!ControllerOf(hand))
            continue;
        // The first makes sure the second is a change.
        SelectTool(hand, kCutplaneTool);
        SelectTool(hand, kTransformTool);
    }
}

void Toolchain::ResetToolsForVRMode()
{
    for (const auto& [name, order] : m_toolFactory.ListTools())
    {
        const std::shared_ptr<Tool> hand1 = m_toolFactory.GetInitialisedSecondaryTool(name);
        const std::shared_ptr<Tool> hand0 = m_toolFactory.GetInitialisedPrimaryTool(name);
        if (hand1)
            hand1->SetScenePending(true);
        if (hand0)
            hand0->SetScenePending(true);
    }
}

void Toolchain::RefreshRestrictedTools()
{
    m_restrictedTools.clear();
    const bool headset = HeadsetActive();
    for (const auto& [name, order] : m_toolFactory.ListTools())
    {
        const std::shared_ptr<Tool> tool = m_toolFactory.GetInitialisedSecondaryTool(name);
        if (!tool)
            continue;
        tool->SetScenePending(!headset);
        for (size_t index = 0; index < tool->GetComponentSlotCount(); ++index)
        {
            const ToolComponent* component = tool->GetComponentAt(index);
            if (component && component->IsRestricted())
            {
                m_restrictedTools.push_back(tool->GetDisplayTexts()[1]);
                break;
            }
        }
    }
}

int Toolchain::SelectorState() const
{
    const VRSelector* selector = m_core ? m_core->GetVRSelector() : nullptr;
    return selector ? selector->GetCurrentState() : VRSelector::Desktop;
}

int Toolchain::HardwareType() const
{
    const VRSelector* selector = m_core ? m_core->GetVRSelector() : nullptr;
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? int(device->GetControllerHardwareType()) : kDesktopHardware;
}

bool Toolchain::HeadsetActive() const
{
    const VRSelector* selector = m_core ? m_core->GetVRSelector() : nullptr;
    return selector && selector->ShouldUseVirtualDisplay();
}

glm::mat4 Toolchain::HandMatrix(const TQ::VR::IController& controller) const
{
    const TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    if (!world)
        return glm::translate(glm::mat4(1.0f), controller.GetPosition()) * controller.GetOrientation();
    return glm::translate(glm::mat4(1.0f), world->TransformPoint(controller.GetPosition())) *
           world->TransformMatrix(controller.GetOrientation());
}

void Toolchain::Update(float seconds)
{
    glm::mat4 hands[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
    const bool headset = HeadsetActive();
    for (const bool hand : {true, false})
    {
        const TQ::VR::IControllerPtr& controller = ControllerOf(hand);
        if (!controller)
            continue;
        hands[hand ? 1 : 0] = HandMatrix(*controller);
        const std::shared_ptr<Tool> tool = ActiveTool(hand);
        if (tool)
            for (size_t index = 0; index < tool->GetComponentSlotCount(); ++index)
                if (ToolComponent* component = tool->GetComponentAt(index))
                    component->Update(seconds);
        if (headset)
            m_controllerLabel.Update(controller, tool);
    }

    if (m_usageReporter)
    {
        const std::shared_ptr<Tool> hand1 = ActiveTool(true);
        const std::shared_ptr<Tool> hand0 = ActiveTool(false);
        const std::string right = m_secondaryController && hand1 ? hand1->GetName() + "R" : "NoToolR";
        const std::string left = m_primaryController && hand0 ? hand0->GetName() + "L" : "NoToolL";
        m_usageReporter->UpdateLogTime(right + "_" + left, seconds);
    }

    IToolchainSession* session = m_services.session;
    if (session && session->IsActiveState())
    {
        if (session->IsMirrorModeEnabled())
        {
            const glm::vec3 centre = session->GetSeatingCentre();
            for (glm::mat4& hand : hands)
                hand[3] -= glm::vec4(centre, 0.0f);
        }
        session->UpdateHandleTransforms(hands[0], hands[1]);
    }

    m_renderQueue.UpdateTime();

    if (session && session->IsActiveState())
    {
        const int user = session->GetUserId();
        // A list without an entry for this user lacks the names as much as an empty entry.
        auto lacksOwnEntry = [user](const std::vector<std::string>& names) {
            return names.empty() || size_t(user) >= names.size() || names[size_t(user)].empty();
        };
        if (user >= 0 && (lacksOwnEntry(session->GetToolNames(true)) || lacksOwnEntry(session->GetToolNames(false))))
            SendToolNames();
    }

    if (m_secondaryButtonHeld)
        m_secondaryHeldTime += seconds;
    if (m_primaryButtonHeld)
        m_primaryHeldTime += seconds;
}

void Toolchain::UpdateWristHand()
{
    const bool onHand0 = ConfigManager::GetBoolVariable("isPrimaryWristHand");
    const TQ::VR::IControllerPtr& controller = ControllerOf(!onHand0);
    if (!controller || !m_services.wrist)
        return;
    glm::mat4 wrist = HandMatrix(*controller);
    if (onHand0)
    {
        wrist = glm::rotate(wrist, -1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
        wrist = glm::rotate(wrist, 0.34906584f, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    else
    {
        wrist = glm::rotate(wrist, 4.1887903f, glm::vec3(0.0f, 1.0f, 0.0f));
        wrist = glm::rotate(wrist, -1.2217305f, glm::vec3(1.0f, 0.0f, 0.0f));
        wrist = glm::rotate(wrist, -1.0471976f, glm::vec3(0.0f, 0.0f, 1.0f));
    }
    m_services.wrist->PlaceOnWrist(wrist);
}

void Toolchain::DrawToolScenes(const TQ::Camera& camera)
{
    m_renderQueue.Clear();
    // A narration's video capture shows the recorded hands, not the local ones.
    if (m_services.playback && m_services.playback->GetNarrationState() == IToolchainPlayback::kPlaying &&
        m_services.playback->IsKeyFrameCapturing())
        return;
    for (const bool hand : {true, false})
    {
        if (!ControllerOf(hand))
            continue;
        const std::shared_ptr<Tool> tool = ActiveTool(hand);
        if (!tool)
            continue;
        DefaultToolScene* scene = tool->GetScene();
        if (!scene)
            WarnOnce("Tool '" + tool->GetName() + "' has no scene component");
        else if (!scene->IsHidden())
            scene->Draw(m_renderQueue, camera);
    }
}

void Toolchain::NonGUIDraw(const TQ::Camera& camera)
{
    m_renderQueue.Clear();
    IToolchainSession* session = m_services.session;
    if (!session)
        return;
    const int narration = m_services.playback ? m_services.playback->GetNarrationState() : 0;
    const bool replay = narration == IToolchainPlayback::kPlaying || narration == IToolchainPlayback::kPaused;
    const int state = session->GetState();
    if (state != IToolchainSession::kConnected && state != IToolchainSession::kLocalOnly && !replay)
        return;

    const bool mirror = session->IsMirrorModeEnabled();
    const int own = session->GetUserId();
    const uint32_t slots = session->GetClientSlots();
    for (int user = 0; user < kUserSlots; ++user)
    {
        const bool narrationUser = replay && user == 0;
        if (!narrationUser && (user == own || ((slots >> user) & 1u) == 0))
            continue;
        if (user > kLastMirrorUser && mirror)
            break;
        DrawOtherUser(camera, user, narrationUser, mirror);
    }
}

void Toolchain::DrawOtherUser(const TQ::Camera& camera, int user, bool narrationUser, bool mirror)
{
    IToolchainSession& session = *m_services.session;
    const TQ::VRWorldTransform* world = m_core ? m_core->GetVRWorldTransform() : nullptr;
    const TQ::VR::IControllerPtr& fake = m_multiplayerFakeController;
    if (!fake)
        return;
    int hardware = session.GetHardwareType(user);
    if (hardware < 0 || hardware > kLastKnownHardware)
        hardware = kOtherHardware;
    if (hardware == kDesktopHardware)
        return;

    for (const bool hand : {false, true})
    {
        glm::mat4 pose = session.GetHandleTransform(user, hand);
        if (!TQ::IsFiniteMatrix(pose) || pose == glm::mat4(1.0f))
            continue;
        if (mirror)
        {
            pose = session.ComputeSeatTransformForTool(pose, user, session.GetUserId());
            if (!TQ::IsFiniteMatrix(pose))
                continue;
        }

        const glm::vec3 position(pose[3]);
        glm::mat4 rotation = pose;
        rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        fake->SetPosition(world ? world->InverseTransformPoint(position) : position);
        fake->SetTransform(world ? world->InverseTransformMatrix(rotation) : rotation);
        fake->SetIsRightHand(hand);

        // Someone standing right in front of that user's face would see the tools from inside.
        const glm::mat4 head = session.GetHeadTransform(user);
        if (!TQ::IsFiniteMatrix(head))
            continue;
        const glm::vec3 eye = world ? world->GetHeadPosition() : glm::vec3(0.0f);
        const glm::vec3 offset = eye - glm::vec3(head[3]);
        if (glm::dot(offset, glm::vec3(head[2])) > 0.0f && glm::length(offset) < kHeadClearance && !narrationUser &&
            !mirror)
            continue;

        const std::vector<std::string> names = session.GetToolNames(hand);
        if (size_t(user) >= names.size() || names[size_t(user)].empty())
            continue;
        // Names come from peers: one the tool list lacks is not drawn.
        const std::shared_ptr<Tool> tool = m_toolFactory.GetDisplayTool(names[size_t(user)], hand);
        if (!tool)
            continue;
        tool->SetController(fake);
        // The cut-plane tool shows that user's blade, tilted by that user's angle (a
        // peer's value: one that is not finite draws no blade).
        if (CutPlane* cut = tool->GetComponent<CutPlane>())
        {
            const float angle = session.GetCutplaneAngleOffset(user);
            if (std::isfinite(angle))
                cut->DrawBladesOf(fake, angle, hardware);
        }
        DefaultToolScene* scene = tool->GetScene();
        if (scene && !scene->IsHidden())
        {
            tool->SetHandFlag(hand);
            scene->Draw(m_renderQueue, camera);
        }
        // The mesh selector shows that user's selection's label and ray at that hand.
        if (MeshSelectorToolLogic* selector = tool->GetComponent<MeshSelectorToolLogic>())
            for (const int project : {0, 1})
                if (selector->HasSelectedMesh(project))
                {
                    selector->ShowMeshInfoLabel(project, true);
                    selector->DrawPointer(project);
                }
        // The transformation tool shows where that user's hand points.
        if (TransformationTool* transformation = tool->GetComponent<TransformationTool>())
            transformation->DrawOverlay(user);
    }
}

void Toolchain::WarnOnce(const std::string& message) const
{
    if (std::find(m_warnings.begin(), m_warnings.end(), message) != m_warnings.end())
        return;
    m_warnings.push_back(message);
    LogMessage(LogWarning, "%s", message.c_str());
}
