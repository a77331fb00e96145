#include "RenderSchemesFixture.h"

#include "ColorRamps.h"
#include "foundation/voxels/renderschemes/RenderSchemeFile.h"
#include "foundation/voxels/renderschemes/TextureReadBack.h"
#include "misc/SHA256.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using ZvTest::RenderSchemesTest;
using Render = RenderSchemes::Render;

namespace
{
std::set<std::string> VariantOptions(const Render& render, int index)
{
    std::set<std::string> names;
    for (const auto& entry : render.GetVariants().at(static_cast<size_t>(index)).options)
        names.insert(entry.first);
    return names;
}

bool Linked(const TQ::Shader* shader)
{
    if (!shader || shader->GetProgramID() == TQ::Shader::kNoProgram)
        return false;
    GLint linked = GL_FALSE;
    glGetProgramiv(shader->GetProgramID(), GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}
} // namespace

TEST_F(RenderSchemesTest, ProjectSchemeFileCompilesEveryVariant)
{
    ZvTest::LogCapture log;
    LoadProjectScheme();
    EXPECT_FALSE(log.Contains("Missing file")) << log.Text();
    auto& renders = RenderSchemes::SchemeRenders();
    ASSERT_EQ(renders.size(), 4u);
    EXPECT_EQ(renders[0].GetName(), "MultipurposeShader");
    EXPECT_EQ(renders[3].GetName(), "Slice");
    // Emission, maximum intensity and edges: none, E, M, G or G with E; channel
    // colours exclude the colour map, the difference and the depth colours, which
    // combine freely (1 + 2 x 2 x 2); the two global options double the rest twice.
    EXPECT_EQ(renders[0].GetVariants().size(), 180u);
    // Reading the file compiles nothing; asking for the active program compiles
    // that one variant alone.
    for (const Render& render : renders)
        for (const auto& variant : render.GetVariants())
            EXPECT_FALSE(variant.shader->WasBuilt()) << render.GetName() << " " << variant.fragmentFile;
    ASSERT_TRUE(Linked(renders[0].GetShader()));
    EXPECT_EQ(std::count_if(renders[0].GetVariants().begin(), renders[0].GetVariants().end(),
                            [](const auto& variant) { return variant.shader->WasBuilt(); }),
              1);
    for (Render& render : renders)
    {
        for (size_t i = 0; i < render.GetVariants().size(); ++i)
            EXPECT_TRUE(Linked(render.GetVariantShader(i))) << render.GetName() << " variant " << i;
        for (const Render::Option& option : render.GetOptions())
            EXPECT_NE(option.name, "ROI") << "global options stay out of a render's own list";
    }
    EXPECT_TRUE(log.Contains("Variant -cut-roi-rgb-emission")) << log.Text();

    // Sixteen distinct built-in colour maps.
    ASSERT_EQ(RenderSchemes::SchemePaletteIds().size(), 16u);
    EXPECT_EQ(RenderSchemes::SchemePaletteTextures().size(), 16u);
    EXPECT_EQ(RenderSchemes::SchemePaletteIds().at(0).size(), 64u);

    // A project's copy starts on render 0 with its sliders' activity known.
    RenderSchemes schemes;
    Render& volume = schemes.GetCurrentRender();
    EXPECT_TRUE(volume.FindFloatParameter("Brightness")->status);
    EXPECT_FALSE(volume.FindVec3Parameter("Brightness")->status);
    volume.EnableOption("COLORRGB", true, true);
    EXPECT_TRUE(volume.FindVec3Parameter("Brightness")->status);
    EXPECT_EQ(schemes.GetCurrentPaletteID(), "");
}

// Every option of the shipped file, switched on alone with its rules, selects a
// variant of its own whose program links; the volume-action menu's rows use these.
TEST_F(RenderSchemesTest, EveryShippedOptionRendersItsVariant)
{
    LoadProjectScheme();
    RenderSchemes schemes;
    std::vector<std::pair<int, std::string>> options;
    for (int r = 0; r < schemes.GetRenderCount(); ++r)
        for (const Render::Option& option : schemes.GetRender(r).GetOptions())
            options.emplace_back(r, option.name);
    EXPECT_EQ(options.size(), 10u);
    for (const auto& [r, name] : options)
    {
        SCOPED_TRACE(schemes.GetRender(r).GetName() + " " + name);
        Render render = schemes.GetRender(r);
        render.SetActiveVariant(0);
        render.EnableOption(name, true, true);
        ASSERT_TRUE(render.IsOptionEnabled(name));
        EXPECT_EQ(VariantOptions(render, render.GetActiveVariant()), std::set<std::string>{name});
        EXPECT_TRUE(Linked(render.GetShader()));
    }
    // The performance slider is used by every variant of the volume render.
    Render& volume = schemes.GetRender(0);
    for (size_t i = 0; i < volume.GetVariants().size(); i += 17)
    {
        volume.SetActiveVariant(static_cast<int>(i));
        EXPECT_TRUE(volume.FindFloatParameter("Performance")->status) << i;
    }
}

// The build writes the ramps as PVR files into data.tq; loading reads them back
// through the texture manager, keyed by the digest of their pixels.
TEST_F(RenderSchemesTest, BuiltInColorMapsLoadFromTheResourceArchive)
{
    const TQ::FileHandle file(std::make_shared<TQ::DiskFile>("data.tq", TQ::IFile::FILE_READ), "data.tq");
    const TQ::ZipReader archive(file, TQ::GetResourceArchiveKey().c_str());
    ASSERT_TRUE(archive.IsValid());
    EXPECT_TRUE(archive.DirExists("Textures/"));
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(archive.OpenFile("Textures/ColorMap_" + std::to_string(i) + ".pvr").Valid()) << i;

    ZvTest::LogCapture log;
    LoadTestScheme();
    EXPECT_FALSE(log.Contains("can not be found")) << log.Text();
    const auto& ids = RenderSchemes::SchemePaletteIds();
    const auto& textures = RenderSchemes::SchemePaletteTextures();
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(textures.size(), 16u);
    for (int number = 0; number < 16; ++number)
    {
        const std::vector<uint8_t> ramp = ColorRamps::MakeRamp(number);
        const std::string& key = ids.at(number);
        EXPECT_EQ(key, sha256(ramp.data(), ramp.size())) << number;
        ASSERT_EQ(textures.count(key), 1u) << number;
        TQ::Texture& texture = *textures.at(key);
        EXPECT_EQ(texture.GetWidth(), 1u);
        EXPECT_EQ(texture.GetHeight(), 256u);
        const Raster pixels = ReadTextureRGBA8(texture);
        ASSERT_EQ(static_cast<size_t>(pixels.GetDataSize()), ramp.size()) << number;
        EXPECT_EQ(std::memcmp(pixels.GetData(), ramp.data(), ramp.size()), 0) << number;
    }

    // A map the manager cannot find arrives empty: every such map has the digest of
    // no bytes, so they all share one palette.
    RenderSchemes::SchemePaletteTextures().clear();
    RenderSchemes::SchemePaletteIds().clear();
    TextureManager::GetInstance().SetSearchPath("NoTextures/");
    ZvTest::ScriptedMessageBoxes boxes;
    RenderSchemeFile::LoadBuiltInColorMaps();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown()[0].text.find("Texture 'ColorMap_1.pvr' can not be found."), std::string::npos);
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(textures.size(), 1u);
    EXPECT_EQ(ids.at(15), sha256(std::string()));
}

