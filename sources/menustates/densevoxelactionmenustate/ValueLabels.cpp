#include "menustates/densevoxelactionmenustate/ValueLabels.h"

#include "foundation/voxels/renderschemes/RenderParameter.h"

#include <cstdio>

namespace
{
constexpr size_t kLabelLength = 5;
} // namespace

std::string FormatValueLabel(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f ", static_cast<double>(value));
    return std::string(text).substr(0, kLabelLength);
}

std::string FormatParameterValue(const RenderParameter<float>& parameter)
{
    return FormatValueLabel(parameter.GetValue());
}

std::string FormatVec2ParameterValue(const RenderParameter<glm::vec2>& parameter, int component)
{
    if (component < 0 || component > 1)
        return {};
    return FormatValueLabel(parameter.GetValue()[component]);
}

std::string FormatVec3ParameterValue(const RenderParameter<glm::vec3>& parameter, int component)
{
    if (component < 0 || component > 2)
        return {};
    return FormatValueLabel(parameter.GetValue()[component]);
}
