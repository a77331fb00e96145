#include "projects/voxelproject/MaskMeshingUniforms.h"
#include "projects/voxelproject/VoxelProject.h"

#include "projects/IProjectHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Every uniform write, by name, in the order made.
struct MeshingUniformRecorder : IProgramUniformSink
{
    void SetInt(const char* name, int value) override { Record(name, glm::vec2(float(value), 0.0f)); }
    void SetFloat(const char* name, float value) override { Record(name, glm::vec2(value, 0.0f)); }
    void SetVec2(const char* name, const glm::vec2& value) override { Record(name, value); }
    void Record(const char* name, const glm::vec2& value)
    {
        names.push_back(name);
        values[name] = value;
    }
    std::vector<std::string> names;
    std::map<std::string, glm::vec2> values;
};

struct NoGraphicsMeshHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
};
} // namespace

// Without the colour map only the flags and the channel's threshold are written,
// the threshold clamped into 0..1; intensity classes let the whole range through.
TEST(MaskMeshing, WithoutTheColourMapOnlyTheFlagsAndTheThresholdAreWritten)
{
    RenderSchemes::Render render;
    RenderSchemes::Render::Vec2Parameter threshold;
    threshold.name = "Threshold";
    threshold.value = glm::vec2(-0.5f, 1.5f);
    render.GetVect2().push_back(threshold);

    MeshingUniformRecorder rendered;
    MaskMeshing::WriteRenderedMaskUniforms(rendered, render, 0, 1);
    const std::vector<std::string> four = {"u_overlapMask", "u_useColorMap", "u_nativeThreshold", "u_cullPaint"};
    EXPECT_EQ(rendered.names, four);
    EXPECT_EQ(rendered.values["u_useColorMap"].x, 0.0f);
    const glm::vec2 native = render.GetNativeThreshold(0, false);
    ASSERT_EQ(native.y, 1.5f);
    EXPECT_EQ(rendered.values["u_nativeThreshold"], glm::vec2(native.x, 1.0f));

    MeshingUniformRecorder classes;
    MaskMeshing::WriteIntensityClassUniforms(classes);
    EXPECT_EQ(classes.names, four);
    EXPECT_EQ(classes.values["u_nativeThreshold"], glm::vec2(0.0f, 1.0f));
}

// 8-bit intensities become the upper byte of the 16-bit labels; wider data keeps them.
TEST(MaskMeshing, EightBitIntensitiesMoveIntoTheUpperByte)
{
    EXPECT_EQ(MaskMeshing::IntensityLabels({3, 0, 255}, ProjectIO::UINT8), (std::vector<uint16_t>{768, 0, 65280}));
    EXPECT_EQ(MaskMeshing::IntensityLabels({3, 4000}, ProjectIO::UINT16), (std::vector<uint16_t>{3, 4000}));
}

// Surfaces by intensity class wait for the intensity list: the first request asks
// for it (a histogram of purpose 3); a project that is not current asks nothing.
TEST(MaskMeshing, MeshingByIntensityFirstAsksForTheIntensityList)
{
    NoGraphicsMeshHost host;
    {
        VoxelProject project(&host, false);
        project.CreateMeshByIntensity();
        EXPECT_TRUE(project.GetOctree().GetHistogramRequested());
        EXPECT_EQ(project.GetOctree().GetHistogramType(), 3);
    }
    {
        VoxelProject project(&host, false);
        project.SetIsCurrent(false);
        project.CreateMeshByIntensity();
        EXPECT_FALSE(project.GetOctree().GetHistogramRequested());
    }
}
