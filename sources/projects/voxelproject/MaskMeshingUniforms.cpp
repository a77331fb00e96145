#include "projects/voxelproject/MaskMeshingUniforms.h"

#include "foundation/voxels/octree/ProgramUniforms.h"
#include "tqframework/tqshader/Shader.h"

#include <algorithm>

ShaderUniformSink::ShaderUniformSink(TQ::Shader& program) : m_program(program)
{
    // Use keeps the renderer layer's record of the current program.
    m_program.Use();
}

void ShaderUniformSink::SetInt(const char* name, int value)
{
    ProgramUniforms::SetInt(&m_program, name, value);
}

void ShaderUniformSink::SetFloat(const char* name, float value)
{
    ProgramUniforms::SetFloat(&m_program, name, value);
}

void ShaderUniformSink::SetVec2(const char* name, const glm::vec2& value)
{
    ProgramUniforms::SetVec2(&m_program, name, value);
}

namespace
{
using Render = RenderSchemes::Render;

float FloatValue(Render& render, const char* name, float neutral)
{
    const Render::Parameter* p = render.FindFloatParameter(name);
    return p ? p->GetValue() : neutral;
}

glm::vec2 Vec2Value(Render& render, const char* name, const glm::vec2& neutral)
{
    const Render::Vec2Parameter* p = render.FindVec2Parameter(name);
    return p ? p->GetValue() : neutral;
}

float Vec3Component(Render& render, const char* name, int channel, float neutral)
{
    const Render::Vec3Parameter* p = render.FindVec3Parameter(name);
    return p ? p->GetValue()[channel] : neutral;
}

float Vec4Component(Render& render, const char* name, int channel, float neutral)
{
    const Render::Vec4Parameter* p = render.FindVec4Parameter(name);
    return p ? p->GetValue()[channel] : neutral;
}

// The intensity sliders go by "Intensity"; the scheme file names the same sliders
// "Brightness", which is read when a render has no "Intensity".
float IntensityValue(Render& render)
{
    if (render.FindFloatParameter("Intensity"))
        return FloatValue(render, "Intensity", 1.0f);
    return FloatValue(render, "Brightness", 1.0f);
}

float ChannelIntensity(Render& render, int channel)
{
    if (channel == 3)
    {
        if (render.FindFloatParameter("Intensity  Ch. 4"))
            return FloatValue(render, "Intensity  Ch. 4", 1.0f);
        return FloatValue(render, "Brightness  Ch. 4", 1.0f);
    }
    if (render.FindVec3Parameter("Intensity"))
        return Vec3Component(render, "Intensity", channel, 1.0f);
    return Vec3Component(render, "Brightness", channel, 1.0f);
}

// The global range narrowed by the channel's own low and high ends; a range that
// closes up collapses onto its upper end.
glm::vec2 NarrowRange(const glm::vec2& range, float low, float high)
{
    glm::vec2 narrowed(std::max(low, range.x), std::min(range.y, high));
    if (!(narrowed.y > narrowed.x))
        narrowed.x = narrowed.y;
    return narrowed;
}

void WriteCommonUniforms(IProgramUniformSink& sink, bool colourMap, const glm::vec2& nativeThreshold)
{
    sink.SetInt("u_overlapMask", 0);
    sink.SetInt("u_useColorMap", colourMap ? 1 : 0);
    sink.SetVec2("u_nativeThreshold", glm::clamp(nativeThreshold, 0.0f, 1.0f));
    sink.SetInt("u_cullPaint", 0);
}
} // namespace

namespace MaskMeshing
{
void WriteRenderedMaskUniforms(IProgramUniformSink& sink, RenderSchemes::Render& render, int channel,
                               int channelCount)
{
    channel = std::clamp(channel, 0, 3);
    const bool multiChannel = channelCount > 1;
    const bool colourMap = render.IsOptionEnabled("COLORMAP");
    WriteCommonUniforms(sink, colourMap, render.GetNativeThreshold(channel, multiChannel));
    if (!colourMap)
        return;

    float contrast = FloatValue(render, "Contrast", 1.0f);
    float intensity = IntensityValue(render);
    glm::vec2 threshold = Vec2Value(render, "Threshold", glm::vec2(0.0f, 1.0f));
    glm::vec2 window = Vec2Value(render, "Window", glm::vec2(0.0f, 1.0f));
    if (multiChannel)
    {
        contrast *= Vec4Component(render, "Contrast", channel, 1.0f);
        intensity *= ChannelIntensity(render, channel);
        threshold = NarrowRange(threshold, Vec4Component(render, "RGBA Threshold Low", channel, 0.0f),
                                Vec4Component(render, "RGBA Threshold High", channel, 1.0f));
        window = NarrowRange(window, Vec4Component(render, "RGBA Window Low", channel, 0.0f),
                             Vec4Component(render, "RGBA Window High", channel, 1.0f));
    }
    sink.SetFloat("u_contrast", contrast);
    sink.SetFloat("u_intensity", intensity);
    sink.SetVec2("u_threshold", threshold);
    sink.SetVec2("u_window", window);
}

void WriteIntensityClassUniforms(IProgramUniformSink& sink)
{
    WriteCommonUniforms(sink, false, glm::vec2(0.0f, 1.0f));
}

std::vector<uint16_t> IntensityLabels(std::vector<uint16_t> intensities, ProjectIO::DataType type)
{
    if (type == ProjectIO::UINT8)
        for (uint16_t& value : intensities)
            value = uint16_t(value << 8);
    return intensities;
}
} // namespace MaskMeshing
