#include "foundation/voxels/octree/VolumeAnalysisRender.h"
#include "foundation/voxels/octree/VolumeAnalysis.h"

#include <algorithm>

namespace VolumeAnalysis
{
namespace
{
float FloatValue(RenderSchemes::Render& render, const char* name, float neutral)
{
    const RenderSchemes::Render::Parameter* p = render.FindFloatParameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec2 Vec2Value(RenderSchemes::Render& render, const char* name, const glm::vec2& neutral)
{
    const RenderSchemes::Render::Vec2Parameter* p = render.FindVec2Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec3 Vec3Value(RenderSchemes::Render& render, const char* name, const glm::vec3& neutral)
{
    const RenderSchemes::Render::Vec3Parameter* p = render.FindVec3Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

glm::vec4 Vec4Value(RenderSchemes::Render& render, const char* name, const glm::vec4& neutral)
{
    const RenderSchemes::Render::Vec4Parameter* p = render.FindVec4Parameter(name);
    return p != nullptr ? p->GetValue() : neutral;
}

void SetVec2(RenderSchemes::Render& render, const char* name, const glm::vec2& value)
{
    if (RenderSchemes::Render::Vec2Parameter* p = render.FindVec2Parameter(name))
        p->value = value;
}

void SetVec4(RenderSchemes::Render& render, const char* name, const glm::vec4& value)
{
    if (RenderSchemes::Render::Vec4Parameter* p = render.FindVec4Parameter(name))
        p->value = value;
}
} // namespace

DisplayValues ReadDisplayValues(RenderSchemes::Render* render, bool colorRgb)
{
    DisplayValues values;
    if (render == nullptr)
        return values;
    const float brightness = FloatValue(*render, "Brightness", 1.0f);
    const float contrast = FloatValue(*render, "Contrast", 1.0f);
    const glm::vec2 threshold = Vec2Value(*render, "Threshold", glm::vec2(0.0f, 1.0f));
    const glm::vec2 window = Vec2Value(*render, "Window", glm::vec2(0.0f, 1.0f));
    if (!colorRgb)
    {
        values.intensity = glm::vec4(brightness, 0.0f, 0.0f, 0.0f);
        values.contrast = glm::vec4(contrast);
        values.thresholdLow = glm::vec4(threshold.x);
        values.thresholdHigh = glm::vec4(threshold.y);
        values.windowLow = glm::vec4(window.x);
        values.windowHigh = glm::vec4(window.y);
        return values;
    }
    const glm::vec3 b = Vec3Value(*render, "Brightness", glm::vec3(1.0f));
    const float b4 = FloatValue(*render, "Brightness  Ch. 4", 1.0f);
    values.intensity = brightness * glm::vec4(b, b4);
    values.contrast = contrast * Vec4Value(*render, "Contrast", glm::vec4(1.0f));
    values.thresholdLow = glm::max(glm::vec4(threshold.x), Vec4Value(*render, "RGBA Threshold Low", glm::vec4(0.0f)));
    values.thresholdHigh = glm::min(glm::vec4(threshold.y), Vec4Value(*render, "RGBA Threshold High", glm::vec4(1.0f)));
    values.thresholdLow = glm::min(values.thresholdLow, values.thresholdHigh);
    values.windowLow = glm::max(glm::vec4(window.x), Vec4Value(*render, "RGBA Window Low", glm::vec4(0.0f)));
    values.windowHigh = glm::min(glm::vec4(window.y), Vec4Value(*render, "RGBA Window High", glm::vec4(1.0f)));
    values.windowLow = glm::min(values.windowLow, values.windowHigh);
    return values;
}

void WriteAutoWindow(RenderSchemes::Render& render, bool colorRgb, int channels, const glm::vec4& low,
                     const glm::vec4& high)
{
    SetVec2(render, "Window", channels <= 1 ? glm::vec2(low.x, high.x) : glm::vec2(kLogUnitLow, 0.0f));
    if (colorRgb)
    {
        SetVec4(render, "RGBA Window Low", low);
        SetVec4(render, "RGBA Window High", high);
    }
}

void WriteAutoThreshold(RenderSchemes::Render& render, bool colorRgb, int channels, const glm::vec4& low)
{
    SetVec2(render, "Threshold", channels <= 1 ? glm::vec2(low.x, 0.0f) : glm::vec2(kLogUnitLow, 0.0f));
    if (colorRgb)
    {
        SetVec4(render, "RGBA Threshold Low", low);
        SetVec4(render, "RGBA Threshold High", glm::vec4(0.0f));
    }
}
} // namespace VolumeAnalysis
