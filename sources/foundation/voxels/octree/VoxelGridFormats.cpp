#include "foundation/voxels/octree/VoxelGridFormats.h"

#include "foundation/voxels/raster/RasterTypes.h"

#include <epoxy/gl.h>

namespace
{
std::array<int32_t, 4> SwizzleForChannels(int channels)
{
    switch (channels)
    {
    case 1: return {GL_RED, GL_RED, GL_RED, GL_ZERO};
    case 2: return {GL_RED, GL_GREEN, GL_ZERO, GL_ZERO};
    case 3: return {GL_RED, GL_GREEN, GL_BLUE, GL_ZERO};
    default: return {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    }
}
} // namespace

VoxelGridFormat GetVoxelGridFormat(Raster::DataType type)
{
    VoxelGridFormat format;
    if (!RasterTypes::IsKnown(type))
        return format;
    const int channels = RasterTypes::ChannelCount(type);
    const int c = channels - 1;
    static const uint32_t kPixelFormats[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    static const uint32_t k8[4] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    static const uint32_t k16[4] = {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16};
    static const uint32_t kFloat[4] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    static const uint32_t kHalf[4] = {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F};
    format.pixelFormat = kPixelFormats[c];
    switch (RasterTypes::SampleType(type))
    {
    case ProjectIO::UINT8:
        format.internalFormat = k8[c];
        format.pixelType = GL_UNSIGNED_BYTE;
        break;
    case ProjectIO::UINT16:
        format.internalFormat = k16[c];
        format.pixelType = GL_UNSIGNED_SHORT;
        break;
    case ProjectIO::UINT32:
        // The shaders sample floats on the 0..1 scale that 8- and 16-bit samples reach
        // by normalisation; 32-bit samples reach it as floats divided by their full
        // scale on upload (an integer texture would read 0 through those samplers).
        format.internalFormat = kFloat[c];
        format.pixelType = GL_FLOAT;
        format.unsigned32ToUnitFloat = true;
        break;
    case ProjectIO::FLOAT:
        format.internalFormat = kFloat[c];
        format.pixelType = GL_FLOAT;
        break;
    case ProjectIO::HALF_FLOAT:
        format.internalFormat = kHalf[c];
        format.pixelType = GL_HALF_FLOAT;
        break;
    }
    format.swizzle = SwizzleForChannels(channels);
    format.known = true;
    return format;
}
