#include "VolumeActionFakes.h"

#include "support/LogCapture.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/GLTest.h"
#include "support/gl/ResourceFolder.h"

#include "foundation/voxels/renderschemes/RenderParameter.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/densevoxelactionmenustate/DenseVoxelActionMenuState.h"
#include "menustates/densevoxelactionmenustate/RenderModeBoxes.h"
#include "menustates/densevoxelactionmenustate/ValueLabels.h"
#include "misc/Base64.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqscene/RenderProxy.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDefaultThumbnail = "defaultProjectThumbnail.pvr";

TEST(VolumeActionValueLabels, ShowThreeDecimalsCutToFiveCharacters)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{0.5f, "0.500"}, {123.456f, "123.4"}, {-1.25f, "-1.25"}, {100000.0f, "10000"}};
    for (const auto& c : cases)
    {
        RenderParameter<float> parameter;
        parameter.value = c.value;
        EXPECT_EQ(FormatParameterValue(parameter), c.text) << c.value;
    }
    RenderParameter<glm::vec3> colour;
    colour.value = {0.25f, 2.0f, -3.5f};
    EXPECT_EQ(FormatVec3ParameterValue(colour, 2), "-3.50");
    EXPECT_EQ(FormatVec3ParameterValue(colour, 3), "");
    RenderParameter<glm::vec2> window;
    window.value = {0.125f, 0.75f};
    EXPECT_EQ(FormatVec2ParameterValue(window, 1), "0.750");
    EXPECT_EQ(FormatVec2ParameterValue(window, -1), "");
}

TEST(VolumeActionRenderModeBoxes, SurfaceAndAverageFollowTheModeAndItsOptions)
{
    const struct
    {
        const char* mode;
        std::vector<std::string> on;
        bool surface, average;
    } cases[] = {
        {"Surface", {}, true, false},
        {"Surface", {"MAXPROJECTION"}, true, false},
        {"Volume", {"EMISSION"}, false, false},
        {"Volume", {"GRAD", "MAXPROJECTION"}, false, false},
        {"Volume", {"GRAD"}, false, true},
        {"Volume", {}, false, true},
        {"Slice", {}, false, false},
    };
    for (const auto& c : cases)
    {
        const RenderModeBoxes boxes = DecideRenderModeBoxes(c.mode, c.on);
        EXPECT_EQ(boxes.surface, c.surface) << c.mode << " " << c.on.size();
        EXPECT_EQ(boxes.average, c.average) << c.mode << " " << c.on.size();
    }
}

// The menu document with its required elements only: no frame labels, no
// thumbnail frame, no check box for the mask preview and the buttons of two channels.
std::string MinimalDocument()
{
    std::string xml = R"(<body name="Root">
  <element name="Background" class="Static" /><element name="SliderPanel" class="Static" />
  <element name="SliderBox" class="Static" />
  <element name="FrameHzSlider" class="Slider" action="frameHzSlider" /><element name="FrameHzLabel" class="Label" />
  <element name="FrameSlider" class="Slider" action="slider_action_frame" />
  <element name="AltFrameSlider" class="Slider" action="slider_action_alt_frame" />
  <element name="PlayPauseCheckBox" class="CheckBox" /><element name="LoopCheckBox" class="CheckBox" />
  <element name="CheckBoxPanel"><element name="CheckBoxTemplate" class="CheckBox" />
    <element name="Surface" class="CheckBox" /><element name="Average" class="CheckBox" /></element>
  <element name="ChannelButtonsAnchor">
    <element name="GlobalButton" class="Button" action="channel_select" argument="g" />
    <element name="Channel1Button" class="Button" action="channel_select" argument="c1" />
    <element name="Channel2Button" class="Button" action="channel_select" argument="c2" />
  </element>)";
    for (int n = 1; n <= 3; ++n)
        xml += "<element name=\"Shader Preset " + std::to_string(n) + "\" class=\"Button\" /><element name=\"Preset " +
               std::to_string(n) + " Label\" class=\"Label\" />";
    return xml + "</body>";
}

class VolumeActionDisplayTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
        m_host.volumeProject = &m_project;
    }
    void TearDown() override
    {
        m_machine.ClearStates();
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }
    DenseVoxelActionMenuState* OpenMinimal()
    {
        m_folder.Write("volumeactionminimal/VolumeActionMenu.xml", MinimalDocument());
        // The colour names of the application's menus.
        std::ifstream colours(std::string(ZV_ASSETS_DIR) + "/Menus/_ColorVariables.xml");
        m_folder.Write("volumeactionminimal/_ColorVariables.xml",
                       std::string(std::istreambuf_iterator<char>(colours), std::istreambuf_iterator<char>()));
        GUILoader::GetInstance().SetSearchPath("volumeactionminimal/");
        return m_machine.PushState<DenseVoxelActionMenuState>();
    }
    static glm::vec4 Stored(const char* variable)
    {
        RenderProxy proxy;
        return proxy.SetColor(GUILoader::GetInstance().GetColorVariable(variable));
    }

    ZvTest::ResourceFolder m_folder;
    ZvTest::VolumeActionProject m_project;
    ZvTest::VolumeActionHost m_host;
    MenuStateMachine m_machine{m_host, m_host};
};

