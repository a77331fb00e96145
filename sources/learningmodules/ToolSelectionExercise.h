#pragma once

#include "learningmodules/IExercise.h"

// Pick up the named tool, and the second one in the other hand when one is named.
class ToolSelectionExercise final : public IExercise
{
public:
    ToolSelectionExercise();
    ToolSelectionExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                          std::string toolName, std::string secondToolName);

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }

    std::string GetToolName() const { return m_toolName; }
    std::string GetSecondToolName() const { return m_secondToolName; }
    void SetToolNames(std::string toolName, std::string secondToolName)
    {
        m_toolName = std::move(toolName);
        m_secondToolName = std::move(secondToolName);
    }

private:
    std::string m_toolName;
    // Empty when any tool in the other hand will do.
    std::string m_secondToolName;
};
