#include "foundation/countingpointmanager/AnnotationPalette.h"

#include <array>

namespace
{
struct Entry
{
    const char* name;
    glm::ivec3 color;
};

// The seven colours, then the eraser.
const std::array<Entry, 8> kEntries = {{
    {"Red", {240, 0, 15}},
    {"Orange", {255, 127, 0}},
    {"Yellow", {255, 240, 15}},
    {"Green", {0, 240, 15}},
    {"Cyan", {0, 255, 255}},
    {"Blue", {0, 0, 255}},
    {"Violet", {139, 0, 139}},
    {"Eraser", {0, 0, 0}},
}};

bool InTable(int id)
{
    return id >= 0 && static_cast<size_t>(id) < kEntries.size();
}
} // namespace

namespace AnnotationPalette
{
glm::ivec3 GetColorByID(int id)
{
    return InTable(id) ? kEntries[static_cast<size_t>(id)].color : glm::ivec3(0);
}

std::string GetColorNameByID(int id)
{
    return InTable(id) ? kEntries[static_cast<size_t>(id)].name : "Error";
}

int GetIDByColorName(const std::string& name)
{
    for (size_t i = 0; i < kEntries.size(); ++i)
        if (name == kEntries[i].name)
            return static_cast<int>(i);
    return -1;
}
} // namespace AnnotationPalette
