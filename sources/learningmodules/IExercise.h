#pragma once

#include "hostcallback/HostCallback.h"

#include "tqframework/tqvr/IController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IExerciseHost;
class IExerciseToolchain;

// One step of a lesson: an instruction, something the trainee must do, and a result.
// Exercises are always owned by shared pointers of their concrete type, so the
// destructor is not virtual; it is protected so that nothing deletes through here.
// The virtual operations keep the order in which the host's wrappers call them.
class IExercise
{
public:
    struct Results
    {
        std::string explanation = "N/A";
        float elapsedTimeSeconds = 0.0f;
        int32_t earnedPoints = 0;
        int32_t possiblePoints = 1;
        std::string selectedAnswer = "N/A";
        std::string correctAnswer = "N/A";
    };

    virtual void Update(float /*dt*/) {}
    // Prepares the exercise when its module starts.
    virtual void Init(IExerciseHost* host) = 0;
    // Each answers whether the press was consumed.
    virtual bool OnPress(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                         TQ::VR::IController::Button /*button*/)
    {
        return false;
    }
    virtual bool OnUnpress(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                           TQ::VR::IController::Button /*button*/)
    {
        return false;
    }
    virtual bool GetIsFailable() const = 0;
    virtual void Start() { m_started = true; }
    virtual void Stop() {}
    virtual void Complete() { m_completed = true; }
    virtual bool GetIsStarted() const { return m_started; }
    virtual bool GetIsCompleted() const { return m_completed; }
    virtual std::string GetPrompt() const { return m_prompt; }
    virtual std::string GetExplanation() const { return m_explanation; }
    virtual Results GetResults() const { return m_results; }
    virtual bool RequiresVR() const { return true; }
    // Both callbacks are kept for the host; completing an exercise calls neither.
    virtual void SetCallback(std::function<void()> callback) { m_callback = std::move(callback); }
    virtual void SetHostCallback(IHostCallback* callback) { m_hostCallback = callback; }

    void ElapseTime(float seconds) { m_results.elapsedTimeSeconds += seconds; }
    // Clears started and completed; the results stay.
    void Reset()
    {
        m_started = false;
        m_completed = false;
    }
    // Kept weakly: the application's toolchain goes before Core, while a host may keep
    // its exercises longer.
    void SetToolchain(const std::shared_ptr<IExerciseToolchain>& toolchain) { m_toolchain = toolchain; }

    // The stored fields, as the presentation file keeps them.
    int32_t GetVersion() const { return m_version; }
    void SetVersion(int32_t version) { m_version = version; }
    int32_t GetPoints() const { return m_points; }
    void SetPoints(int32_t points) { m_points = points; }
    void SetPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    void SetExplanation(std::string explanation) { m_explanation = std::move(explanation); }

protected:
    IExercise(int32_t version) : m_version(version) {}
    IExercise(int32_t version, IExerciseHost* host, std::string prompt, std::string explanation, int32_t points)
        : m_host(host), m_prompt(std::move(prompt)), m_explanation(std::move(explanation)), m_points(points),
          m_version(version)
    {
    }
    // What every type does first in Init: keeps the host, reports the explanation (or
    // the prompt when there is none) and, unless told otherwise, the points.
    void InitCommon(IExerciseHost* host, bool reportPoints = true);

    IExercise(const IExercise&) = default;
    IExercise& operator=(const IExercise&) = default;
    ~IExercise() = default;

    IExerciseHost* m_host = nullptr;
    std::weak_ptr<IExerciseToolchain> m_toolchain;
    std::function<void()> m_callback;
    std::string m_prompt;
    std::string m_explanation;
    bool m_started = false;
    bool m_completed = false;
    int32_t m_points = 0;
    Results m_results;
    HostCallbackRef m_hostCallback;
    int32_t m_version = 1;
};
