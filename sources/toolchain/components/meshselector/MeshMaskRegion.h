#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <utility>

// What turning a surface into a region mask asks of the region store: the mesh's
// box in the project's coordinates, clamped into the data box; the data box; and
// the map from the overlap mask's voxel indices to the mesh's own coordinates.
struct MeshMaskRegion
{
    using Box = std::pair<glm::vec3, glm::vec3>;

    Box region{glm::vec3(0.0f), glm::vec3(0.0f)};
    Box data{glm::vec3(0.0f), glm::vec3(0.0f)};
    glm::mat4 voxelToMesh{1.0f};

    // meshToProject maps the mesh's box into the project's coordinates; maskSize is
    // the overlap mask's size in voxels. False, and nothing to ask, when a component
    // of the size is not positive or the map cannot be inverted.
    static bool Compute(const Box& meshBox, const glm::mat4& meshToProject, const Box& dataBox,
                        const glm::ivec3& maskSize, MeshMaskRegion& result);
};
