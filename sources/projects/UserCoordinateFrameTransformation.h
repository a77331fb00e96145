#pragma once

#include "projects/ITransformation.h"

// The placement of a volume in the room: translation, rotation and a uniform scale,
// relative to a position and under the room's own parent matrix.
class UserCoordinateFrameTransformation : public ITransformation
{
public:
    TransformationBox GetBoundingBox() const override { return m_box; }
    void SetBoundingBox(const TransformationBox& box) override { m_box = box; }
    void SetTranslation(const glm::vec3& roomPoint) override { m_translation = roomPoint - m_position; }
    void SetRotation(const glm::mat4& rotation) override;
    void SetScale(float scale) override { m_scale = glm::vec3(scale); }
    void SetPosition(const glm::vec3& position) override { m_position = position; }
    void SetParentTransform(const glm::mat4& parent) override { m_parent = parent; }
    void SetDimensions(const glm::vec3& dimensions) override { m_dimensions = dimensions; }
    glm::vec3 GetDimensions() const override { return m_dimensions; }
    glm::vec3 GetTranslation() const override { return m_translation + m_position; }
    glm::mat4 GetRotation() const override { return m_parent * m_rotation; }
    float GetScale() const override { return m_scale.x; }
    glm::vec3 GetPosition() const override { return m_position; }
    glm::mat4 GetParentTransform() const override { return m_parent; }
    void DrawBoundingBox(GeometryRenderer& renderer, const glm::ivec4& colour) override;
    glm::mat4 GetTransform() const override;
    glm::mat4 GetCorrectedTransform() const override;
    void SetTransform(const glm::mat4& matrix) override;
    void SetVolumeTransform(const glm::mat4& matrix) override;
    glm::mat4 GetInverseTransform() const override;
    glm::mat4 GetCorrectedInverseTransform() const override;
    glm::mat4 GetVolumeTransform() const override;
    void Reset() override;
    TransformationRay TransformRay(const TransformationRay& ray) const override;
    glm::vec3 TransformPointToLocal(const glm::vec3& point) const override;
    glm::vec3 TransformPointToWorld(const glm::vec3& point) const override;
    glm::vec3 TransformPoint(const glm::vec3& point) const override;
    float ToLocalDistance(float distance) const override;
    float GetInverseMaxExtent() const override;
    void UpdateRotation(const glm::mat4& rotation) override { m_rotation = m_rotation * rotation; }
    bool SetUsePosition(bool use) override;
    bool GetUsePosition() const { return m_usePosition; }

private:
    // Splits a translation-rotation-uniform-scale matrix; a degenerate scale leaves everything as it is.
    void Split(const glm::mat4& matrix);
    float LongestSide() const;
    glm::mat4 RoomFromWorld() const;

    TransformationBox m_box;
    glm::vec3 m_dimensions{1.0f};
    glm::vec3 m_translation{0.0f};
    glm::mat4 m_rotation{1.0f};
    glm::vec3 m_scale{1.0f};
    glm::vec3 m_position{0.0f};
    glm::mat4 m_parent{1.0f};
    bool m_usePosition = false;
};
