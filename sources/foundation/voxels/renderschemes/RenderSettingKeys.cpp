#include "foundation/voxels/renderschemes/RenderSettingKeys.h"

std::string RenderPresetSuffix(int preset)
{
    return preset < 1 ? std::string() : std::to_string(preset);
}

std::string RenderSliderPrefix(int preset, const std::string& render)
{
    return "renders" + RenderPresetSuffix(preset) + "::" + render + "::";
}
