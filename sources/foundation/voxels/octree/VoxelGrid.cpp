#include "foundation/voxels/octree/VoxelGrid.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/VoxelGridFormats.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "platform/videomemory/VideoMemoryQuery.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

// The texture with the bytes it currently holds, counted in the process's upload
// total for as long as it lives.
class VoxelGrid::GridTexture
{
public:
    GridTexture() : texture(TQ::Texture::Create()) {}
    ~GridTexture() { Platform::VideoMemoryQuery::AddUploadedBytes(-bytes); }
    GridTexture(const GridTexture&) = delete;
    GridTexture& operator=(const GridTexture&) = delete;

    void SetBytes(int64_t newBytes)
    {
        Platform::VideoMemoryQuery::AddUploadedBytes(newBytes - bytes);
        bytes = newBytes;
    }

    TQ::TexturePtr texture;
    int64_t bytes = 0;
};

namespace
{
// Raster rows are padded to 4 bytes: uploads unpack at that alignment and leave the
// context's own as they found it.
class RowAlignedUnpack
{
public:
    RowAlignedUnpack()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_saved);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    ~RowAlignedUnpack() { glPixelStorei(GL_UNPACK_ALIGNMENT, m_saved); }
    RowAlignedUnpack(const RowAlignedUnpack&) = delete;
    RowAlignedUnpack& operator=(const RowAlignedUnpack&) = delete;

private:
    GLint m_saved = 4;
};

const Raster& Placeholder()
{
    static std::once_flag once;
    static Raster placeholder;
    std::call_once(once, [] {
        placeholder = Raster::ConstructEmpty(Raster::RGBA8, glm::ivec3(VoxelGrid::kPlaceholderSize));
    });
    return placeholder;
}

// The samples of a 32-bit layout as floats on the 0..1 scale, in the raster's own
// layout: a 4-byte sample fills whole padded rows, so the rows keep their length.
// Without a scale of their own, unsigned samples are their fraction of the full
// 32-bit range.
template <typename T>
std::vector<float> ToUnitFloats(const Raster& raster, const VoxelSampleScale& scale, int channels)
{
    const size_t count = static_cast<size_t>(raster.GetDataSize() / sizeof(T));
    std::vector<float> values(count);
    const uint8_t* bytes = raster.GetData();
    constexpr double kFullScale = 4294967295.0;
    const size_t perVoxel = static_cast<size_t>(channels);
    for (size_t i = 0; i < count; ++i)
    {
        T sample{};
        std::memcpy(&sample, bytes + i * sizeof(sample), sizeof(sample));
        if (!scale.own)
        {
            values[i] = static_cast<float>(sample / kFullScale);
            continue;
        }
        const size_t c = i % perVoxel;
        const double scaled = (static_cast<double>(sample) - scale.offset[c]) * scale.factor[c];
        // NaN stays NaN: no threshold keeps it.
        values[i] = static_cast<float>(std::clamp(scaled, 0.0, 1.0));
    }
    return values;
}

void SetSamplingAndWrap(GLint filter)
{
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}
} // namespace

void VoxelGrid::Create()
{
    m_texture = std::make_shared<GridTexture>();
    UploadPlaceholder();
}

void VoxelGrid::Clear()
{
    if (!m_texture)
        m_texture = std::make_shared<GridTexture>();
    UploadPlaceholder();
}

void VoxelGrid::UploadPlaceholder()
{
    Upload(Placeholder());
}

void VoxelGrid::Upload(const Raster& raster)
{
    Upload(raster, VoxelSampleScale());
}

void VoxelGrid::Upload(const Raster& raster, const VoxelSampleScale& scale)
{
    if (!m_texture)
        m_texture = std::make_shared<GridTexture>();
    const Raster::DataType type = raster.GetDataType();
    const VoxelGridFormat format = GetVoxelGridFormat(type);
    if (!format.known || !raster.Valid())
        return;
    const ProjectIO::DataType sample = RasterTypes::SampleType(type);
    const bool scaledFloats = scale.own && sample == ProjectIO::FLOAT;
    const bool converted = format.unsigned32ToUnitFloat || scaledFloats;
    m_size = raster.GetSize();
    TQ::Texture& texture = *m_texture->texture;
    texture.Bind3D(0);
    glTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
    const int channels = RasterTypes::ChannelCount(type);
    std::vector<float> unitFloats;
    if (converted)
        unitFloats = sample == ProjectIO::FLOAT ? ToUnitFloats<float>(raster, scale, channels)
                                                : ToUnitFloats<uint32_t>(raster, scale, channels);
    const void* texels = converted ? static_cast<const void*>(unitFloats.data()) : raster.GetData();
    {
        const RowAlignedUnpack unpack;
        glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(format.internalFormat), m_size.x, m_size.y, m_size.z, 0,
                     format.pixelFormat, format.pixelType, texels);
    }
    FinishUpload(static_cast<int64_t>(raster.GetDataSize()));
}

