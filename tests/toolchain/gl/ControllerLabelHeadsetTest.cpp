#include "toolchain/ControllerLabel.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/BuiltResourceArchive.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/ComponentTypeIndex.h"
#include "toolchain/ControllerLabelFakes.h"
#include "toolchain/Toolchain.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/HeadsetDeviceFactory.h"
#include "vrselector/VRSelector.h"
#include "ScriptedHeadsetFactory.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each hand's move tool draws its three-axis gizmo at the tip: three lines of two
// indices per hand.
constexpr size_t kGizmoLineIndices = 2 * 3 * 2;
using ZvTest::FakeRadialMenu;
using ZvTest::ScriptedController;
using ZvTest::ScriptedVRDevice;

// Hands out empty textures of the requested size, in place of rendered labels.
class RecordingLabelTextures : public ILabelTextureFactory
{
public:
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&, const glm::vec4&, int,
                                                 glm::ivec2& size, bool) override
    {
        texts.push_back(text);
        sizes.push_back(size);
        std::shared_ptr<TQ::Texture> texture = TQ::Texture::Create();
        texture->SetSize(uint32_t(size.x), uint32_t(size.y));
        return texture;
    }

    std::vector<std::string> texts;
    std::vector<glm::ivec2> sizes;
};

class NoExhibit : public IExhibitMode
{
public:
    bool GetIsExhibitMode() const override { return false; }
};

// Core's toolchain over the shipped tools and label constants, with a scripted
// headset holding a controller in each hand.
class ControllerLabelHeadsetTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        // The fonts that Core's text engine loads are packed in the build's archive.
        ASSERT_TRUE(ZvTest::AddBuiltResourceArchive()) << "data.tq is missing from the build folder";
        ConfigManager::SetBoolVariable("showButtonLabels", true);
        ZvTest::LogCapture quiet;
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
    }

    void TearDown() override
    {
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    void UseHeadset(int state, int family)
    {
        ZvTest::LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        ToolchainServices services;
        services.labelTextures = &m_textures;
        services.exhibitMode = &m_exhibit;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        auto device = std::make_shared<ScriptedVRDevice>(family);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ZvTest::ScriptedHeadsetFactory>(device));
        ASSERT_TRUE(selector->TrySetState(state));
        std::tie(m_left, m_right) = device->AddHandControllers();
        device->PollEvents(m_toolchain.get());
        // What the application's neighbours of the toolchain do with a new pair.
        m_core->GetVirtualDisplay()->SetControllers(m_right, m_left);
        m_left->SetPose(glm::vec3(-0.3f, 0.0f, 1.0f), glm::mat4(1.0f));
        m_right->SetPose(glm::vec3(0.3f, 0.0f, 1.0f), glm::mat4(1.0f));
    }

    // One frame of the toolchain; answers the labels drawn, in order.
    std::vector<std::string> Frame()
    {
        m_core->GetGeometryRenderer()->Clear(false);
        m_textures.texts.clear();
        m_textures.sizes.clear();
        m_toolchain->Update(0.016f);
        return m_textures.texts;
    }

    // Every billboard of Core's renderer lies within reach of one of the controllers;
    // answers how many lie by the right one.
    size_t LabelsByRight() const
    {
        const GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
        const TQ::VRWorldTransform& world = *m_core->GetVRWorldTransform();
        const glm::vec3 right = world.TransformPoint(m_right->GetPosition());
        const glm::vec3 left = world.TransformPoint(m_left->GetPosition());
        size_t byRight = 0;
        for (const TexturedItem& billboard : renderer.GetBillboards())
        {
            const GeometryVertex& vertex = renderer.GetVertices()[size_t(billboard.vertex)];
            const glm::vec3 point(vertex.x, vertex.y, vertex.z);
            const bool nearRight = glm::distance(point, right) < 0.15f;
            EXPECT_TRUE(nearRight || glm::distance(point, left) < 0.15f);
            byRight += nearRight ? 1 : 0;
        }
        return byRight;
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    RecordingLabelTextures m_textures;
    NoExhibit m_exhibit;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
};
} // namespace

