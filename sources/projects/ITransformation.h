#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class GeometryRenderer;

struct TransformationBox
{
    glm::vec3 min{-1.0f};
    glm::vec3 max{1.0f};
};

struct TransformationRay
{
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};
};

// A project's placement: maps between the volume's local unit frame, the room and the world.
class ITransformation
{
public:
    virtual ~ITransformation() = default;

    virtual TransformationBox GetBoundingBox() const = 0;
    virtual void SetBoundingBox(const TransformationBox& box) = 0;
    virtual void SetTranslation(const glm::vec3& roomPoint) = 0;
    virtual void SetRotation(const glm::mat4& rotation) = 0;
    virtual void SetScale(float scale) = 0;
    virtual void SetPosition(const glm::vec3&) {}
    virtual void SetParentTransform(const glm::mat4&) {}
    virtual void SetDimensions(const glm::vec3& dimensions) = 0;
    virtual glm::vec3 GetDimensions() const = 0;
    virtual glm::vec3 GetTranslation() const = 0;
    virtual glm::mat4 GetRotation() const = 0;
    virtual float GetScale() const = 0;
    virtual glm::vec3 GetPosition() const { return glm::vec3(0.0f); }
    virtual glm::mat4 GetParentTransform() const { return glm::mat4(1.0f); }
    virtual void DrawBoundingBox(GeometryRenderer& renderer, const glm::ivec4& colour) = 0;
    virtual glm::mat4 GetTransform() const = 0;
    virtual glm::mat4 GetCorrectedTransform() const = 0;
    virtual void SetTransform(const glm::mat4& matrix) = 0;
    virtual void EmptyOperation(const glm::mat4&) {}
    virtual void SetVolumeTransform(const glm::mat4& matrix) = 0;
    virtual glm::mat4 GetInverseTransform() const = 0;
    virtual glm::mat4 GetCorrectedInverseTransform() const = 0;
    virtual glm::mat4 GetVolumeTransform() const = 0;
    virtual void Reset() = 0;
    virtual TransformationRay TransformRay(const TransformationRay& ray) const = 0;
    virtual glm::vec3 TransformPointToLocal(const glm::vec3& point) const = 0;
    virtual glm::vec3 TransformPointToWorld(const glm::vec3& point) const = 0;
    virtual glm::vec3 TransformPoint(const glm::vec3& point) const { return point; }
    virtual float ToLocalDistance(float distance) const = 0;
    virtual float GetInverseMaxExtent() const = 0;
    virtual void UpdateRotation(const glm::mat4& rotation) = 0;
    virtual bool SetUsePosition(bool use) = 0;
};
