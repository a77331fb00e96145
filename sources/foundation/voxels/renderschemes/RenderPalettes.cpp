#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include "foundation/voxels/renderschemes/TextureReadBack.h"
#include "tqframework/tqfbo.h"

#include <epoxy/gl.h>

void RenderSchemes::ApplyCurrentPalette()
{
    if (currentPaletteID.empty())
        return;
    if (currentPaletteID == k_transferFunctionPaletteID)
    {
        transferFunction.UploadTexture();
        return;
    }
    // A palette whose texture is gone (a stored key whose PNG was removed) leaves
    // unit 5 as it was.
    auto found = paletteTextures.find(currentPaletteID);
    if (found == paletteTextures.end() || !found->second)
        return;
    found->second->Bind(5);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
}

void RenderSchemes::AddPalette(const std::string& paletteName, Raster& paletteRaster)
{
    const glm::ivec3 size = paletteRaster.GetSize();
    // The target is made on first use: an empty one cannot be complete.
    if (!paletteFBO->GetTexture())
        paletteFBO->Init(size.x, size.y, false, true, false, true);
    else
        paletteFBO->Resize(size.x, size.y);

    const TQ::TexturePtr& texture = paletteFBO->GetTexture();
    const bool rgb = paletteRaster.GetDataType() == Raster::RGB8;
    texture->Bind(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only 8-bit RGB and RGBA rasters carry colour-map pixels; any other layout
    // would be read past its end, so it uploads nothing.
    const bool uploadable = rgb || paletteRaster.GetDataType() == Raster::RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, rgb ? GL_RGB8 : GL_RGBA8, size.x, size.y, 0, rgb ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, uploadable && paletteRaster.Valid() ? paletteRaster.GetData() : nullptr);
    texture->Unbind();
    texture->SetSize(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));

    currentPaletteID = paletteName;
    raster = paletteRaster;
    paletteTextures.erase(customPaletteID);
    paletteTextures.emplace(paletteName, texture);
    customPaletteID = paletteName;
}

void RenderSchemes::SetCurrentPalette(int id)
{
    if (id < 0)
        return;
    auto found = paletteIds.find(id);
    if (found == paletteIds.end())
        return;
    if (paletteTextures.count(found->second))
        currentPaletteID = found->second;
}

void RenderSchemes::SetCurrentPalette(std::string key)
{
    currentPaletteID = key;
    raster = paletteRasters[key];
}

void RenderSchemes::NextPalette()
{
    auto found = paletteTextures.find(currentPaletteID);
    if (found == paletteTextures.end())
        return;
    ++found;
    if (found == paletteTextures.end())
        found = paletteTextures.begin();
    currentPaletteID = found->first;
}

void RenderSchemes::PreviousePalette()
{
    auto found = paletteTextures.find(currentPaletteID);
    if (found == paletteTextures.end())
        return;
    if (found == paletteTextures.begin())
        found = paletteTextures.end();
    --found;
    currentPaletteID = found->first;
}

TQ::TexturePtr RenderSchemes::GetCurrentPalette()
{
    return paletteTextures[currentPaletteID];
}

int RenderSchemes::GetCurrentPaletteIDint() const
{
    for (const auto& [number, key] : paletteIds)
        if (key == currentPaletteID)
            return number;
    return 0;
}

void RenderSchemes::ReadBackCurrentPalette()
{
    auto found = paletteTextures.find(currentPaletteID);
    if (found == paletteTextures.end() || !found->second)
        return;
    raster = ReadTextureRGBA8(*found->second);
}
