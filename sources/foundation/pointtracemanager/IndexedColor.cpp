#include "foundation/pointtracemanager/IndexedColor.h"

#include "sharedconstants/ColorConstants.h"

#include <cstdint>
#include <cstdio>

namespace
{
static_assert(IndexedPaletteR.size() == IndexedPaletteG.size() && IndexedPaletteR.size() == IndexedPaletteB.size());

// The index is widened to 64 bits and its unsigned value reduced, so a negative
// index -k lands on entry (16 - k) mod 24 (-1 is entry 15); files and peers that
// carry colours by index rely on that mapping.
size_t Entry(int index)
{
    return static_cast<size_t>(static_cast<uint64_t>(static_cast<int64_t>(index)) % IndexedPaletteR.size());
}
} // namespace

glm::ivec3 GetIndexedColorInt(int index)
{
    const size_t i = Entry(index);
    return glm::ivec3(IndexedPaletteR[i], IndexedPaletteG[i], IndexedPaletteB[i]);
}

glm::ivec4 GetIndexedColorIntWithAlpha(int index)
{
    return glm::ivec4(GetIndexedColorInt(index), 255);
}

glm::vec3 GetIndexedColor(int index)
{
    return glm::vec3(GetIndexedColorInt(index));
}

glm::vec4 GetIndexedColorWithAlpha(int index)
{
    return glm::vec4(GetIndexedColor(index), 255.0f);
}

std::string GetIndexedColorHex(int index)
{
    const glm::ivec3 color = GetIndexedColorInt(index);
    char text[9] = {};
    std::snprintf(text, sizeof(text), "%02x%02x%02xff", color.r, color.g, color.b);
    return text;
}
