#pragma once

#include "learningmodules/IExercise.h"

#include <vector>

// True for the model names of Windows Mixed Reality controllers.
bool IsWindowsMRController(const std::string& modelName);

// Hold a chord of controller buttons on one controller.
class ControllerExercise final : public IExercise
{
public:
    struct ButtonAction
    {
        int32_t version = 1;
        TQ::VR::IController::Button button = TQ::VR::IController::Menu;
        // False when the entry was declared "untouch"; stored, not checked.
        bool pressed = true;
    };

    ControllerExercise();
    ControllerExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                       std::vector<ButtonAction> buttonActions);

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool OnPress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                 TQ::VR::IController::Button button) override;
    bool GetIsFailable() const override { return false; }

    void CheckController(const TQ::VR::IControllerPtr& controller);

    const std::vector<ButtonAction>& GetButtonActions() const { return m_buttonActions; }
    void SetButtonActions(std::vector<ButtonAction> actions) { m_buttonActions = std::move(actions); }

private:
    std::vector<ButtonAction> m_buttonActions;
};
