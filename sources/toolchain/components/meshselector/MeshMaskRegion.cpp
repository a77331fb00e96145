#include "toolchain/components/meshselector/MeshMaskRegion.h"

#include "tqframework/camera/FiniteMatrix.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <limits>

bool MeshMaskRegion::Compute(const Box& meshBox, const glm::mat4& meshToProject, const Box& dataBox,
                             const glm::ivec3& maskSize, MeshMaskRegion& result)
{
    // The voxel step divides by the size.
    if (maskSize.x <= 0 || maskSize.y <= 0 || maskSize.z <= 0)
        return false;
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 p((corner & 1) ? meshBox.second.x : meshBox.first.x,
                          (corner & 2) ? meshBox.second.y : meshBox.first.y,
                          (corner & 4) ? meshBox.second.z : meshBox.first.z);
        const glm::vec3 q(meshToProject * glm::vec4(p, 1.0f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    lo = glm::min(glm::max(lo, dataBox.first), dataBox.second);
    hi = glm::min(glm::max(hi, dataBox.first), dataBox.second);
    const glm::vec3 step = (hi - lo) / glm::vec3(maskSize);
    const glm::mat4 voxelToProject = glm::scale(glm::translate(glm::mat4(1.0f), lo), step);
    const glm::mat4 voxelToMesh = glm::inverse(meshToProject) * voxelToProject;
    if (!TQ::IsFiniteMatrix(voxelToMesh))
        return false;
    result.region = {lo, hi};
    result.data = dataBox;
    result.voxelToMesh = voxelToMesh;
    return true;
}
