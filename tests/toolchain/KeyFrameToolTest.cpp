#include "TimeLapseToolFixture.h"

#include "toolchain/RadialMenuTexts.h"
#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"
#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"
#include "toolchain/components/keyframetool/KeyFrameToolScene.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <pugixml.hpp>

#include <limits>

namespace
{
using TQ::VR::IController;

constexpr float kKeyFrameFullTurn = 6.28318531f;

// The key-frame tool in hand 1 of a Core without graphics: its radial menu, scene,
// logic and page.
class KeyFrameToolTest : public ZvTest::TimeLapseToolTest
{
protected:
    void SetUp() override
    {
        TimeLapseToolTest::SetUp();
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_scene = m_tool->AddComponent<KeyFrameToolScene>();
        m_logic = m_tool->AddComponent<KeyFrameToolLogic>();
        m_tool->AddComponent<KeyFrameToolMenuHandler>();
        pugi::xml_document document;
        m_scene->Init(document);
        m_logic->Init(document);
    }

    bool Press(IController::Button button) { return m_logic->ButtonPressed(m_controller, nullptr, button); }
    void TurnDialTo(int slot)
    {
        m_scene->GetDial().m_angle[0] = (float(slot) + 0.5f) * kKeyFrameFullTurn / float(KeyFrameToolScene::kDialSlots);
        m_scene->Update(0.016f);
    }

    RadialMenuComponent* m_radial = nullptr;
    KeyFrameToolScene* m_scene = nullptr;
    KeyFrameToolLogic* m_logic = nullptr;
};

TEST(KeyFrameToolSteps, TheRadialScrubStepsWholeIntervalsAndKeepsTheRest)
{
    struct Case
    {
        bool forward;
        bool back;
        float gathered;
        int32_t step;
        float kept;
    };
    const Case cases[] = {
        {true, false, 0.12f, 200, 0.02f}, {false, true, 0.12f, -200, 0.02f}, {true, false, 0.05f, 0, 0.05f},
        {true, false, 0.5f, 1000, 0.0f},  {false, false, 0.3f, 0, 0.3f},     {true, true, 0.11f, 200, 0.01f},
    };
    for (const Case& c : cases)
    {
        float scrub = c.gathered;
        EXPECT_EQ(KeyFrameToolLogic::ScrubStep(c.forward, c.back, scrub), c.step) << c.gathered;
        EXPECT_NEAR(scrub, c.kept, 1e-6f) << c.gathered;
    }
}

TEST(KeyFrameToolSteps, TheDialStepsOneSlotAndTreatsTheWrapAsOneSlot)
{
    struct Case
    {
        int from;
        int to;
        int32_t step;
    };
    const Case cases[] = {{0, 11, 100}, {11, 0, -100}, {5, 4, 100},  {4, 5, -100},
                          {6, 6, 0},    {1, 0, 100},   {10, 11, -100}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyFrameToolScene::DialStep(c.from, c.to), c.step) << c.from << " -> " << c.to;
    EXPECT_EQ(OffsetKeyFrameTime(std::numeric_limits<int32_t>::max() - 50, 100),
              std::numeric_limits<int32_t>::max() - 50);
    // A step back past the start puts the cursor on it, wherever it stood.
    EXPECT_EQ(OffsetKeyFrameTime(40, -100), 0);
    EXPECT_EQ(OffsetKeyFrameTime(0, -100), 0);
    EXPECT_EQ(OffsetKeyFrameTime(140, -100), 40);
}

// A Core without graphics has no key-frame manager: the tool records nothing, takes
// no button and moves no time, and nothing fails.
TEST_F(KeyFrameToolTest, WithoutAKeyFrameManagerTheToolIsInert)
{
    OpenProject(1);
    EXPECT_FALSE(Press(IController::Trigger));
    m_logic->CopyPreviousKeyFrame();
    m_logic->Update(0.1f);
    TurnDialTo(11);
    EXPECT_TRUE(m_radial->GetButtonText(RadialDirection::kUp).empty());
    EXPECT_FALSE(m_radial->GetButtonCallback(RadialDirection::kDown, RadialMenuComponent::OnRelease));
    EXPECT_EQ(m_tool->GetComponent<KeyFrameToolMenuHandler>()->GetTimeline(), nullptr);
}

TEST(KeyFrameToolPage, PicksHoldsAndAxesBecomeWhatThePageStores)
{
    EXPECT_EQ(KeyFrameToolMenuHandler::PickedTime(1234, -1), 1200);
    EXPECT_EQ(KeyFrameToolMenuHandler::PickedTime(150000, 20000), 120000);
    EXPECT_EQ(KeyFrameToolMenuHandler::PickedTime(150000, -1), 100000);
    EXPECT_EQ(KeyFrameToolMenuHandler::HoldFromSeconds(1.25f), 1200);
    EXPECT_EQ(KeyFrameToolMenuHandler::HoldFromSeconds(0.09f), 0);
    EXPECT_EQ(KeyFrameToolMenuHandler::HoldFromSeconds(1e12f), std::numeric_limits<int32_t>::max() / 100 * 100);

    const auto a = KeyFrameToolMenuHandler::EventMarkerPlace(5000, 2000, 20000);
    EXPECT_FLOAT_EQ(a.left, 25.0f);
    EXPECT_FLOAT_EQ(a.width, 10.0f);
    EXPECT_FALSE(a.fixedWidth);
    const auto b = KeyFrameToolMenuHandler::EventMarkerPlace(5000, 0, 20000);
    EXPECT_TRUE(b.fixedWidth);
    EXPECT_FLOAT_EQ(b.width, 5.0f);

    EXPECT_EQ(KeyFrameToolMenuHandler::AxisName(glm::vec3(0.0f, -1.0f, 0.0f)), "y_neg");
    EXPECT_EQ(KeyFrameToolMenuHandler::AxisName(glm::vec3(1.0f, 0.0f, 0.0f)), "x_pos");
    EXPECT_EQ(KeyFrameToolMenuHandler::AxisName(glm::vec3(0.0f, 0.0f, -1.0f)), "z_neg");
    EXPECT_EQ(KeyFrameToolMenuHandler::AxisName(glm::vec3(0.6f, 0.8f, 0.0f)), "custom");
    EXPECT_EQ(KeyFrameToolMenuHandler::AxisName(glm::vec3(0.0f)), "");
}
} // namespace
