#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "foundation/voxels/raster/Raster.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

namespace
{
// The GL form of a material image type the 3-D texture takes.
struct MaterialFormat
{
    GLint internalFormat;
    GLenum pixelFormat;
    GLenum componentType;
    int64_t bytesPerPixel;
};

const MaterialFormat* FormatOf(int32_t pixelType)
{
    static const MaterialFormat kRgb8{GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 3};
    static const MaterialFormat kRgb16{GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, 6};
    static const MaterialFormat kRgba8{GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    static const MaterialFormat kRgba16{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8};
    switch (pixelType)
    {
    case Raster::RGB8:
        return &kRgb8;
    case Raster::RGB16:
        return &kRgb16;
    case Raster::RGBA8:
        return &kRgba8;
    case Raster::RGBA16:
        return &kRgba16;
    default:
        return nullptr;
    }
}

// The bytes an image of the record's size holds; 0 for a size that is not one.
int64_t ImageBytes(const MeshMaterialRecord& record, const MaterialFormat& format)
{
    if (record.width <= 0 || record.height <= 0 || record.layers <= 0)
        return 0;
    return int64_t(record.width) * record.height * record.layers * format.bytesPerPixel;
}

bool FitsTexture(const MeshMaterialRecord& record)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    return record.width <= largest && record.height <= largest && record.layers <= largest;
}
} // namespace

void SurfaceMesh::DropMaterial()
{
    m_materialTexture.reset();
    m_materialIs3D = false;
    m_materialLayerCount = 0.0f;
    m_hasTexCoords = false;
}

void SurfaceMesh::CreateMaterialTexture(MeshMaterialRecord record)
{
    if (!record.HasData())
    {
        LogMessage(LogInfo, "texture image not found, rendering without material");
        DropMaterial();
        return;
    }
    LogMessage(LogInfo, "creating texture image for %s", m_name.c_str());

    std::vector<uint8_t> pixels;
    const bool decoded = MeshTexture::Decode(record.textureData, pixels);
    const MaterialFormat* format = FormatOf(record.pixelType);
    // Only an image that goes to the GPU has to fill its stated size; the others
    // need a clean decode.
    const int64_t uncompressedSize = decoded ? static_cast<int64_t>(pixels.size()) : -1;
    const int64_t compSize = format ? ImageBytes(record, *format) : uncompressedSize;
    ZVASSERT(uncompressedSize == compSize, "Error while decompressing");
    if (!decoded || uncompressedSize != compSize || (format && compSize == 0))
    {
        LogMessage(LogError, "Material image of %s is damaged, rendering without material", m_name.c_str());
        ZVLOG_LOCATION();
        DropMaterial();
        return;
    }
    int32_t storedSize = 0;
    std::memcpy(&storedSize, record.textureData.data(), sizeof(storedSize));
    LogMessage(LogInfo, storedSize == -1 ? "texture image loaded" : "texture image decompressed");

    if (!format)
    {
        m_materialTexture = TextureManager::GetInstance().GetTexture("noise.pvr", false);
        m_materialIs3D = false;
        m_materialLayerCount = 1.0f;
        return;
    }
    if (!FitsTexture(record))
    {
        LogMessage(LogError, "Material image of %s is larger than a 3-D texture, rendering without material",
                   m_name.c_str());
        ZVLOG_LOCATION();
        DropMaterial();
        return;
    }

    m_materialTexture = TQ::Texture::Create();
    m_materialTexture->Bind3D(0);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows of three-byte pixels are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, format->internalFormat, record.width, record.height, record.layers, 0,
                 format->pixelFormat, format->componentType, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_materialTexture->Unbind3D();
    m_materialTexture->SetSize(static_cast<uint32_t>(record.width), static_cast<uint32_t>(record.height));
    m_materialIs3D = true;
    m_materialLayerCount = static_cast<float>(record.layers);
    LogMessage(LogInfo, "texture created");
}
