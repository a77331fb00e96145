#include "foundation/voxels/imageprocessing/filters/DistanceFieldFilter.h"

#include "foundation/voxels/imageprocessing/filters/ComputePass.h"
#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>

#include <utility>

namespace
{
constexpr const char* s_processProgram = "ProcessDF.cs";
constexpr const char* s_floodProgram = "DistanceField.cs";
constexpr GLuint s_fieldUnit = 1;
constexpr GLuint s_stateUnit = 2;

glm::ivec3 HalveUp(const glm::ivec3& s)
{
    return (s + 1) / 2;
}
} // namespace

DistanceFieldFilter::DistanceFieldFilter(const glm::vec3& voxelSize, float threshold) : IFilter(voxelSize, threshold) {}

void DistanceFieldFilter::ReleaseInputs()
{
    m_grid.reset();
    m_raster.reset();
}

int DistanceFieldFilter::FloodPassCount(const glm::ivec3& size)
{
    int passes = 0;
    for (glm::ivec3 s = size; s.x + s.y + s.z > 3; ++passes)
        s = HalveUp(s);
    return passes;
}

std::shared_ptr<Raster> DistanceFieldFilter::Process()
{
    if (m_grid == nullptr || m_raster == nullptr || !m_raster->Valid())
    {
        LogMessage(LogError, "The distance field has no input block; it is skipped.");
        return nullptr;
    }
    const glm::ivec3 n = m_raster->GetSize();
    if (m_grid->GetSize() != n)
    {
        LogMessage(LogError, "The distance field's grid and raster differ in size; it is skipped.");
        return nullptr;
    }
    using namespace ComputePass;
    const glm::ivec3 groups = GroupCount(n);

    // Pre-pass: the smoothed block becomes the flood's starting state.
    std::shared_ptr<VoxelGrid> read = NewGrid(Raster::RGBA8, n);
    TQ::Shader* program = UseProgram(s_processProgram);
    BindImage(s_fieldUnit, *m_grid, GL_READ_ONLY, GL_R8);
    BindImage(s_stateUnit, *read, GL_WRITE_ONLY, GL_RGBA8);
    SetIvec3(program, "u_resultSize", n);
    SetFloat(program, "u_threshold", m_threshold);
    SetInt(program, "u_preProcess", 1);
    Dispatch(groups);

    std::shared_ptr<VoxelGrid> write = NewGrid(Raster::RGBA8, n);
    program = UseProgram(s_floodProgram);
    SetIvec3(program, "u_resultSize", n);
    SetVec3(program, "u_voxelSize", m_voxelSize);
    bool flooded = false;
    for (glm::ivec3 s = n; s.x + s.y + s.z > 3; flooded = true)
    {
        s = HalveUp(s);
        read->Bind(kVoxelUnit);
        BindImage(s_fieldUnit, *write, GL_WRITE_ONLY, GL_RGBA8);
        SetIvec3(program, "u_neighborStride", s);
        SetInt(program, "u_voxels", kVoxelUnit);
        Dispatch(groups);
        std::swap(read, write);
    }
    // After the swap, read is the grid written last (the pre-pass's when no pass ran)
    // and write the one the last pass sampled.
    if (flooded)
        write->Unbind();

    // Post-pass: the nearest seed's distance into the block's 8 bits.
    program = UseProgram(s_processProgram);
    BindImage(s_fieldUnit, *m_grid, GL_WRITE_ONLY, GL_R8);
    BindImage(s_stateUnit, *read, GL_READ_ONLY, GL_RGBA8);
    SetIvec3(program, "u_resultSize", n);
    SetInt(program, "u_preProcess", 0);
    Dispatch(groups);

    ReadBack(*m_grid, GL_RED, GL_UNSIGNED_BYTE, *m_raster);
    return m_raster;
}
