#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "projects/ITransformation.h"

// Lets the octree driver read a project's placement.
class TransformationVolumePlacement : public IVolumePlacement
{
public:
    explicit TransformationVolumePlacement(const ITransformation& transformation) : m_transformation(transformation)
    {
    }

    OctreeBox GetBoundingBox() const override
    {
        const TransformationBox box = m_transformation.GetBoundingBox();
        return {box.min, box.max};
    }
    glm::mat4 GetCorrectedTransform() const override { return m_transformation.GetCorrectedTransform(); }
    glm::mat4 GetCorrectedInverseTransform() const override
    {
        return m_transformation.GetCorrectedInverseTransform();
    }
    float GetScale() const override { return m_transformation.GetScale(); }

private:
    const ITransformation& m_transformation;
};