void VoxelGrid::FinishUpload(int64_t bytes)
{
    m_texture->SetBytes(bytes);
    TQ::Texture& texture = *m_texture->texture;
    texture.Bind3D(0);
    const bool linear = ConfigManager::GetBoolVariable("interpolateVoxels");
    SetSamplingAndWrap(linear ? GL_LINEAR : GL_NEAREST);
    texture.Unbind3D();
}

bool VoxelGrid::UploadInSlabs(Raster::DataType type, const glm::ivec3& size,
                              const std::function<bool(int z, int slices, uint8_t* into)>& fill)
{
    // About 8 MiB a slab: small beside a brick, large enough that the reads stay few.
    constexpr uint64_t kSlabBytes = uint64_t{8} << 20;
    const VoxelGridFormat format = GetVoxelGridFormat(type);
    const uint64_t sliceBytes = Raster::StandardByteSize(type, glm::ivec3(size.x, size.y, 1));
    if (!format.known || format.unsigned32ToUnitFloat || sliceBytes == 0 || size.z < 1)
        return false;
    if (!m_texture)
        m_texture = std::make_shared<GridTexture>();
    const int slabSlices = static_cast<int>(std::clamp<uint64_t>(kSlabBytes / sliceBytes, 1, uint64_t(size.z)));
    std::vector<uint8_t> slab(static_cast<size_t>(sliceBytes) * static_cast<size_t>(slabSlices));
    TQ::Texture& texture = *m_texture->texture;
    texture.Bind3D(0);
    glTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
    bool filled = true;
    {
        const RowAlignedUnpack unpack;
        glTexImage3D(GL_TEXTURE_3D, 0, static_cast<GLint>(format.internalFormat), size.x, size.y, size.z, 0,
                     format.pixelFormat, format.pixelType, nullptr);
        for (int z = 0; z < size.z && filled; z += slabSlices)
        {
            const int slices = std::min(slabSlices, size.z - z);
            filled = fill(z, slices, slab.data());
            if (filled)
                glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, z, size.x, size.y, slices, format.pixelFormat,
                                format.pixelType, slab.data());
        }
    }
    texture.Unbind3D();
    if (!filled)
    {
        UploadPlaceholder();
        return false;
    }
    m_size = size;
    FinishUpload(static_cast<int64_t>(sliceBytes * static_cast<uint64_t>(size.z)));
    return true;
}

void VoxelGrid::UploadAsBytes(const Raster& raster)
{
    if (!raster.Valid())
        return;
    if (!m_texture)
        m_texture = std::make_shared<GridTexture>();
    const glm::ivec3 size = raster.GetSize();
    m_size = glm::ivec3(static_cast<int>(size.x * raster.GetBytesPerVoxel()), size.y, size.z);
    TQ::Texture& texture = *m_texture->texture;
    texture.Bind3D(0);
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ZERO};
    glTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_R8, m_size.x, m_size.y, m_size.z, 0, GL_RED, GL_UNSIGNED_BYTE,
                 raster.GetData());
    m_texture->SetBytes(static_cast<int64_t>(raster.GetDataSize()));
    SetSamplingAndWrap(GL_NEAREST);
    texture.Unbind3D();
}

uint32_t VoxelGrid::GetTextureID() const
{
    return m_texture ? m_texture->texture->GetName() : 0;
}

void VoxelGrid::Bind(int unit)
{
    if (m_texture)
        m_texture->texture->Bind3D(unit);
}

void VoxelGrid::Unbind()
{
    if (m_texture)
        m_texture->texture->Unbind3D();
}

Raster VoxelGrid::ReadLabels() const
{
    if (!IsLoaded() || !m_texture)
        return Raster();
    Raster raster = Raster::ConstructEmpty(Raster::R16, m_size);
    glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
    GLint savedAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
    // Raster rows are padded to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTextureImage(GetTextureID(), 0, GL_RED, GL_UNSIGNED_SHORT, static_cast<GLsizei>(raster.GetDataSize()),
                      raster.GetData());
    glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
    return raster;
}
