#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace TQ
{
// The viewer's placement and an off-axis perspective frustum, with the matrices
// every renderer reads. Setters only store; SetFrustum and UpdateMatrices
// rebuild the matrices.
class Camera
{
public:
    Camera();

    // Vertical field of view in degrees; a symmetric frustum of that aspect.
    void SetPerspective(float fovDegrees, float aspect);
    // Extents at unit distance, each measured outwards from the viewing axis.
    void SetFrustumBounds(float left, float right, float top, float bottom);
    void SetNearFar(float nearPlane, float farPlane);
    // Rebuilds the projection from the stored extents, then the other matrices.
    void SetFrustum();

    // With the target locked the camera keeps aiming at the target.
    void SetPosition(const glm::vec3& position);
    void LookAt(const glm::vec3& target);
    void SetDirection(const glm::vec3& direction);
    // Stored as given; it must not be zero or parallel to the direction.
    void SetUp(const glm::vec3& up);
    void SetTargetLocked(bool locked);
    void UpdateMatrices();
    // Takes a view and a projection as they are, for a view that is not an eye
    // placed in the room (an off-screen slice): the placement becomes the view's
    // inverse, the position its origin, and its axes the direction and up.
    void SetMatrices(const glm::mat4& view, const glm::mat4& projection);

    const glm::vec3& GetPosition() const { return m_position; }
    glm::vec3 GetDirection() const { return -m_back; }
    const glm::vec3& GetUp() const { return m_up; }
    const glm::vec3& GetTarget() const { return m_target; }
    float GetAspect() const { return m_aspect; }
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetTop() const { return m_top; }
    float GetBottom() const { return m_bottom; }
    float GetNear() const { return m_near; }
    float GetFar() const { return m_far; }
    const glm::mat4& GetProjection() const { return m_projection; }
    const glm::mat4& GetView() const { return m_view; }
    const glm::mat4& GetViewTranslation() const { return m_viewTranslation; }
    const glm::mat4& GetViewRotation() const { return m_viewRotation; }
    // Camera to world.
    const glm::mat4& GetTransform() const { return m_transform; }
    float GetPixelsPerRadian() const { return m_pixelsPerRadian; }
    void SetPixelsPerRadian(float pixelsPerRadian) { m_pixelsPerRadian = pixelsPerRadian; }

private:
    float m_aspect = 1.0f;
    float m_left = 1.0f;
    float m_right = 1.0f;
    float m_top = 1.0f;
    float m_bottom = 1.0f;
    float m_near = 0.07f;
    float m_far = 100.0f;
    glm::vec3 m_up;
    glm::vec3 m_back;
    glm::vec3 m_position;
    glm::vec3 m_target;
    glm::mat4 m_projection;
    glm::mat4 m_transform;
    glm::mat4 m_view;
    glm::mat4 m_viewTranslation;
    glm::mat4 m_viewRotation;
    bool m_targetLocked = false;
    float m_pixelsPerRadian = 0.0f;
};
} // namespace TQ
