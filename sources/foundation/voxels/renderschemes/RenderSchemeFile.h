#pragma once

#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <string>
#include <vector>

namespace pugi
{
class xml_node;
}

// Reading of the render scheme file into the registry, and the colour maps that
// go with it.
class RenderSchemeFile
{
public:
    // One render element as it stands in the file, with log-scale defaults turned
    // into their stored form; no variants are compiled.
    static RenderSchemes::Render ParseRender(const pugi::xml_node& element);
    static std::vector<RenderSchemes::Render::Option> ParseGlobalOptions(const pugi::xml_node& root);

    static constexpr int kBuiltInColorMapCount = 16;

    // The built-in colour maps "ColorMap_1.pvr" ... "ColorMap_16.pvr" from the
    // texture manager, numbered 0 to 15.
    static void LoadBuiltInColorMaps();
    // Every PNG file in the user's "ZovistaColorMaps" picture folder.
    static void LoadPngColorMaps();
};
