#pragma once

#include "foundation/swcmanager/SkeletonPlacement.h"
#include "projects/ITransformation.h"

// A project's placement as the skeleton proofreading moves it.
class TransformationPlacement final : public ISkeletonPlacement
{
public:
    explicit TransformationPlacement(ITransformation& transformation) : m_transformation(transformation) {}
    glm::mat4 GetCorrectedTransform() const override { return m_transformation.GetCorrectedTransform(); }
    glm::mat4 GetRotation() const override { return m_transformation.GetRotation(); }
    void SetRotation(const glm::mat4& rotation) override { m_transformation.SetRotation(rotation); }
    glm::vec3 GetTranslation() const override { return m_transformation.GetTranslation(); }
    void SetTranslation(const glm::vec3& point) override { m_transformation.SetTranslation(point); }

private:
    ITransformation& m_transformation;
};
