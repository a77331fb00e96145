#pragma once

#include "learningmodules/IExercise.h"

// Read a text panel and press "Continue".
class PromptExercise final : public IExercise
{
public:
    PromptExercise();
    PromptExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points);

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }
    void Stop() override;
    void Complete() override;
};
