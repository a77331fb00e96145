#include "toolchain/components/swctool/SWCToolScene.h"

#include "configsettings/ConfigManager.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>

namespace
{
using TQ::VR::IController;
using ZvTest::ScriptedController;

class SWCToolSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetBoolVariable("lockRadiusR", false);
        m_controller->SetIsRightHand(true);
        m_tool.SetController(m_controller);
        pugi::xml_document document;
        document.load_string("<component/>");
        m_scene->Init(document.first_child());
    }
    void TearDown() override { ConfigManager::SetBoolVariable("lockRadiusR", false); }

    void Touch(const glm::vec2& pad)
    {
        m_controller->SetAxis(0, pad);
        m_controller->SetButton(IController::Pad, IController::kTouched);
        m_scene->ButtonTouched(m_controller, nullptr, IController::Pad);
    }
    void Untouch()
    {
        m_controller->SetButton(IController::Pad, 0);
        m_scene->ButtonUntouched(m_controller, nullptr, IController::Pad);
    }
    // Circles the thumb a quarter turn counter-clockwise in small steps, a frame each.
    void CircleQuarterTurn(float seconds = 0.016f)
    {
        for (int step = 1; step <= 20; ++step)
        {
            const float a = 1.5707964f * float(step) / 20.0f;
            m_controller->SetAxis(0, glm::vec2(std::cos(a), std::sin(a)) * 0.9f);
            m_scene->Update(seconds);
        }
    }

    Tool m_tool{nullptr, "SWCTool"};
    SWCToolScene* m_scene = m_tool.AddComponent<SWCToolScene>();
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>("hand", 1);
};
} // namespace

TEST_F(SWCToolSceneTest, TheRadiusRingTurnsOnlyAfterATouchOfAThirdOfASecondAndNeverWhileLocked)
{
    // Slot 0 until the dial first updates.
    EXPECT_EQ(m_scene->GetRadiusValue(), 1);
    Touch(glm::vec2(0.9f, 0.0f));
    // Not yet engaged (0.27 s): circling the thumb moves nothing, and the first
    // updates switch to the radius ring and settle on its start, slot 6.
    CircleQuarterTurn(0.27f / 20.0f);
    EXPECT_FALSE(m_scene->IsEngaged());
    EXPECT_EQ(m_scene->GetRadiusValue(), 7);
    m_controller->SetAxis(0, glm::vec2(0.9f, 0.0f));
    m_scene->Update(0.016f);
    m_scene->Update(0.016f);
    m_scene->Update(0.016f);
    EXPECT_TRUE(m_scene->IsEngaged());
    const int engaged = m_scene->GetRadiusValue();
    // A quarter turn of the thumb is 0.4 x pi / 2, five slots of the ring.
    CircleQuarterTurn();
    EXPECT_GE(m_scene->GetRadiusValue(), engaged + 4);
    Untouch();

    ConfigManager::SetBoolVariable("lockRadiusR", true);
    const int locked = m_scene->GetRadiusValue();
    Touch(glm::vec2(0.9f, 0.0f));
    for (int frame = 0; frame < 30; ++frame)
        m_scene->Update(0.016f);
    EXPECT_FALSE(m_scene->IsEngaged());
    CircleQuarterTurn();
    EXPECT_EQ(m_scene->GetRadiusValue(), locked);
}

TEST_F(SWCToolSceneTest, ASetValueIsTheSlotAfterTheNextUpdateAndValuesBeyondTheRingAreClamped)
{
    Touch(glm::vec2(0.0f));
    for (const auto& [set, read] : {std::pair(12, 12), std::pair(1, 1), std::pair(50, 50), std::pair(80, 50)})
    {
        m_scene->SetRadiusValue(set);
        for (int frame = 0; frame < 40; ++frame)
            m_scene->Update(0.016f);
        EXPECT_EQ(m_scene->GetRadiusValue(), read) << set;
    }
}

TEST_F(SWCToolSceneTest, TheLabelReadsTheRadiusInTheProjectsUnits)
{
    // Value 10 is 0.03 in the room; a project drawn at half size with a skeleton
    // transform that doubles: 0.03 / 0.5 / 2.
    EXPECT_EQ(SWCToolScene::RadiusLabel(10, 0.5f, 2.0f, "um"), "<c#555555ff><b>Radius:</b></c> 0.03 <b>um</b>");
    EXPECT_EQ(SWCToolScene::RadiusLabel(50, 0.01f, 1.0f, ""), "<c#555555ff><b>Radius:</b></c> 15.00 <b></b>");
}
