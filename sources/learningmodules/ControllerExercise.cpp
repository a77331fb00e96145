#include "learningmodules/ControllerExercise.h"

#include "learningmodules/IExerciseHost.h"

#include <utility>

namespace
{
constexpr const char* kWindowsMRModels[] = {"WindowsMR: 0x045E/0x066A/0/1", "WindowsMR: 0x045E/0x066A/0/2"};
constexpr int kChordPromptMilliseconds = 500;

// Oculus and Windows Mixed Reality controllers carry A/X and B/Y buttons where the
// others have a grip; an unknown id has no name.
std::string ButtonName(TQ::VR::IController::Button button, bool oculus, bool windowsMR)
{
    switch (button)
    {
    case TQ::VR::IController::Menu:
        return "Menu";
    case TQ::VR::IController::Pad:
        return "Touchpad";
    case TQ::VR::IController::Trigger:
        return "Trigger";
    case TQ::VR::IController::Grip:
        return oculus ? "A/X" : windowsMR ? "B/Y" : "Grip";
    case TQ::VR::IController::Secondary:
        return oculus ? "A/X" : windowsMR ? "B/Y" : "";
    default:
        return "";
    }
}
} // namespace

bool IsWindowsMRController(const std::string& modelName)
{
    for (const char* model : kWindowsMRModels)
        if (modelName == model)
            return true;
    return false;
}

ControllerExercise::ControllerExercise() : IExercise(1) {}

ControllerExercise::ControllerExercise(IExerciseHost* host, std::string prompt, std::string explanation,
                                       int32_t points, std::vector<ButtonAction> buttonActions)
    : IExercise(1, host, std::move(prompt), std::move(explanation), points), m_buttonActions(std::move(buttonActions))
{
}

void ControllerExercise::Init(IExerciseHost* host)
{
    // The prompt names the buttons as the headset in use labels them, so it is built
    // before the explanation falls back to it.
    const bool oculus = host && host->GetHeadsetState() == IExerciseHost::kHeadsetOculus;
    const bool windowsMR =
        host && (IsWindowsMRController(host->GetControllerModelName(true)) ||
                 IsWindowsMRController(host->GetControllerModelName(false)));
    std::string chord;
    for (const ButtonAction& action : m_buttonActions)
    {
        if (!chord.empty())
            chord += " + ";
        chord += ButtonName(action.button, oculus, windowsMR);
    }
    m_prompt = "Press " + chord;
    InitCommon(host);
}

void ControllerExercise::Update(float /*dt*/)
{
    if (m_host)
        m_host->ShowMessage(m_prompt, kChordPromptMilliseconds);
}

bool ControllerExercise::OnPress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                 TQ::VR::IController::Button /*button*/)
{
    CheckController(controller);
    if (other)
        CheckController(other);
    // The press goes on to the tools as well.
    return false;
}

void ControllerExercise::CheckController(const TQ::VR::IControllerPtr& controller)
{
    if (!controller)
        return;
    const bool oculus = m_host && m_host->GetHeadsetState() == IExerciseHost::kHeadsetOculus;
    const bool windowsMR = m_host && IsWindowsMRController(m_host->GetControllerModelName(controller->GetIsRightHand()));
    const std::vector<int32_t>& states = controller->GetButtonStates();
    // A chord: every listed button held at once on this controller.
    for (const ButtonAction& action : m_buttonActions)
    {
        TQ::VR::IController::Button button = action.button;
        if (button == TQ::VR::IController::Grip && (oculus || windowsMR))
            button = TQ::VR::IController::Secondary;
        // An id that no controller has (from a damaged file) is never held.
        const auto index = static_cast<size_t>(button);
        if (button < TQ::VR::IController::Menu || button > TQ::VR::IController::Trigger || index >= states.size())
            return;
        if ((states[index] & TQ::VR::IController::kPressed) == 0)
            return;
    }
    m_results.earnedPoints = m_points;
    Complete();
}
