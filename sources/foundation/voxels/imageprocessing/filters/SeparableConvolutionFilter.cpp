#include "foundation/voxels/imageprocessing/filters/SeparableConvolutionFilter.h"

#include "foundation/voxels/imageprocessing/filters/ComputePass.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>

namespace
{
constexpr const char* s_program = "SeparableConv.cs";
constexpr GLuint s_resultUnit = 1;
} // namespace

SeparableConvolutionFilter::SeparableConvolutionFilter(const glm::vec3& voxelSize, float threshold)
    : IFilter(voxelSize, threshold)
{
}

void SeparableConvolutionFilter::SetRegion(const glm::ivec3& minimum, const glm::ivec3& size, const glm::vec3& spacing)
{
    m_regionMin = minimum;
    m_regionSize = size;
    m_spacing = spacing;
}

void SeparableConvolutionFilter::ReleaseInputs()
{
    m_input = nullptr;
    m_output.reset();
}

glm::ivec3 SeparableConvolutionFilter::KernelSize(const glm::vec3& extent, const glm::vec3& spacing)
{
    glm::ivec3 k(1);
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(spacing[axis] > 0.0f))
            continue;
        const int m = static_cast<int>(glm::max(extent[axis], spacing[axis]) / spacing[axis]);
        k[axis] = 2 * (m / 2) + 1;
    }
    return k;
}

std::shared_ptr<Raster> SeparableConvolutionFilter::Process()
{
    const glm::ivec3 size = m_regionSize;
    if (m_input == nullptr || m_output == nullptr || size.x <= 0 || size.y <= 0 || size.z <= 0)
    {
        LogMessage(LogError, "The smoothing pass has no input, no output or an empty region; it is skipped.");
        return nullptr;
    }
    const glm::ivec3 inputSize = m_input->GetSize();

    auto result = std::make_shared<Raster>(Raster::ConstructEmpty(Raster::R8, size));
    m_output->Upload(Raster::ConstructEmpty(*result));
    const glm::ivec3 kernel = KernelSize(m_kernelExtent, m_spacing);
    const glm::ivec3 groups = ComputePass::GroupCount(size);

    using namespace ComputePass;
    // Pass 0: the block's channel, thresholded, along x.
    TQ::Shader* program = UseProgram(s_program);
    BindImage(s_resultUnit, *m_output, GL_WRITE_ONLY, GL_R8);
    m_input->Bind(kVoxelUnit);
    SetIvec3(program, "u_kernelSize", kernel);
    SetIvec3(program, "u_resultSize", size);
    SetIvec3(program, "u_inputSize", inputSize);
    SetIvec3(program, "u_min", m_regionMin);
    SetInt(program, "u_channel", m_channel);
    SetInt(program, "u_pass", 0);
    SetFloat(program, "u_threshold", m_threshold);
    SetInt(program, "u_voxels", kVoxelUnit);
    Dispatch(groups);
    m_input->Unbind();

    // Pass 1: the result of pass 0 along y, into a temporary grid.
    std::shared_ptr<VoxelGrid> temporary = NewGrid(Raster::R8, size);
    BindImage(s_resultUnit, *temporary, GL_WRITE_ONLY, GL_R8);
    m_output->Bind(kVoxelUnit);
    SetIvec3(program, "u_inputSize", size);
    SetIvec3(program, "u_min", glm::ivec3(0));
    SetInt(program, "u_channel", 0);
    SetInt(program, "u_pass", 1);
    SetFloat(program, "u_threshold", 0.0f);
    Dispatch(groups);
    m_output->Unbind();

    // Pass 2: along z, back into the output.
    BindImage(s_resultUnit, *m_output, GL_WRITE_ONLY, GL_R8);
    temporary->Bind(kVoxelUnit);
    SetInt(program, "u_pass", 2);
    Dispatch(groups);
    temporary->Unbind();

    ReadBack(*m_output, GL_RED, GL_UNSIGNED_BYTE, *result);
    return result;
}