TEST_F(RenderSchemesTest, MissingOrEmptySchemeFileIsLogged)
{
    ZvTest::LogCapture log;
    RenderSchemes::OpenSchemeFile("shaders/Nowhere.xml");
    EXPECT_TRUE(log.Contains("Reading SchemeFile: shaders/Nowhere.xml")) << log.Text();
    EXPECT_TRUE(log.Contains("E: Missing file: shaders/Nowhere.xml")) << log.Text();
    EXPECT_TRUE(log.Contains("line:")) << log.Text();

    WriteResource("shaders/Empty.xml", "<!-- nothing -->");
    log.Clear();
    RenderSchemes::OpenSchemeFile("shaders/Empty.xml");
    EXPECT_TRUE(log.Contains("No root node in document!")) << log.Text();
    EXPECT_TRUE(RenderSchemes::SchemeRenders().empty());
    EXPECT_TRUE(RenderSchemes::SchemePaletteIds().empty());

    // A project copy of an empty registry has nothing to draw, and no crash.
    RenderSchemes schemes;
    EXPECT_EQ(schemes.GetRenderCount(), 0);
    schemes.IncreaseCurrentRender();
    schemes.ApplyCurrentRender();
}

TEST_F(RenderSchemesTest, VariantsAndOptionSwitching)
{
    LoadTestScheme();
    RenderSchemes schemes;
    Render& alpha = schemes.GetRender(0);
    ASSERT_EQ(alpha.GetVariants().size(), 3u);
    EXPECT_EQ(VariantOptions(alpha, 1), (std::set<std::string>{"A"}));
    EXPECT_EQ(VariantOptions(alpha, 2), (std::set<std::string>{"B"}));

    // The Gain uniform exists only in the A variant; Unused exists nowhere.
    EXPECT_FALSE(alpha.FindFloatParameter("Gain")->status);
    EXPECT_TRUE(alpha.FindFloatParameter("Brightness")->status);
    alpha.EnableOption("A", true, true);
    EXPECT_EQ(alpha.GetActiveVariant(), 1);
    EXPECT_TRUE(alpha.FindFloatParameter("Gain")->status);
    EXPECT_FALSE(alpha.FindVec4Parameter("Unused")->status);

    // Already on: nothing at all.
    alpha.ResetParametersStatus();
    alpha.EnableOption("A", true, true);
    EXPECT_FALSE(alpha.FindFloatParameter("Gain")->status);

    // B on, then A with rules: the rule switches B off and A on.
    alpha.SetActiveVariant(2);
    EXPECT_TRUE(alpha.IsOptionEnabled("B"));
    alpha.EnableOption("A", true, true);
    EXPECT_EQ(alpha.GetActiveVariant(), 1);
    EXPECT_FALSE(alpha.IsOptionEnabled("B"));
    // Without rules the forbidden combination has no variant: nothing changes.
    alpha.EnableOption("B", true, false);
    EXPECT_EQ(alpha.GetActiveVariant(), 1);

    ZvTest::LogCapture log;
    alpha.SetActiveVariant(3);
    EXPECT_TRUE(log.Contains("W: Attempt to set active variant to 3 ignored; only 3 variants exist for current shader."))
        << log.Text();
    EXPECT_EQ(alpha.GetActiveVariant(), 1);
}

