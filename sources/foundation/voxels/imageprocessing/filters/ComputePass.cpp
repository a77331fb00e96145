#include "foundation/voxels/imageprocessing/filters/ComputePass.h"

#include "foundation/voxels/octree/VoxelGrid.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>

#include <climits>

namespace ComputePass
{
namespace
{
int Location(TQ::Shader* program, const char* name)
{
    return program != nullptr ? program->GetUniform(name).location : -1;
}
} // namespace

TQ::Shader* UseProgram(const char* file)
{
    TQ::Shader* program = ShaderCache::GetInstance().GetComputeProgram(file);
    if (program != nullptr)
        program->Use();
    return program;
}

void SetInt(TQ::Shader* program, const char* name, int value)
{
    const int at = Location(program, name);
    if (at != -1)
        glUniform1iv(at, 1, &value);
}

void SetFloat(TQ::Shader* program, const char* name, float value)
{
    const int at = Location(program, name);
    if (at != -1)
        glUniform1fv(at, 1, &value);
}

void SetIvec3(TQ::Shader* program, const char* name, const glm::ivec3& value)
{
    const int at = Location(program, name);
    if (at != -1)
        glUniform3iv(at, 1, &value.x);
}

void SetVec3(TQ::Shader* program, const char* name, const glm::vec3& value)
{
    const int at = Location(program, name);
    if (at != -1)
        glUniform3fv(at, 1, &value.x);
}

void BindImage(uint32_t unit, const VoxelGrid& grid, uint32_t access, uint32_t format)
{
    glBindImageTexture(unit, grid.GetTextureID(), 0, GL_TRUE, 0, access, format);
}

glm::ivec3 GroupCount(const glm::ivec3& size)
{
    return ((size + 3) & ~3) / 4;
}

void Dispatch(const glm::ivec3& groups)
{
    if (groups.x > 0 && groups.y > 0 && groups.z > 0)
        glDispatchCompute(static_cast<GLuint>(groups.x), static_cast<GLuint>(groups.y), static_cast<GLuint>(groups.z));
    // Later passes sample what this one stored, so texel fetches wait for it too.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
}

std::shared_ptr<VoxelGrid> NewGrid(int32_t type, const glm::ivec3& size)
{
    auto grid = std::make_shared<VoxelGrid>();
    grid->Create();
    grid->Upload(Raster::ConstructEmpty(static_cast<Raster::DataType>(type), size));
    return grid;
}

void ReadBack(const VoxelGrid& grid, uint32_t format, uint32_t type, Raster& raster)
{
    if (raster.GetData() == nullptr || raster.GetDataSize() > static_cast<uint64_t>(INT_MAX))
        return;
    GLint saved = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &saved);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureImage(grid.GetTextureID(), 0, format, type, static_cast<GLsizei>(raster.GetDataSize()),
                      raster.GetData());
    glPixelStorei(GL_PACK_ALIGNMENT, saved);
}
} // namespace ComputePass