TEST_F(VolumeActionDisplayTest, AMenuWithoutItsOptionalElementsStillWorks)
{
    ZvTest::LogCapture log;
    m_project.frames = 4;
    m_project.current = 2;
    m_project.channelState = 3;
    DenseVoxelActionMenuState* state = OpenMinimal();
    ASSERT_NE(state->GetDocument(), nullptr);
    GUIElement* document = state->GetDocument();
    // Without their labels the frame sliders are not moved either.
    EXPECT_EQ(dynamic_cast<GUISlider*>(document->FindChild("FrameSlider"))->GetValue(), 0.0f);
    // Channel 3 has no button: nothing is highlighted.
    state->Update(0.0f);
    for (const char* name : {"GlobalButton", "Channel1Button", "Channel2Button"})
        EXPECT_EQ(document->FindChild(name)->GetProxy().GetColor(), Stored("Button")) << name;
    // The templates are missing here: each is reported once.
    EXPECT_TRUE(log.Contains("Missing file: SliderTemplate.xml"));

    // The mask preview's echo with no box changes nothing.
    TQ::BasicEvents::GUIAction echo;
    echo.action = "show_mask_octree";
    echo.value1 = -1000.0f;
    echo.checked = true;
    m_host.events.SendEvent(echo);
    EXPECT_TRUE(m_project.calls.empty());
    TQ::BasicEvents::GUIAction select;
    select.action = "channel_select";
    select.argument = "c2";
    m_host.events.SendEvent(select);
    EXPECT_EQ(m_project.channelState, 2);
    state->Update(0.0f);
    EXPECT_EQ(document->FindChild("Channel2Button")->GetProxy().GetColor(), Stored("Background"));
}

TEST_F(VolumeActionDisplayTest, DoubleSliderStepsAreOneGreyLevelOrTheSlidersOwn)
{
    DenseVoxelActionMenuState* state = m_machine.PushState<DenseVoxelActionMenuState>();
    RenderParameter<glm::vec2> window;
    window.min = {0.0f, 0.0f};
    window.max = {std::log(256.0f), std::log(256.0f)};
    window.value = {0.0f, 0.5f};
    GUIDoubleSlider slider;
    state->SetDoubleSliderSteps(slider, window);
    // The high thumb at 0.5 of 1..256: one level of 255 either way.
    EXPECT_NEAR(slider.GetMaxIncrement(), std::log(129.5 / 128.5), 1e-5);
    EXPECT_NEAR(slider.GetMaxDecrement(), std::fabs(std::log(127.5 / 128.5)), 1e-5);
    EXPECT_NEAR(slider.GetMinIncrement(), std::log(2.0), 1e-5);
    // One level below the bottom is the logarithm of zero: the slider's own step.
    EXPECT_EQ(slider.GetMinDecrement(), -1.0f);

    m_project.dataType = 1;
    state->SetDoubleSliderSteps(slider, window);
    EXPECT_NEAR(slider.GetMaxIncrement(), std::log((255.0 * (0.5 + 1.0 / 65535.0) + 1.0) / 128.5), 1e-6);
}

std::string PngBase64(int width, int height, bool oversizedHeader)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 200);
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &png, width, height, 4, pixels.data(), width * 4);
    if (oversizedHeader)
    {
        // IHDR width, big-endian, right after the signature and the chunk header.
        const uint32_t huge = 5000;
        for (int i = 0; i < 4; ++i)
            png[16 + static_cast<size_t>(i)] = static_cast<char>((huge >> (24 - 8 * i)) & 0xFF);
    }
    return Base64Encode(reinterpret_cast<const unsigned char*>(png.data()), static_cast<unsigned int>(png.size()));
}

TEST_F(VolumeActionDisplayTest, ThumbnailsDecodeOrFallBackToTheSharedDefault)
{
    DenseVoxelActionMenuState* state = m_machine.PushState<DenseVoxelActionMenuState>();
    const TQ::TexturePtr fallback = TextureManager::GetInstance().GetTexture(kDefaultThumbnail, true);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(state->GetProjectThumbnail(false), fallback);

    m_host.thumbnail = PngBase64(2, 2, false);
    const TQ::TexturePtr picture = state->GetProjectThumbnail(false);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture, fallback);
    EXPECT_EQ(picture->GetWidth(), 2u);
    GLint format = 0;
    glGetTextureLevelParameteriv(picture->GetName(), 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_SRGB8_ALPHA8);
    // The attached project's entry is its own.
    EXPECT_EQ(state->GetProjectThumbnail(true), fallback);

    for (const std::string& text : {std::string("bm90IGFuIGltYWdl"), PngBase64(1, 1, true), std::string("@@@")})
    {
        m_host.thumbnail = text;
        EXPECT_EQ(state->GetProjectThumbnail(false), fallback) << text.substr(0, 24);
    }
}
} // namespace
