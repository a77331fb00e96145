#include "learningmodules/ToolSelectionExercise.h"

#include "learningmodules/IExerciseHost.h"
#include "learningmodules/IExerciseToolchain.h"

#include <memory>
#include <utility>

namespace
{
constexpr int kToolPromptMilliseconds = 500;
constexpr float kToolPromptScale = 0.0003f;
} // namespace

ToolSelectionExercise::ToolSelectionExercise() : IExercise(1) {}

ToolSelectionExercise::ToolSelectionExercise(IExerciseHost* host, std::string prompt, std::string explanation,
                                             int32_t points, std::string toolName, std::string secondToolName)
    : IExercise(1, host, std::move(prompt), std::move(explanation), points), m_toolName(std::move(toolName)),
      m_secondToolName(std::move(secondToolName))
{
}

void ToolSelectionExercise::Init(IExerciseHost* host)
{
    // Tool selection is not scored: its possible points stay at one.
    InitCommon(host, false);
}

void ToolSelectionExercise::Update(float /*dt*/)
{
    if (const std::shared_ptr<IExerciseToolchain> toolchain = m_toolchain.lock())
    {
        const std::string& hand0 = toolchain->GetPrimaryToolName();
        const std::string& hand1 = toolchain->GetSecondaryToolName();
        // The named tool in either hand, and the second one (if any) in the other.
        const bool inHand1 = m_toolName == hand1 && (m_secondToolName.empty() || m_secondToolName == hand0);
        const bool inHand0 = m_toolName == hand0 && (m_secondToolName.empty() || m_secondToolName == hand1);
        if (inHand1 || inHand0)
        {
            Complete();
            return;
        }
    }
    if (m_host)
        m_host->ShowMessage(m_prompt, kToolPromptMilliseconds, kToolPromptScale);
}
