#pragma once

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "foundation/voxels/raster/ProjectTypes.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace TQ
{
class Shader;
}

// Uniform writes by name into one program; a uniform the program does not have is
// skipped.
class IProgramUniformSink
{
public:
    virtual ~IProgramUniformSink() = default;
    virtual void SetInt(const char* name, int value) = 0;
    virtual void SetFloat(const char* name, float value) = 0;
    virtual void SetVec2(const char* name, const glm::vec2& value) = 0;
};

// The writes go to a GL program, made current first unless it already is.
// Frame thread, GL context current.
class ShaderUniformSink final : public IProgramUniformSink
{
public:
    explicit ShaderUniformSink(TQ::Shader& program);
    void SetInt(const char* name, int value) override;
    void SetFloat(const char* name, float value) override;
    void SetVec2(const char* name, const glm::vec2& value) override;

private:
    TQ::Shader& m_program;
};

// How the volume renderer's "Mask" program is set up before surfaces are made
// from the masks.
namespace MaskMeshing
{
// The mask as the render shows channel `channel` of a project of `channelCount`
// channels: the flags and the channel's threshold always; with the render's colour
// map also its contrast, intensity, threshold and window, combined with the
// channel's own sliders when there are several channels. A slider the render
// lacks counts as neutral.
void WriteRenderedMaskUniforms(IProgramUniformSink& sink, RenderSchemes::Render& render, int channel,
                               int channelCount);
// Intensity classes: no colour map and the whole range let through.
void WriteIntensityClassUniforms(IProgramUniformSink& sink);
// The intensity list as 16-bit labels: 8-bit data moves into the upper byte.
std::vector<uint16_t> IntensityLabels(std::vector<uint16_t> intensities, ProjectIO::DataType type);
} // namespace MaskMeshing
