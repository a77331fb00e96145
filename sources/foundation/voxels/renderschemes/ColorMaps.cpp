#include "foundation/voxels/renderschemes/PngColorMap.h"
#include "foundation/voxels/renderschemes/RenderSchemeFile.h"
#include "foundation/voxels/renderschemes/TextureReadBack.h"

#include "misc/SHA256.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = boost::filesystem;

namespace
{
std::string DigestOf(const Raster& raster)
{
    return sha256(raster.GetData(), static_cast<size_t>(raster.GetDataSize()));
}

TQ::TexturePtr UploadTexture(int width, int height, int channels, const uint8_t* pixels)
{
    TQ::TexturePtr texture = TQ::Texture::Create();
    texture->Bind(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (channels == 3)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture->Unbind();
    texture->SetSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    return texture;
}

// A folder under the user's pictures, made (with any missing parents) when it is
// not there; empty when it cannot be.
fs::path EnsureFolder(const fs::path& folder)
{
    if (folder.empty())
        return {};
    boost::system::error_code error;
    if (!fs::is_directory(folder, error))
        fs::create_directories(folder, error);
    return fs::is_directory(folder, error) ? folder : fs::path();
}

bool ReadWholeFile(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path.string(), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A colour-map file is small; anything larger than its decoded limit is refused.
    if (size < 0 || static_cast<uint64_t>(size) > PngColorMap::kMaxPixelBytes)
        return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0, std::ios::beg);
    return static_cast<bool>(in.read(bytes.data(), size));
}
} // namespace

void RenderSchemeFile::LoadBuiltInColorMaps()
{
    for (int i = 1; i <= kBuiltInColorMapCount; ++i)
    {
        // A map the manager cannot read arrives as a texture without an image, so
        // its key is the digest of no bytes.
        const std::string name = "ColorMap_" + std::to_string(i) + ".pvr";
        TQ::TexturePtr texture = TextureManager::GetInstance().GetTexture(name, false);
        const std::string key = DigestOf(ReadTextureRGBA8(*texture));
        RenderSchemes::SchemePaletteTextures().emplace(key, texture);
        RenderSchemes::SchemePaletteIds().emplace(i - 1, key);
        RenderSchemes::SchemePaletteNames().emplace(key, "Colour map " + std::to_string(i));
    }
}

void RenderSchemeFile::LoadPngColorMaps()
{
    const fs::path pictures = EnsureFolder(TQ::FileSystem::GetAbsolutePath("", TQ::Location::UserPictures));
    const fs::path folder = pictures.empty() ? fs::path() : EnsureFolder(pictures / "ZovistaColorMaps");
    if (folder.empty())
        return;

    boost::system::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const fs::path path = it->path();
        if (boost::algorithm::to_lower_copy(path.extension().string()) != ".png")
            continue;
        std::string bytes;
        PngColorMap image;
        if (!ReadWholeFile(path, bytes) || !PngColorMap::Decode(bytes, image))
            continue;

        TQ::TexturePtr texture = UploadTexture(image.width, image.height, image.channels, image.pixels.data());
        const std::string key = sha256(image.pixels.data(), image.pixels.size());
        RenderSchemes::SchemePaletteTextures().emplace(key, texture);
        RenderSchemes::SchemePaletteNames().emplace(key, path.stem().string());

        const Raster::DataType type = image.channels == 3 ? Raster::RGB8 : Raster::RGBA8;
        Raster full = Raster::ConstructEmpty(type, glm::ivec3(image.width, image.height, 1));
        const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(full.GetScanLinePtr(y, 0, true), image.pixels.data() + rowBytes * static_cast<size_t>(y),
                        rowBytes);
        RenderSchemes::SchemePaletteRasters().emplace(key, full.Resize(glm::ivec3(1, 255, 1)));
    }
}
