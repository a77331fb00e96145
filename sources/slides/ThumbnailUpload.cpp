#include "slides/ThumbnailUpload.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"

#include <epoxy/gl.h>

ThumbnailFormat GetThumbnailFormat(int32_t rasterDataType)
{
    switch (rasterDataType)
    {
    case Raster::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case Raster::R16: return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
    case Raster::R32: return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT};
    case Raster::RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case Raster::RG16: return {GL_RG16, GL_RG, GL_UNSIGNED_SHORT};
    case Raster::RG32: return {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT};
    case Raster::RGB8: return {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case Raster::RGB16: return {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT};
    case Raster::RGB32: return {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT};
    case Raster::RGBA8: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case Raster::RGBA16: return {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT};
    case Raster::RGBA32: return {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT};
    case Raster::RF: return {GL_R32F, GL_RED, GL_FLOAT};
    case Raster::RGF: return {GL_RG32F, GL_RG, GL_FLOAT};
    case Raster::RGBF: return {GL_RGB32F, GL_RGB, GL_FLOAT};
    case Raster::RGBAF: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case Raster::RHF: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case Raster::RGHF: return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
    case Raster::RGBHF: return {GL_RGB16F, GL_RGB, GL_HALF_FLOAT};
    case Raster::RGBAHF: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    default: return {};
    }
}

bool UploadThumbnailRaster(const Raster& picture)
{
    const glm::ivec3 size = picture.GetSize();
    const ThumbnailFormat format = GetThumbnailFormat(picture.GetDataType());
    if (!picture.Valid() || size.x <= 0 || size.y <= 0 || format.internalFormat == 0)
    {
        LogMessage(LogWarning, "An empty thumbnail is not uploaded");
        return false;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internalFormat), size.x, size.y, 0, format.pixelFormat,
                 format.pixelType, picture.GetData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return true;
}
