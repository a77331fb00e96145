#pragma once

#include "tutorial/TutorialStep.h"

#include <cstdint>
#include <string>
#include <vector>

class Core;
class ILabelTextureFactory;

// Leads the user through the first actions in the headset: each step of the script
// "Tutorial.xml" shows a text in front of the user and ends after its duration or
// on its end event, which the tools raise. The tools also read the current step's
// variables. Frame thread only.
class Tutorial
{
public:
    Tutorial() = default;
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // Keeps Core, whose renderer and world transform draw the text, and reads the script.
    void Init(Core* core);
    // Replaces the steps with the script's and returns to the first step; the active
    // flag and the step clock stay. A missing script leaves everything as it was.
    void Load();
    // Runs the script from its first step.
    void Start();
    // Advances the step clock by the frame time in seconds, draws the current text
    // and ends a step whose time is up.
    void Update(float dt);
    // Ends the current step when the name is exactly its end event.
    void OnEvent(const std::string& name);

    bool IsActive() const { return m_isActive; }
    // The current step's variable; false while inactive or when the step lacks it.
    bool GetVar(const std::string& name) const;

    // Where the texts are rendered; nothing is drawn without one. Not owned.
    void SetLabelTextureFactory(ILabelTextureFactory* labels) { m_labels = labels; }

    const std::vector<TutorialStep>& GetSteps() const { return m_steps; }
    int32_t GetCurrentStep() const { return m_currentStep; }
    // Milliseconds spent in the current step; it counts also while inactive.
    int32_t GetStepTime() const { return m_stepTime; }

private:
    void Draw(const std::string& text);
    void NextStep();
    void End();

    std::vector<TutorialStep> m_steps;
    int32_t m_currentStep = 0;
    bool m_isActive = false;
    Core* m_core = nullptr;
    int32_t m_stepTime = 0;
    ILabelTextureFactory* m_labels = nullptr;
};
