#include "toolchain/components/dvidslicetool/DVIDSliceToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUISlider.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace
{
// The DVID slice tool's page of the right hand, loaded from the shipped document.
class DVIDSliceToolMenuTest : public ZvTest::FullCoreGLTest
{
protected:
    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        GUILoader::GetInstance().SetSearchPath("Menus/");
        ConfigManager::SetIntVariable("sliceSizeR", 128);
        ConfigManager::SetIntVariable("sliceDistR", 7);
        ConfigManager::SetIntVariable("sliceSizeL", 256);
        m_controller->SetIsRightHand(true);
        m_tool->SetController(m_controller);
        m_menu = m_tool->AddComponent<DVIDSliceToolMenuHandler>();
        m_root.reset(m_menu->LoadMenu());
        ASSERT_NE(m_root, nullptr);
    }
    void TearDown() override
    {
        m_root.reset();
        m_tool.reset();
        ConfigManager::SetIntVariable("sliceSizeR", 256);
        ConfigManager::SetIntVariable("sliceDistR", 0);
        GUILoader::GetInstance().SetSearchPath("");
        FullCoreGLTest::TearDown();
    }
    void Act(const std::string& name, float value)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.value1 = value;
        m_menu->OnGUIAction(action);
    }
    std::string Text(const char* name) const
    {
        auto* label = dynamic_cast<GUILabel*>(m_root->FindChild(name));
        return label ? label->GetText() : "<none>";
    }
    float Slider(const char* name) const
    {
        auto* slider = dynamic_cast<GUISlider*>(m_root->FindChild(name));
        return slider ? slider->GetValue() : -1.0f;
    }

    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>();
    std::shared_ptr<Tool> m_tool = std::make_shared<Tool>(nullptr, "DVIDSliceTool");
    DVIDSliceToolMenuHandler* m_menu = nullptr;
    std::unique_ptr<GUIElement> m_root;
};

TEST_F(DVIDSliceToolMenuTest, ThePageShowsAndSetsTheHandsSettings)
{
    EXPECT_FLOAT_EQ(Slider("slice_size_slider"), 128.0f);
    EXPECT_EQ(Text("slice_size_value"), " 128 ");
    EXPECT_FLOAT_EQ(Slider("slice_cutplane_dist"), 7.0f);
    EXPECT_EQ(Text("slice_dist_value"), " 7 ");

    Act("slice_size", 255.9f);
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceSizeR"), 255);
    EXPECT_EQ(Text("slice_size_value"), " 255 ");
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceSizeL"), 256) << "the other hand's setting stays";
    Act("slice_dist", 12.0f);
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceDistR"), 12);
    EXPECT_EQ(Text("slice_dist_value"), " 12 ");

    // Sizes below one, negative distances and values that are no number are ignored.
    ZvTest::LogCapture log;
    Act("slice_size", 0.5f);
    Act("slice_size", std::numeric_limits<float>::quiet_NaN());
    Act("slice_dist", -1.0f);
    Act("slice_dist", std::numeric_limits<float>::infinity());
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceSizeR"), 255);
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceDistR"), 12);
    EXPECT_TRUE(log.Contains("ignores"));

    // Without a controller the page changes nothing.
    m_tool->SetController(nullptr);
    Act("slice_size", 64.0f);
    EXPECT_EQ(ConfigManager::GetIntVariable("sliceSizeR"), 255);
}
} // namespace
