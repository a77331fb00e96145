#include "foundation/oniontrackingmanager/OnionColorTable.h"

#include "foundation/countingpointmanager/AnnotationPalette.h"

namespace
{
bool IsPaletteIndex(int index)
{
    return index >= 0 && index < AnnotationPalette::kColorCount;
}
} // namespace

int GetOnionColorByName(const std::string& name)
{
    for (int index = 0; index < kOnionUnknownColor; ++index)
        if (GetOnionColorName(index) == name)
            return index;
    return kOnionUnknownColor;
}

int GetOnionColorByValue(const glm::ivec3& color)
{
    for (int index = 0; index < AnnotationPalette::kColorCount; ++index)
        if (AnnotationPalette::GetColorByID(index) == color)
            return index;
    return kOnionUnknownColor;
}

std::string GetOnionColorName(int index)
{
    if (IsPaletteIndex(index) || index == kOnionEraserColor)
        return AnnotationPalette::GetColorNameByID(index);
    if (index == kOnionUnknownColor)
        return "Unknown";
    return {};
}

glm::ivec3 GetOnionColorValue(int index)
{
    return IsPaletteIndex(index) ? AnnotationPalette::GetColorByID(index) : glm::ivec3(0);
}

float GetOnionPointRadius()
{
    return 0.003f;
}
