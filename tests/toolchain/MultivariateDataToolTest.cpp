#include "toolchain/components/mvdtool/MultivariateDataToolLogic.h"
#include "toolchain/components/mvdtool/MultivariateDataToolMenuHandler.h"

#include "support/ScriptedVRDevice.h"
#include "toolchain/MultivariateToolFakes.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>

namespace
{
using TQ::VR::IController;
using ZvTest::RecordingMultivariateToolHost;

class MultivariateDataToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tool = std::make_shared<Tool>(nullptr, "MultivariateDataTool");
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_logic = m_tool->AddComponent<MultivariateDataToolLogic>();
        m_logic->SetHost(m_host);
        pugi::xml_document document;
        document.load_string("<component/>");
        m_logic->Init(document.first_child());
    }
    bool PressPad() { return m_logic->ButtonPressed(m_controller, nullptr, IController::Pad); }
    BaseRadialMenuComponent::Callback Release() const
    {
        return m_radial->GetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease);
    }

    std::shared_ptr<RecordingMultivariateToolHost> m_host = std::make_shared<RecordingMultivariateToolHost>();
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>();
    std::shared_ptr<Tool> m_tool;
    RadialMenuComponent* m_radial = nullptr;
    MultivariateDataToolLogic* m_logic = nullptr;
};

TEST_F(MultivariateDataToolTest, EveryPadPressRearmsTheUpButtonForThePlotsState)
{
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Hide Scatter Plot");
    ASSERT_TRUE(Release());

    const auto plot = m_host->AddPlot(1, {"a", "b"});
    m_host->source = 1;
    ASSERT_TRUE(plot->IsVisible());
    EXPECT_FALSE(PressPad()) << "the radial menu still gets the press";
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Hide Scatter Plot");
    Release()();
    EXPECT_FALSE(plot->IsVisible());

    PressPad();
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Show Scatter Plot");
    Release()();
    EXPECT_TRUE(plot->IsVisible());

    // Another button or no project leaves the button as it is; a source without a
    // plot clears it.
    m_logic->ButtonPressed(m_controller, nullptr, IController::Trigger);
    m_host->project = false;
    PressPad();
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Show Scatter Plot");
    m_host->project = true;
    m_host->source = 2;
    PressPad();
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "");
    EXPECT_FALSE(Release());
}

TEST_F(MultivariateDataToolTest, RestrictedUntilASourceHasColumns)
{
    m_host->project = false;
    EXPECT_TRUE(m_logic->IsRestricted());
    m_host->project = true;
    EXPECT_TRUE(m_logic->IsRestricted());
    m_host->AddPlot(0, {});
    m_host->AddPlot(1, {});
    EXPECT_TRUE(m_logic->IsRestricted()) << "sources without columns are skipped";
    m_host->AddPlot(3, {"volume"});
    EXPECT_FALSE(m_logic->IsRestricted());
}

TEST(MultivariateDataToolTexts, SourceLabelsAndAxisChoices)
{
    using Menu = MultivariateDataToolMenuHandler;
    EXPECT_EQ(Menu::LoadedSourceText(3), "Masks Annotations");
    EXPECT_EQ(Menu::SteppedSourceText(3), "Mask Annotation");
    EXPECT_EQ(Menu::LoadedSourceText(2), "Mask Statistics");
    EXPECT_EQ(Menu::LoadedSourceText(7), "");
    Menu::Snapshot snapshot{{"a", "b", "c"}, glm::ivec4(1, -1, 1, 9)};
    EXPECT_EQ(Menu::AxisChoice(snapshot, "b"), 1) << "the first axis that holds it";
    EXPECT_EQ(Menu::AxisChoice(snapshot, "a"), 0);
    EXPECT_EQ(Menu::AxisChoice(snapshot, "c"), 0) << "an axis beyond the table holds nothing";
}
} // namespace
