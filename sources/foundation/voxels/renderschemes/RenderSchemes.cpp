#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqfbo.h"

#include <json/json.h>

const std::string RenderSchemes::k_transferFunctionPaletteID = "transfer";

std::vector<RenderSchemes::Render>& RenderSchemes::SchemeRenders()
{
    static std::vector<Render> s_renders;
    return s_renders;
}

std::map<std::string, TQ::TexturePtr>& RenderSchemes::SchemePaletteTextures()
{
    static std::map<std::string, TQ::TexturePtr> s_textures;
    return s_textures;
}

std::map<int, std::string>& RenderSchemes::SchemePaletteIds()
{
    static std::map<int, std::string> s_ids;
    return s_ids;
}

std::map<std::string, std::string>& RenderSchemes::SchemePaletteNames()
{
    static std::map<std::string, std::string> s_names;
    return s_names;
}

std::map<std::string, Raster>& RenderSchemes::SchemePaletteRasters()
{
    static std::map<std::string, Raster> s_rasters;
    return s_rasters;
}

void RenderSchemes::Free()
{
    SchemePaletteTextures().clear();
    SchemePaletteNames().clear();
}

RenderSchemes::RenderSchemes()
    : renders(SchemeRenders()),
      paletteTextures(SchemePaletteTextures()),
      paletteRasters(SchemePaletteRasters()),
      paletteIds(SchemePaletteIds()),
      paletteFBO(std::make_shared<FBO>())
{
    ActivateRender(0, false);
    currentPaletteID.clear();
}

RenderSchemes::RenderSchemes(const RenderSchemes& other) = default;
RenderSchemes& RenderSchemes::operator=(const RenderSchemes& other) = default;
RenderSchemes::~RenderSchemes() = default;

RenderSchemes::Render& RenderSchemes::GetRender(int i)
{
    if (IsValidRender(i))
        return renders[i];
    ZVASSERT(false, "Render %d does not exist; there are %d.", i, GetRenderCount());
    // Callers get a render with nothing to draw.
    static Render s_none;
    s_none = Render();
    return s_none;
}

RenderSchemes::Render& RenderSchemes::GetCurrentRender()
{
    return GetRender(currentRenderID);
}

RenderSchemes::Render& RenderSchemes::GetSliceRender()
{
    return GetRender(3);
}

void RenderSchemes::ActivateRender(int index, bool direct)
{
    // A received index outside the list is ignored.
    if (!IsValidRender(index))
        return;
    if (direct || !IsValidRender(currentRenderID))
    {
        currentRenderID = index;
        renders[index].ActivateVariant();
        return;
    }
    Render& previous = renders[currentRenderID];
    const Json::Value sliders = previous.Serialize();
    std::map<std::string, bool> optionStates;
    for (const Render::Option& option : previous.options)
        optionStates[option.name] = previous.IsOptionEnabled(option.name);

    currentRenderID = index;
    Render& next = renders[index];
    next.Deserialize(sliders);
    for (const auto& [name, on] : optionStates)
        next.EnableOption(name, on, true);
    next.ActivateVariant();
}

void RenderSchemes::IncreaseCurrentRender()
{
    const int count = GetRenderCount();
    if (count == 0)
        return;
    currentRenderID = (currentRenderID + 1) % count;
    ActivateRender(currentRenderID, false);
}

void RenderSchemes::DecreaseCurrentRender()
{
    const int count = GetRenderCount();
    if (count == 0)
        return;
    currentRenderID = (currentRenderID + count - 1) % count;
    ActivateRender(currentRenderID, false);
}

void RenderSchemes::ApplyCurrentRender()
{
    if (IsValidRender(currentRenderID))
        renders[currentRenderID].Apply();
}
