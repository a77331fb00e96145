#pragma once

#include "learningmodules/LearningModule.h"

#include <cstddef>
#include <memory>
#include <vector>

class IExerciseHost;
class IExerciseToolchain;
class MultipleChoiceExercise;

// Runs one learning module at a time: prepares its exercises, makes them current one
// after the other, updates the current one each frame and counts its time.
class LearningModuleState
{
public:
    explicit LearningModuleState(IExerciseHost* host);

    void SetToolchain(std::shared_ptr<IExerciseToolchain> toolchain);
    void RunLearningModule(const LearningModule& module);
    void Update(float dt);
    // Each answers whether the current exercise consumed the press.
    bool OnPress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                 TQ::VR::IController::Button button);
    bool OnUnpress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                   TQ::VR::IController::Button button);
    void Stop();
    bool IsRunning() const;
    // The module last started, kept after its run for its results.
    LearningModule GetCurrentLearningModule() const;
    MultipleChoiceExercise* GetCurrentExerciseAsMultipleChoiceExercise() const;
    // What its exercises reach the application through.
    IExerciseHost* GetHost() const { return m_host; }

private:
    IExerciseHost* m_host = nullptr;
    LearningModule m_currentModule;
    std::vector<LearningModule::ExerciseInfo> m_running;
    // Index into m_running; past the end once the last exercise has completed.
    size_t m_current = 0;
    std::shared_ptr<IExerciseToolchain> m_toolchain;
};