TEST_F(RenderSchemesTest, ApplyUploadsWhatTheShaderReceives)
{
    LoadTestScheme();
    RenderSchemes schemes;
    Render& alpha = schemes.GetCurrentRender();
    alpha.EnableOption("A", true, true);
    alpha.FindFloatParameter("Brightness")->value = std::log(2.0f);
    alpha.FindFloatParameter("Gain")->value = 0.75f;
    schemes.ApplyCurrentRender();

    const GLuint program = alpha.GetShader()->GetProgramID();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program);
    float value = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "u_intensity"), &value);
    EXPECT_NEAR(value, 2.0f, 1e-5f);
    glGetUniformfv(program, glGetUniformLocation(program, "u_gain"), &value);
    EXPECT_FLOAT_EQ(value, 0.75f);
    float pair[2] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "u_threshold"), pair);
    EXPECT_FLOAT_EQ(pair[1], 0.9f);
}

TEST_F(RenderSchemesTest, SwitchingRendersCarriesSettingsOver)
{
    LoadTestScheme();
    RenderSchemes schemes;
    schemes.GetRender(0).FindFloatParameter("Gain")->value = 9.0f;
    schemes.GetRender(0).EnableOption("A", true, true);

    // Stepping keeps each render's own values.
    schemes.IncreaseCurrentRender();
    EXPECT_EQ(schemes.GetCurrentRenderID(), 1);
    EXPECT_FLOAT_EQ(schemes.GetRender(1).FindFloatParameter("Gain")->value, 2.0f);
    EXPECT_FALSE(schemes.GetRender(1).IsOptionEnabled("A"));

    // Activating another index hands values and options over.
    schemes.ActivateRender(0, true);
    schemes.ActivateRender(1, false);
    EXPECT_FLOAT_EQ(schemes.GetRender(1).FindFloatParameter("Gain")->value, 9.0f);
    EXPECT_TRUE(schemes.GetRender(1).IsOptionEnabled("A"));

    schemes.ActivateRender(0, true);
    schemes.DecreaseCurrentRender();
    EXPECT_EQ(schemes.GetCurrentRenderID(), 3);
    EXPECT_EQ(schemes.GetSliceRender().GetName(), "Slice");

    // Indices outside the list are ignored.
    schemes.ActivateRender(7, false);
    schemes.ActivateRender(-1, true);
    EXPECT_EQ(schemes.GetCurrentRenderID(), 3);

    // Copies share the programs but keep their own values.
    RenderSchemes copy = schemes;
    copy.GetRender(0).FindFloatParameter("Gain")->value = 1.0f;
    EXPECT_FLOAT_EQ(schemes.GetRender(0).FindFloatParameter("Gain")->value, 9.0f);
    EXPECT_EQ(copy.GetRender(0).GetShader(), schemes.GetRender(0).GetShader());
}

