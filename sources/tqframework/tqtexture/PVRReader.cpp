#include "tqframework/tqtexture/PVRReader.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
struct Header
{
    uint32_t version = 0;
    uint32_t flags = 0;
    uint32_t pixelFormat = 0;
    uint32_t pixelFormatHigh = 0;
    uint32_t colourSpace = 0;
    uint32_t channelType = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 0;
    uint32_t numSurfaces = 0;
    uint32_t numFaces = 0;
    uint32_t mipCount = 0;
    uint32_t metadataSize = 0;
};

bool ReadHeader(const TQ::FileHandle& file, Header& header)
{
    uint32_t* fields[] = {&header.version,     &header.flags,       &header.pixelFormat, &header.pixelFormatHigh,
                          &header.colourSpace, &header.channelType, &header.height,      &header.width,
                          &header.depth,       &header.numSurfaces, &header.numFaces,    &header.mipCount,
                          &header.metadataSize};
    for (uint32_t* field : fields)
        if (!file.ReadUInt(*field))
            return false;
    return true;
}

// The header checks; a failing one is reported and the file refused.
bool HeaderHolds(const Header& header)
{
    const uint32_t flags = header.flags;
    const uint32_t depth = header.depth;
    const uint32_t channelType = header.channelType;
    const uint32_t numSurfaces = header.numSurfaces;
    const uint32_t numFaces = header.numFaces;
    bool holds = true;
    auto check = [&holds](bool condition) {
        holds = holds && condition;
        return condition;
    };
    // Each check reports on its own, so the report names the field that failed.
    if (!check(flags == 0 || flags == 2))
        ZVASSERT(flags == 0 || flags == 2, "Unsupported PVR flags %u", flags);
    if (!check(depth == 1))
        ZVASSERT(depth == 1, "Unsupported PVR depth %u", depth);
    if (!check(header.colourSpace == 1 || header.colourSpace == 0))
        ZVASSERT(header.colourSpace == 1 || header.colourSpace == 0, "Unsupported PVR colour space %u",
                 header.colourSpace);
    if (!check(channelType == 0))
        ZVASSERT(channelType == 0, "Unsupported PVR channel type %u", channelType);
    if (!check(numSurfaces == 1))
        ZVASSERT(numSurfaces == 1, "Unsupported PVR surface count %u", numSurfaces);
    if (!check(numFaces == 1 || numFaces == 6))
        ZVASSERT(numFaces == 1 || numFaces == 6, "Unsupported PVR face count %u", numFaces);
    if (!check(header.pixelFormatHigh != 0 || header.pixelFormat == PVRReader::kFormatDXT1 ||
               header.pixelFormat == PVRReader::kFormatDXT5))
        ZVASSERT(false, "Unsupported PVR pixel format %u", header.pixelFormat);
    if (!check(header.width >= 1 && header.height >= 1 && header.width <= PVRReader::kMaxDimension &&
               header.height <= PVRReader::kMaxDimension && header.mipCount >= 1 &&
               header.mipCount <= PVRReader::kMaxMipCount))
        LogMessage(LogWarning, "PVR image of %u x %u pixels with %u levels refused", header.width, header.height,
                   header.mipCount);
    return holds;
}

uint32_t LevelSize(uint32_t size, uint32_t level)
{
    const uint32_t scaled = size >> level;
    return scaled == 0 ? 1 : scaled;
}
} // namespace

uint64_t PVRReader::ImageSize(uint32_t pixelFormat, uint32_t pixelFormatHigh, uint32_t width, uint32_t height)
{
    if (pixelFormatHigh != 0)
        return uint64_t(width) * height * 4;
    const uint64_t blocks = uint64_t((width + 3) / 4) * ((height + 3) / 4);
    if (pixelFormat == kFormatDXT1)
        return blocks * 8;
    if (pixelFormat == kFormatDXT5)
        return blocks * 16;
    return 0;
}

bool PVRReader::Read(const TQ::TexturePtr& texture, const TQ::FileHandle& file, bool sRGB)
{
    if (!texture || !file.Valid())
        return false;

    file.Seek(0);
    Header header;
    if (!ReadHeader(file, header) || header.version != kVersion)
    {
        LogMessage(LogWarning, "Error reading texture");
        return false;
    }
    texture->m_pixelFormat = header.pixelFormat;
    texture->m_pixelFormatHigh = header.pixelFormatHigh;
    texture->m_colourSpace = header.colourSpace;
    if (!HeaderHolds(header))
        return false;

    // Every image must lie inside the file before anything reaches the driver.
    uint32_t mipCount = header.width == 1 ? 1 : header.mipCount;
    uint64_t needed = header.metadataSize;
    for (uint32_t level = 0; level < mipCount; ++level)
        needed += uint64_t(header.numFaces) *
                  ImageSize(header.pixelFormat, header.pixelFormatHigh, LevelSize(header.width, level),
                            LevelSize(header.height, level));
    if (needed > file.GetRemaining())
    {
        LogMessage(LogWarning, "Error reading texture");
        LogMessage(LogWarning, "PVR data of %llu bytes, the file holds %llu", static_cast<unsigned long long>(needed),
                   static_cast<unsigned long long>(file.GetRemaining()));
        return false;
    }

    texture->m_height = header.height;
    texture->m_width = header.width;
    texture->m_mipCount = mipCount;
    texture->m_isCube = header.numFaces == 6;

    file.Seek(file.Tell() + header.metadataSize);
    texture->Bind(0);

    const char* data = file.GetPointerConst();
    std::vector<char> copy;
    if (data)
        data += file.Tell();
    else
    {
        copy.resize(file.GetRemaining());
        if (!file.Read(copy.data(), copy.size()))
        {
            texture->Unbind();
            LogMessage(LogWarning, "Error reading texture");
            return false;
        }
        data = copy.data();
    }

    for (uint32_t level = 0; level < mipCount; ++level)
    {
        const uint32_t w = LevelSize(header.width, level);
        const uint32_t h = LevelSize(header.height, level);
        const uint64_t size = ImageSize(header.pixelFormat, header.pixelFormatHigh, w, h);
        for (uint32_t face = 0; face < header.numFaces; ++face)
        {
            const GLenum target = texture->m_isCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            const GLint glLevel = static_cast<GLint>(level);
            if (header.pixelFormatHigh != 0)
                glTexImage2D(target, glLevel, sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, static_cast<GLsizei>(w),
                             static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            else
            {
                GLenum format = 0;
                if (header.pixelFormat == kFormatDXT1)
                    format = sRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
                else
                    format = sRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
                glCompressedTexImage2D(target, glLevel, format, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                       static_cast<GLsizei>(size), data);
            }
            data += size;
        }
    }

    if (texture->m_isCube)
    {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    texture->Unbind();
    return true;
}
