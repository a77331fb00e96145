#include "menustates/densevoxelactionmenustate/ValueLabels.h"

#include "foundation/voxels/renderschemes/RenderParameter.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr size_t kLabelLength = 5;
} // namespace

std::string FormatLongValueLabel(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f ", static_cast<double>(value));
    return text;
}

std::string FormatValueLabel(float value)
{
    return FormatLongValueLabel(value).substr(0, kLabelLength);
}

bool IsIntegerDataType(int dataType)
{
    return dataType == 0 || dataType == 1;
}

std::string FormatIntegerValueLabel(float value, int dataType)
{
    const double levels = std::pow(2.0, 8.0 * dataType + 8.0) - 1.0;
    // Adding zero turns a rounded -0 into 0.
    const double level = std::round(static_cast<double>(value) * levels) + 0.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", level);
    return text;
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
