#pragma once

#include "foundation/voxels/octree/VoxelSampleScale.h"
#include "foundation/voxels/raster/Raster.h"
#include "tqframework/Texture.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>

// One brick on the GPU: a 3-D texture holding a raster. A grid without data holds
// a shared 4 x 4 x 4 placeholder, so it always has a valid texture and "empty" is
// recognised by that size. Copies share the texture. GL context thread only.
class VoxelGrid
{
public:
    static constexpr int kPlaceholderSize = 4;

    VoxelGrid() = default;

    // A new texture holding the placeholder.
    void Create();
    void Upload(const Raster& raster);
    // A texture of the given type and size filled slab by slab: fill writes the
    // texels of the slices from z on, as many as asked, into the buffer it is given,
    // so no copy of the whole brick stands beside the texture. False, with the
    // placeholder back, when a fill fails or the type has no texture format.
    bool UploadInSlabs(Raster::DataType type, const glm::ivec3& size,
                       const std::function<bool(int z, int slices, uint8_t* into)>& fill);
    // The raster's samples on the given scale, when it is one of their own (32-bit
    // unsigned and float layouts); any other raster as Upload(raster) takes it.
    void Upload(const Raster& raster, const VoxelSampleScale& scale);
    // The raster's bytes as single-byte texels, for shaders that decode them.
    void UploadAsBytes(const Raster& raster);
    // Back to the placeholder.
    void Clear();

    // The red channel as 16-bit labels, after any image stores of compute passes:
    // an R16 raster of the grid's size, empty while the grid holds no data.
    Raster ReadLabels() const;

    bool IsLoaded() const { return m_size != glm::ivec3(kPlaceholderSize); }
    glm::ivec3 GetSize() const { return m_size; }
    uint32_t GetTextureID() const;
    void Bind(int unit);
    void Unbind();

    // Free for the owner; the octree driver keeps the time frame of the data here.
    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool HasTexture() const { return m_texture != nullptr; }

private:
    class GridTexture;

    void UploadPlaceholder();
    // Counts the texture's bytes and sets its sampling after its texels went in.
    void FinishUpload(int64_t bytes);

    int m_tag = 0;
    glm::ivec3 m_size{kPlaceholderSize};
    std::shared_ptr<GridTexture> m_texture;
};