TEST_F(ControllerLabelHeadsetTest, TheActiveToolsLabelsAppearBesideBothControllers)
{
    struct Case
    {
        const char* name;
        int state;
        int family;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"HTC", VRSelector::OpenVR, TQ::VR::Vive, {"Move volume", "Move volume"}},
        {"Touch", VRSelector::Oculus, TQ::VR::Oculus, {"Move volume", "Next tool", "Move volume", "Next tool"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseHeadset(c.state, c.family);
        ASSERT_EQ(m_toolchain->GetActiveToolName(true), "transformTool");
        ASSERT_EQ(m_toolchain->GetActiveToolName(false), "transformTool");
        EXPECT_EQ(Frame(), c.labels);
        const GeometryRenderer& renderer = *m_core->GetGeometryRenderer();
        EXPECT_EQ(renderer.GetBillboards().size(), c.labels.size());
        EXPECT_EQ(renderer.GetLineIndices().size(), 2 * c.labels.size() + kGizmoLineIndices);
        EXPECT_EQ(LabelsByRight(), c.labels.size() / 2);
    }

    // Back on the desktop no label is drawn.
    ASSERT_TRUE(m_core->GetVRSelector()->TrySetState(VRSelector::Desktop));
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(m_core->GetGeometryRenderer()->GetBillboards().empty());
}

TEST_F(ControllerLabelHeadsetTest, AnOpenRadialMenuReplacesItsHandsLabels)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Vive);
    // The move tool's own radial menu, with two of its four buttons labelled.
    RadialMenuComponent* menu = m_toolchain->GetActiveTool(m_right)->GetRadialMenu();
    ASSERT_NE(menu, nullptr);
    menu->SetButtonText(RadialDirection::kUp, "Bigger");
    menu->SetButtonText(RadialDirection::kDown, "Smaller");
    menu->SetButtonText(RadialDirection::kLeft, "");
    menu->SetButtonText(RadialDirection::kRight, "");
    // The menu sits on the controller, so it stays open wherever the tip is.
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", true);

    m_core->GetVirtualDisplay()->SetViewVisible(11, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Bigger", "Smaller", "Move volume"}));
    // Only the left hand's button label keeps its leader line.
    EXPECT_EQ(m_core->GetGeometryRenderer()->GetLineIndices().size(), 2u + kGizmoLineIndices);
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", false);

    m_core->GetVirtualDisplay()->SetViewVisible(11, false);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Move volume", "Move volume"}));
}

TEST_F(ControllerLabelHeadsetTest, TheToolchainsLabelsNameTheButtonsOfAToolsRadialMenu)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Vive);
    // On the controller, the menu stays open wherever the tip is.
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", true);
    m_core->GetVirtualDisplay()->SetViewVisible(11, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"Rotate Data", "Turn On Pointer", "Reset Surfaces",
                                                 "Transform Surfaces Only", "Move volume"}));
    ConfigManager::SetBoolVariable("primaryRadialMenuTouchpadMode", false);
}

TEST_F(ControllerLabelHeadsetTest, LabelsAreMeasuredInTheirFontAndRadialOnesAtTheDefaultResolution)
{
    UseHeadset(VRSelector::OpenVR, TQ::VR::Vive);
    TextEngine& text = TextEngine::GetInstance();
    const ControllerLabel& labels = m_toolchain->GetControllerLabel();
    ASSERT_NE(labels.GetFontStyle(), 0);
    const glm::ivec2 measured = labels.GetLabelSizes().at("transformTool_trigger_str0");
    EXPECT_EQ(measured, text.MeasureString("Move volume", glm::ivec4(255), labels.GetFontStyle()));
    EXPECT_GT(measured.x, 20);
    EXPECT_GT(measured.y, 5);
    Frame();
    ASSERT_EQ(m_textures.sizes.size(), 2u);
    EXPECT_EQ(m_textures.sizes[0], measured);

    // A radial label drawn while a pass works at another resolution.
    ZvTest::FakeLabelHost host;
    ControllerLabel radial;
    radial.SetHost(&host);
    {
        ZvTest::LogCapture quiet;
        radial.LoadConstants();
    }
    radial.AddRadialMenuSlot(ComponentTypeIndex<FakeRadialMenu>());
    Tool tool(nullptr, "AnyTool");
    tool.AddComponent<FakeRadialMenu>()->texts = {{0, "Bigger"}};
    host.visibleViews = {11};
    m_right->SetIsRightHand(true);

    text.SetDPI(0, 0);
    const glm::ivec2 atDefault = text.MeasureString("Bigger", glm::ivec4(255), labels.GetFontStyle());
    text.SetDPI(200, 200);
    const glm::ivec2 atPass = text.MeasureString("Bigger", glm::ivec4(255), labels.GetFontStyle());
    ASSERT_NE(atDefault, atPass);
    radial.DrawLabel(*m_right, tool, "_up", false, 0);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].size, atDefault);
    EXPECT_EQ(text.GetDPI(), glm::ivec2(200, 200));
}
