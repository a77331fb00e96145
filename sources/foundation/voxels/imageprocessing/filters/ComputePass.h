#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

class Raster;
class VoxelGrid;

namespace TQ
{
class Shader;
}

// The steps every GPU pass of the counting filters shares: programs from the shader
// cache, uniforms set only where the program declares them, 3-D image bindings,
// 4 x 4 x 4 work groups and a synchronous read-back. Frame thread only.
namespace ComputePass
{
// Texture unit of the sampler "u_voxels".
constexpr int kVoxelUnit = 6;

// The cached program of the compute file, made current.
TQ::Shader* UseProgram(const char* file);

void SetInt(TQ::Shader* program, const char* name, int value);
void SetFloat(TQ::Shader* program, const char* name, float value);
void SetIvec3(TQ::Shader* program, const char* name, const glm::ivec3& value);
void SetVec3(TQ::Shader* program, const char* name, const glm::vec3& value);

// glBindImageTexture of the whole layered texture, level 0.
void BindImage(uint32_t unit, const VoxelGrid& grid, uint32_t access, uint32_t format);

// Work groups per axis for a block of n voxels: ceil(n / 4).
glm::ivec3 GroupCount(const glm::ivec3& size);
// Dispatches the groups and waits for image stores to be visible to later passes.
void Dispatch(const glm::ivec3& groups);

// A new grid holding a zero-filled raster of the type and size.
std::shared_ptr<VoxelGrid> NewGrid(int32_t type, const glm::ivec3& size);

// The grid's level 0 into the raster's bytes (rows padded to 4 bytes, as uploaded).
void ReadBack(const VoxelGrid& grid, uint32_t format, uint32_t type, Raster& raster);
} // namespace ComputePass