TEST_F(RenderSchemesTest, PerChannelMemoryAndNativeThresholds)
{
    LoadProjectScheme();
    RenderSchemes schemes;
    Render& volume = schemes.GetCurrentRender();
    volume.EnableOption("COLORRGB", true, true);
    auto* high = volume.FindVec4Parameter("RGBA Threshold High");
    auto* low = volume.FindVec4Parameter("RGBA Threshold Low");
    auto* brightness = volume.FindVec3Parameter("Brightness");
    high->value[1] = -0.5f;
    low->value[1] = -3.0f;
    brightness->value[1] = 0.25f;
    volume.SaveSliderValue(1);
    EXPECT_FLOAT_EQ(volume.GetSliderValues()[1], 0.25f);

    volume.ToggleThresholdByChannel(1, false);
    EXPECT_FLOAT_EQ(high->value[1], -4.0f);
    EXPECT_FLOAT_EQ(low->value[1], -4.0f);
    volume.ToggleThresholdByChannel(1, true);
    EXPECT_FLOAT_EQ(high->value[1], -0.5f);
    EXPECT_FLOAT_EQ(low->value[1], -3.0f);

    struct Sharing : RenderSliderSharing
    {
        bool playing = false;
        std::string shared;
        bool attached = false;
        int recomputed = 0;
        bool IsPlayingBack() const override { return playing; }
        bool IsCurrentProjectAttached() const override { return true; }
        void ShareShaderUniforms(const std::string& json, bool isAttached) override
        {
            shared = json;
            attached = isAttached;
        }
        void RecomputeChannelStatistics() override { ++recomputed; }
    } sharing;
    volume.ToggleIntensityByChannel(1, false, &sharing);
    EXPECT_FLOAT_EQ(brightness->value[1], -19.0f);
    EXPECT_NE(sharing.shared.find("\"u_intensity_rgb\""), std::string::npos) << sharing.shared;
    EXPECT_TRUE(sharing.attached);
    sharing.playing = true;
    sharing.shared.clear();
    volume.ToggleIntensityByChannel(1, true, &sharing);
    EXPECT_FLOAT_EQ(brightness->value[1], 0.25f);
    EXPECT_TRUE(sharing.shared.empty());
    EXPECT_EQ(sharing.recomputed, 2);
    // Channel 3 uses the fourth brightness slider; channels beyond 3 are refused.
    volume.ToggleIntensityByChannel(3, false, nullptr);
    EXPECT_FLOAT_EQ(volume.FindFloatParameter("Brightness  Ch. 4")->value, -19.0f);
    volume.ToggleThresholdByChannel(4, false);

    // Defaults: whole window, no threshold, unit brightness and contrast.
    high->value[1] = 0.0f;
    low->value[1] = -4.0f;
    brightness->value[1] = 0.0f;
    const auto [lo, hi] = volume.GetNativeThresholds(2);
    EXPECT_NEAR(lo[0], 1.5259022e-05f, 1e-7f);
    EXPECT_NEAR(hi[0], 1.0f, 1e-5f);
    EXPECT_EQ(lo[2], 0.0f);
    EXPECT_EQ(hi[3], 0.0f);
    const auto single = volume.GetNativeThresholds(1);
    EXPECT_EQ(single.first, glm::vec4(single.first.x));
}
