#include "narration/player/NarrationPlayer.h"

#include "narration/player/NarrationHost.h"
#include "narration/player/SharedItems.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

void NarrationPlayer::PlaceViewer()
{
    if (!m_worldState)
        return;
    const glm::vec3 recorded =
        NarrationItems::ReadVec3(*m_worldState, offsetof(StateSync::GlobalState, narrationViewerPosition));
    if (recorded == m_lastViewerPosition)
        return;
    glm::vec3 look =
        NarrationItems::ReadVec3(*m_worldState, offsetof(StateSync::GlobalState, narrationViewerLookDirection));
    const bool client = IsSessionClient();
    if (look == glm::vec3(0.0f) && client)
        look = m_host.GetCameraDirection();
    const glm::mat4 head = NarrationItems::ReadMatrix(*m_worldState, offsetof(StateSync::GlobalState, headTransforms));
    const glm::vec3 headPosition(head[3]);
    glm::vec3 position = recorded;
    if (m_isRestoringState)
    {
        position = headPosition;
        look = -glm::vec3(head[2]);
    }
    if (!client)
    {
        if (m_host.ShouldUseVirtualDisplay())
        {
            const glm::vec2 l = glm::normalize(glm::vec2(look.x, look.y));
            const glm::vec4 forward = m_host.GetSceneMatrix() * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f);
            const glm::vec2 g = glm::normalize(glm::vec2(forward.x, forward.y));
            float angle = std::asin(std::clamp(g.x * l.y - l.x * g.y, -1.0f, 1.0f));
            if (l.x * g.x + l.y * g.y < 0.0f)
                angle = static_cast<float>(M_PI) - angle;
            m_host.SetWorldRotation(angle);
            m_host.SetWorldPosition(position - m_host.GetHeadPosition() + m_host.GetWorldPosition());
            m_host.SetCameraPosition(m_host.GetEyePosition());
            const glm::mat4 world = m_host.GetWorldMatrix();
            m_host.SetCameraUp(glm::vec3(world * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f)));
            m_host.SetCameraDirection(glm::vec3(world * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f)));
        }
        else
        {
            m_host.SetWorldRotation(0.0f);
            m_host.SetCameraDirection(look);
            m_host.SetWorldPosition(position);
            m_host.SetCameraPosition(m_host.GetEyePosition());
        }
        m_host.UpdateCameraMatrices();
    }
    m_host.ResetVirtualDisplayPosition();
    m_hasAppliedViewerPosition = true;
    m_lastViewerPosition = recorded;
    m_isThirdPerson = glm::distance(headPosition, recorded) > 0.05f;
    if (m_isRestoringState)
    {
        if (m_isThirdPerson)
            m_host.SetDronePosition(recorded);
        m_host.SetDroneEnabled(m_isThirdPerson);
        const auto first = NarrationItems::ReadDynamic<std::vector<std::string>>(*m_worldState,
                                                                                  NarrationItems::kFirstToolSlot);
        const auto second = NarrationItems::ReadDynamic<std::vector<std::string>>(*m_worldState,
                                                                                   NarrationItems::kSecondToolSlot);
        if (!second.empty() && !second[0].empty())
            m_host.SelectTool(1, second[0]);
        if (!first.empty() && !first[0].empty())
            m_host.SelectTool(0, first[0]);
        StopPlaying();
    }
    Update(0.0);
}

void NarrationPlayer::Spin(float dt)
{
    if (!m_worldState ||
        NarrationItems::Read<uint8_t>(*m_worldState, offsetof(StateSync::GlobalState, spinOn)) == 0)
        return;
    const size_t offset = offsetof(StateSync::GlobalState, projectTransformation);
    glm::mat4 matrix = NarrationItems::ReadMatrix(*m_worldState, offset);
    const glm::vec3 translation(matrix[3]);
    matrix[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    matrix = glm::translate(glm::mat4(1.0f), translation) *
             glm::rotate(glm::mat4(1.0f), -0.5f * dt, glm::vec3(0.0f, 0.0f, 1.0f)) * matrix;
    NarrationItems::WriteMatrix(*m_worldState, offset, matrix);
}
