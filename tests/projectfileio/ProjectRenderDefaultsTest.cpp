#include "MetaFixture.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Render defaults must land in "default" even while another experiment is current.
struct RenderDefaultsFixture : ZvTest::MetaFixture
{
    RenderDefaultsFixture() { meta.DB().SetExperiment("other"); }

    // The stored text of a volume-render uniform of an experiment; "<absent>" when none.
    std::string Uniform(const std::string& experiment, const std::string& uniform, const std::string& view = "")
    {
        std::string key;
        ProjectIO::DBAccessor::ComposeKey(experiment, "renders" + view + "::MultipurposeShader::" + uniform, key);
        return meta.DB().ReadString(key, "<absent>");
    }
    void Store(const std::string& experiment, const std::string& name, const std::string& text)
    {
        std::string key;
        ProjectIO::DBAccessor::ComposeKey(experiment, name, key);
        meta.DB().WriteString(key, text);
    }
};
} // namespace

TEST(ProjectRenderDefaults, WindowDefaultsWriteCommonOrPerChannelUniformsIntoTheDefaultExperiment)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    const std::vector<Case> cases = {
        {"-3", {{"u_threshold", "-3 0.0"}, {"u_select", "-3"}, {"u_channelWindowsLow", "<absent>"}}},
        {"-3 -1", {{"u_threshold", "-3 0.0"}, {"u_select", "-3 -1"}}},
        {"-10 1 -2 0 -3 -1",
         {{"u_channelWindowsLow", "-10 -2 -3 -4.0"},
          {"u_channelWindowsHigh", "1 0 -1 -4.0"},
          {"u_channelThresholdsLow", "-10 -2 -3 -4.0"},
          {"u_threshold", "<absent>"}}},
        // Runs of blanks separate once; an odd count leaves the last window open.
        {"-1  -0.5 -2", {{"u_channelWindowsLow", "-1 -2 -4.0 -4.0"}, {"u_channelWindowsHigh", "-0.5 0.0 -4.0 -4.0"}}},
    };
    for (const Case& c : cases)
    {
        RenderDefaultsFixture f;
        f.meta.ApplyWindowDefaults(c.text);
        EXPECT_EQ(f.meta.GetCurrentExperiment(), "default") << c.text;
        for (const auto& [uniform, text] : c.expected)
            EXPECT_EQ(f.Uniform("default", uniform), text) << c.text << " " << uniform;
        EXPECT_EQ(f.Uniform("other", "u_select"), "<absent>");
    }
}

TEST(ProjectRenderDefaults, ContrastAbsorptionAndMipDefaults)
{
    RenderDefaultsFixture f;
    f.meta.ApplyContrastDefaults("0.5");
    EXPECT_EQ(f.Uniform("default", "u_contrast"), "0.5");
    EXPECT_EQ(f.Uniform("default", "u_channelContrasts"), "<absent>");

    RenderDefaultsFixture g;
    g.meta.ApplyContrastDefaults("0.5 0.7");
    EXPECT_EQ(g.Uniform("default", "u_channelContrasts"), "0.5 0.7 1.0 1.0");
    EXPECT_EQ(g.Uniform("default", "u_contrast"), "<absent>");
    g.meta.ApplyContrastDefaults("1 2 3 4 5");
    EXPECT_EQ(g.Uniform("default", "u_channelContrasts"), "1 2 3 4");

    RenderDefaultsFixture h;
    h.meta.ApplyAbsorptionModel();
    EXPECT_EQ(h.Uniform("default", "enabledOptions"), "EMISSION ");
    EXPECT_EQ(h.Uniform("default", "u_opacity"), "0.693147");
    h.meta.ApplyMIPModel();
    EXPECT_EQ(h.Uniform("default", "enabledOptions"), "MAXPROJECTION ");
}

TEST(ProjectRenderDefaults, ThresholdsOfTheActiveRenderInSampleUnits)
{
    RenderDefaultsFixture f;
    // Nothing stored: the whole sample range, for 8- and 16-bit data.
    EXPECT_EQ(f.meta.GetThresholds("default", 0, 0, 2), (std::vector<glm::ivec2>{{0, 255}, {0, 255}}));
    EXPECT_EQ(f.meta.GetThresholds("default", 0, 1, 1), (std::vector<glm::ivec2>{{0, 65535}}));

    f.Store("default", "activeRenderer", "MultipurposeShader");
    f.Store("default", "renders::MultipurposeShader::u_threshold", "-2 -1");
    EXPECT_EQ(f.meta.GetThresholds("default", 0, 0, 2), (std::vector<glm::ivec2>{{30, 91}, {30, 91}}));

    // Per-channel thresholds narrow further; -4 and 0 are the ends of the range.
    f.Store("default", "renders::MultipurposeShader::u_threshold", "-4 0");
    f.Store("default", "renders::MultipurposeShader::u_channelThresholdsLow", "-2 -4 -4 -4");
    f.Store("default", "renders::MultipurposeShader::u_channelThresholdsHigh", "0 -1 0 0");
    EXPECT_EQ(f.meta.GetThresholds("default", 0, 0, 2), (std::vector<glm::ivec2>{{30, 255}, {0, 91}}));

    // Another view reads its own render's records.
    f.Store("default", "activeRenderer2", "Surface");
    f.Store("default", "renders2::Surface::u_threshold", "-2 -1");
    EXPECT_EQ(f.meta.GetThresholds("default", 2, 0, 1), (std::vector<glm::ivec2>{{30, 91}}));
}

TEST(ProjectRenderDefaults, ThresholdsOfAMissingExperimentOrMalformedRecords)
{
    RenderDefaultsFixture f;
    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_EQ(f.meta.GetThresholds("missing", 0, 0, 3), std::vector<glm::ivec2>(3, glm::ivec2(0)));
    EXPECT_EQ(boxes.Shown().size(), 1u);

    // A stored text that is not numbers is skipped, not thrown into the caller.
    f.Store("default", "activeRenderer", "MultipurposeShader");
    f.Store("default", "renders::MultipurposeShader::u_threshold", "dark bright");
    f.Store("default", "renders::MultipurposeShader::u_channelThresholdsLow", "-2 -2 -2 -2");
    ZvTest::LogCapture log;
    EXPECT_EQ(f.meta.GetThresholds("default", 0, 0, 1), (std::vector<glm::ivec2>{{30, 255}}));
    EXPECT_TRUE(log.Contains("not numbers")) << log.Text();
}
