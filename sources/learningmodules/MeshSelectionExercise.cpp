#include "learningmodules/MeshSelectionExercise.h"

#include "learningmodules/IExerciseHost.h"

#include <utility>

namespace
{
constexpr int kMeshPromptMilliseconds = 3000;
constexpr float kMeshPromptScale = 0.0003f;
} // namespace

MeshSelectionExercise::MeshSelectionExercise() : IExercise(1) {}

MeshSelectionExercise::MeshSelectionExercise(IExerciseHost* host, std::string prompt, std::string explanation,
                                             int32_t points, std::string meshName)
    : IExercise(1, host, std::move(prompt), std::move(explanation), points), m_meshName(std::move(meshName))
{
}

void MeshSelectionExercise::Init(IExerciseHost* host)
{
    InitCommon(host);
}

void MeshSelectionExercise::Update(float /*dt*/)
{
    if (!m_host)
        return;
    m_host->ShowMessage("Select the mesh \"" + m_meshName + "\"", kMeshPromptMilliseconds, kMeshPromptScale);
    // Without a project or a selection the exercise keeps waiting.
    std::string selected;
    if (m_host->GetSelectedMeshName(selected) && selected == m_meshName)
        Complete();
}

void MeshSelectionExercise::Complete()
{
    if (m_host)
        m_host->ShowMessage("", 1);
    m_results.earnedPoints = m_points;
    m_completed = true;
}

void MeshSelectionExercise::Stop()
{
    if (m_host)
        m_host->ShowMessage("", 1);
}
