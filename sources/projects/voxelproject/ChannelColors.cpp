#include "projects/voxelproject/ChannelColors.h"

namespace ChannelColors
{
namespace
{
struct Entry
{
    const char* name;
    glm::vec3 rgb;
};

const Entry s_table[kCount] = {
    {"red", {1.0f, 0.0f, 0.0f}},        {"orange", {1.0f, 0.4f, 0.0f}},  {"yellow", {1.0f, 0.933f, 0.0f}},
    {"green", {0.0f, 1.0f, 0.0f}},      {"light blue", {0.0f, 0.6f, 1.0f}}, {"blue", {0.0f, 0.0f, 1.0f}},
    {"violet", {0.67f, 0.286f, 0.67f}}, {"white", {1.0f, 1.0f, 1.0f}},   {"grey", {0.31f, 0.31f, 0.31f}},
    {"black", {0.0f, 0.0f, 0.0f}},
};
} // namespace

bool IsValid(int id)
{
    return id >= 0 && id < kCount;
}

glm::vec3 GetRGB(int id)
{
    return IsValid(id) ? s_table[id].rgb : glm::vec3(0.0f);
}

std::string GetColorNameStr(int id)
{
    return IsValid(id) ? s_table[id].name : std::string();
}

Colors GetColorTypeFromStr(const std::string& name)
{
    for (int id = 0; id < kCount; ++id)
        if (name == s_table[id].name)
            return Colors(id);
    return Black;
}
} // namespace ChannelColors
