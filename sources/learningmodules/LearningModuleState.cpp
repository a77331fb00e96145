#include "learningmodules/LearningModuleState.h"

#include "learningmodules/IExerciseHost.h"
#include "learningmodules/IExerciseToolchain.h"
#include "learningmodules/MultipleChoiceExercise.h"

#include <utility>

namespace
{
constexpr const char* kEnterVRMessage =
    "Please enter VR to complete this exercise.\nTo skip the exercise, press the  <b>></b>  button.";
constexpr int kEnterVRMilliseconds = 500;
constexpr float kRunnerMessageScale = 0.0003f;
} // namespace

LearningModuleState::LearningModuleState(IExerciseHost* host) : m_host(host) {}

void LearningModuleState::SetToolchain(std::shared_ptr<IExerciseToolchain> toolchain)
{
    m_toolchain = std::move(toolchain);
}

void LearningModuleState::RunLearningModule(const LearningModule& module)
{
    // A module still running is stopped first, with every exercise Init prepared:
    // its question menu, prompt, listeners and buttons must not outlive it.
    if (!m_running.empty())
    {
        for (size_t i = m_current; i < m_running.size(); ++i)
            m_running[i].exercise->Stop();
        if (m_host)
            m_host->ShowMessage("", 0, kRunnerMessageScale);
    }
    m_currentModule = module;
    m_running.clear();
    m_current = 0;
    // An entry without an exercise (a host may build one) has nothing to run.
    for (const LearningModule::ExerciseInfo& info : m_currentModule.GetExercises())
        if (info.exercise)
            m_running.push_back(info);
    // Every exercise is prepared at once: menu exercises listen and prompt buttons
    // stand in the room from now on.
    for (const LearningModule::ExerciseInfo& info : m_running)
    {
        info.exercise->Reset();
        info.exercise->Init(m_host);
        info.exercise->SetToolchain(m_toolchain);
    }
    // The first one starts before any frame, without the headset check.
    if (!m_running.empty())
    {
        const std::shared_ptr<IExercise> first = m_running.front().exercise;
        first->Start();
    }
}

void LearningModuleState::Update(float dt)
{
    if (m_current >= m_running.size())
        return;
    std::shared_ptr<IExercise> exercise = m_running[m_current].exercise;
    if (exercise->GetIsCompleted())
    {
        ++m_current;
        if (m_current >= m_running.size())
        {
            // Finished: the module stays for its results.
            m_running.clear();
            m_current = 0;
            return;
        }
        exercise = m_running[m_current].exercise;
    }
    // Held here: an exercise's step may start or stop a module of this runner.
    if (exercise->RequiresVR() && !(m_host && m_host->ShouldUseVirtualDisplay()))
    {
        if (m_host)
            m_host->ShowMessage(kEnterVRMessage, kEnterVRMilliseconds, kRunnerMessageScale);
        return;
    }
    if (!exercise->GetIsStarted())
        exercise->Start();
    exercise->Update(dt);
    exercise->ElapseTime(dt);
}

bool LearningModuleState::OnPress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                  TQ::VR::IController::Button button)
{
    if (m_current >= m_running.size())
        return false;
    const std::shared_ptr<IExercise> exercise = m_running[m_current].exercise;
    return exercise->OnPress(std::move(controller), std::move(other), button);
}

bool LearningModuleState::OnUnpress(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                    TQ::VR::IController::Button button)
{
    if (m_current >= m_running.size())
        return false;
    const std::shared_ptr<IExercise> exercise = m_running[m_current].exercise;
    return exercise->OnUnpress(std::move(controller), std::move(other), button);
}

void LearningModuleState::Stop()
{
    // Only the current exercise is stopped; the later ones keep what Init set up.
    if (m_current < m_running.size())
    {
        const std::shared_ptr<IExercise> exercise = m_running[m_current].exercise;
        exercise->Stop();
    }
    m_running.clear();
    m_current = 0;
    if (m_host)
        m_host->ShowMessage("", 0, kRunnerMessageScale);
}

bool LearningModuleState::IsRunning() const
{
    return !m_running.empty() && !m_running.back().exercise->GetIsCompleted();
}

LearningModule LearningModuleState::GetCurrentLearningModule() const
{
    return m_currentModule;
}

MultipleChoiceExercise* LearningModuleState::GetCurrentExerciseAsMultipleChoiceExercise() const
{
    if (m_current >= m_running.size() || m_running[m_current].type != ExerciseTypes::kMultipleChoice)
        return nullptr;
    // The type id comes from the module's author; the object decides.
    return dynamic_cast<MultipleChoiceExercise*>(m_running[m_current].exercise.get());
}
