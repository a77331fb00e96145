#pragma once

#include "foundation/voxels/renderschemes/RenderSchemes.h"

#include <glm/vec4.hpp>

// What the analysis passes read from and write into the active render's sliders.
namespace VolumeAnalysis
{
// The display values the histogram and colocalisation programs apply, per channel.
struct DisplayValues
{
    glm::vec4 intensity{1.0f};
    glm::vec4 contrast{1.0f};
    glm::vec4 thresholdLow{0.0f};
    glm::vec4 thresholdHigh{1.0f};
    glm::vec4 windowLow{0.0f};
    glm::vec4 windowHigh{1.0f};
};

// The render's values ("Brightness", "Contrast", "Threshold", "Window", and with
// channel colours the per-channel sliders); a slider the render lacks takes its
// neutral value. Neutral throughout without a render.
DisplayValues ReadDisplayValues(RenderSchemes::Render* render, bool colorRgb);

// An automatic window (log-unit values per channel) into the render: the scalar
// "Window" carries channel 0 with at most one channel, else the whole range;
// with channel colours the RGBA sliders carry every channel.
void WriteAutoWindow(RenderSchemes::Render& render, bool colorRgb, int channels, const glm::vec4& low,
                     const glm::vec4& high);
// An automatic threshold likewise into "Threshold" and the RGBA threshold sliders.
void WriteAutoThreshold(RenderSchemes::Render& render, bool colorRgb, int channels, const glm::vec4& low);
} // namespace VolumeAnalysis
