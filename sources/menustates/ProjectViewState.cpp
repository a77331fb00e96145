#include "menustates/ProjectViewState.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
constexpr int kPressed = 1;
constexpr int kReleased = 2;
constexpr int kProjectVoiceState = 2;
} // namespace

void ProjectViewState::Enter()
{
    IProjectViewHost& projects = GetMachine().GetProjectViewHost();
    projects.CreateCurrentProject();
    if (projects.MayResetCamera())
        projects.ResetCameraTransformation();

    IMenuHost& host = GetHost();
    host.AddInputListener(this, 39, kReleased, [&projects]() { projects.LoadPreviousFrame(); });
    host.AddInputListener(this, 40, kReleased, [&projects]() { projects.LoadNextFrame(); });
    const struct
    {
        int code;
        uint32_t* word;
        uint32_t bit;
    } keys[] = {
        {59, &m_rotateX, 1}, {61, &m_rotateX, 2}, {57, &m_rotateY, 1},
        {63, &m_rotateY, 2}, {56, &m_rotateZ, 1}, {62, &m_rotateZ, 2},
    };
    for (const auto& key : keys)
    {
        uint32_t* word = key.word;
        const uint32_t bit = key.bit;
        host.AddInputListener(this, key.code, kPressed, [word, bit]() { *word |= bit; });
        host.AddInputListener(this, key.code, kReleased, [word, bit]() { *word &= ~bit; });
    }
    projects.PushVoiceState(kProjectVoiceState);
}

void ProjectViewState::Exit()
{
    IProjectViewHost& projects = GetMachine().GetProjectViewHost();
    projects.PopVoiceState();
    projects.HideWristMenu();
    projects.CloseProjects();
}

void ProjectViewState::Update(float dt)
{
    if (m_rotateX == 0 && m_rotateY == 0 && m_rotateZ == 0)
        return;
    IProjectViewHost& projects = GetMachine().GetProjectViewHost();
    glm::mat4 transformation = projects.GetProjectTransformation();
    const struct
    {
        uint32_t word;
        glm::vec3 axis;
    } axes[] = {{m_rotateX, {1, 0, 0}}, {m_rotateY, {0, 1, 0}}, {m_rotateZ, {0, 0, 1}}};
    for (const auto& axis : axes)
    {
        if (axis.word & 1u)
            transformation = glm::rotate(transformation, -dt, axis.axis);
        if (axis.word & 2u)
            transformation = glm::rotate(transformation, dt, axis.axis);
    }
    projects.SetProjectTransformation(transformation);
}
