#pragma once

#include "learningmodules/IExercise.h"

// Select the named mesh of the current project.
class MeshSelectionExercise final : public IExercise
{
public:
    MeshSelectionExercise();
    MeshSelectionExercise(IExerciseHost* host, std::string prompt, std::string explanation, int32_t points,
                          std::string meshName);

    void Update(float dt) override;
    void Init(IExerciseHost* host) override;
    bool GetIsFailable() const override { return false; }
    void Stop() override;
    void Complete() override;

    std::string GetMeshName() const { return m_meshName; }
    void SetMeshName(std::string name) { m_meshName = std::move(name); }

private:
    std::string m_meshName;
};
