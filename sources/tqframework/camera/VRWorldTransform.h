#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace TQ
{
// Places the tracked room in the world: a turn about the vertical z axis and a
// translation, either set at once or reached by a short animated transition.
class VRWorldTransform
{
public:
    static constexpr int32_t kTransitionMilliseconds = 100;

    VRWorldTransform();

    // Radians about (0, 0, 1); the angle is the one source of the two rotations.
    void SetRotation(float angle);
    float GetRotation() const { return m_angle; }
    void SetPosition(const glm::vec3& position) { m_position = position; }
    const glm::vec3& GetPosition() const { return m_position; }

    // Room point to world: rotation x p + position.
    glm::vec3 TransformPoint(const glm::vec3& roomPoint) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& worldPoint) const;
    // Orientations and directions: the rotation alone.
    glm::mat4 TransformMatrix(const glm::mat4& m) const;
    glm::mat4 InverseTransformMatrix(const glm::mat4& m) const;
    // World matrix of an object oriented by `m` (room space) and placed at `roomPoint`.
    glm::mat4 TransformPose(const glm::mat4& m, const glm::vec3& roomPoint) const;

    // The matrix of the eye being drawn, stored by the renderer.
    void SetSceneMatrix(const glm::mat4& m) { m_sceneMatrix = m; }
    const glm::mat4& GetSceneMatrix() const { return m_sceneMatrix; }
    glm::mat4 GetWorldMatrix() const;

    void SetEyePosition(const glm::vec3& roomPosition) { m_roomEyePosition = roomPosition; }
    const glm::vec3& GetRoomEyePosition() const { return m_roomEyePosition; }
    glm::vec3 GetEyePosition() const;
    void SetHeadPosition(const glm::vec3& roomPosition) { m_roomHeadPosition = roomPosition; }
    glm::vec3 GetHeadPosition() const;

    void StartTransition(const glm::vec3& targetPosition);
    void StartRotationTransition(float targetAngle);
    // Both transitions stop where they are.
    void StopTransitions();
    // Advances the transitions by the frame time in seconds.
    void UpdateTransition(float dt);

    bool IsMoving() const { return m_moving; }
    bool IsTurning() const { return m_turning; }

private:
    glm::mat4 m_rotation;
    glm::mat4 m_inverseRotation;
    float m_angle = 0.0f;
    glm::vec3 m_position;
    glm::mat4 m_sceneMatrix;
    glm::vec3 m_roomEyePosition;
    glm::vec3 m_roomHeadPosition;
    bool m_moving = false;
    glm::vec3 m_targetPosition;
    glm::vec3 m_startPosition;
    bool m_turning = false;
    float m_targetAngle = 0.0f;
    float m_startAngle = 0.0f;
    // Milliseconds since the last transition started; shared by both kinds.
    int32_t m_elapsed = 0;
};
} // namespace TQ
