#include "toolchain/components/dvidslicetool/DVIDSliceToolLogic.h"
#include "toolchain/components/dvidslicetool/DVIDSliceToolScene.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/DVIDSliceToolFakes.h"
#include "toolchain/Tool.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::RecordingDVIDSliceToolHost;

void ExpectNearVec3(const glm::vec3& a, const glm::vec3& b, const char* what)
{
    EXPECT_NEAR(glm::length(a - b), 0.0f, 1e-4f) << what << " (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                 << b.x << ", " << b.y << ", " << b.z << ")";
}

class DVIDSliceToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigManager::SetIntVariable("sliceSizeL", 10);
        ConfigManager::SetIntVariable("sliceDistL", 50);
        m_tool = std::make_shared<Tool>(nullptr, "DVIDSliceTool");
        m_logic = m_tool->AddComponent<DVIDSliceToolLogic>();
        m_logic->SetHost(m_host);
        m_tool->SetController(m_controller);
        m_controller->SetIsRightHand(false);
        m_controller->SetPose(glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }
    void TearDown() override
    {
        ConfigManager::SetIntVariable("sliceSizeL", 256);
        ConfigManager::SetIntVariable("sliceDistL", 0);
    }
    bool Press(IController::Button b) { return m_logic->ButtonPressed(m_controller, nullptr, b); }
    bool Release(IController::Button b) { return m_logic->ButtonReleased(m_controller, nullptr, b); }

    std::shared_ptr<RecordingDVIDSliceToolHost> m_host = std::make_shared<RecordingDVIDSliceToolHost>();
    std::shared_ptr<ZvTest::ScriptedController> m_controller = std::make_shared<ZvTest::ScriptedController>();
    std::shared_ptr<Tool> m_tool;
    DVIDSliceToolLogic* m_logic = nullptr;
};

// The slice's corner sits at the controller, its normal along the controller's y
// axis, its axes along the controller's -x and -z, one voxel per pixel; the cut plane
// faces back at the set distance.
TEST_F(DVIDSliceToolTest, HoldingTheTriggerReplacesTheSliceEveryFrameAndTheReleaseOnceMore)
{
    const glm::vec3 position(1.0f, 2.0f, 3.0f);
    m_controller->SetPose(position, glm::mat4(1.0f));
    EXPECT_TRUE(Press(IController::Trigger));
    for (int frame = 0; frame < 3; ++frame)
    {
        m_controller->SetPose(position + glm::vec3(float(frame), 0.0f, 0.0f), glm::mat4(1.0f));
        m_logic->Update(0.016f);
    }
    ASSERT_EQ(m_host->slices.size(), 3u);
    EXPECT_TRUE(Release(IController::Trigger));
    ASSERT_EQ(m_host->slices.size(), 4u);
    EXPECT_TRUE(m_host->anchored);
    EXPECT_TRUE(m_host->shown);

    const TransformationRay ray = m_host->transformation.TransformRay({position + glm::vec3(2, 0, 0), {0, 1, 0}});
    const DVIDSliceParams slice = m_host->slices.back();
    EXPECT_EQ(slice.width, 10);
    EXPECT_EQ(slice.height, 10);
    ExpectNearVec3(slice.firstAxis, glm::vec3(-1, 0, 0), "first axis");
    ExpectNearVec3(slice.secondAxis, glm::vec3(0, 0, -1), "second axis");
    ExpectNearVec3(slice.step, glm::vec3(0, 1, 0), "normal");
    ExpectNearVec3(slice.centre - 5.0f * slice.firstAxis - 5.0f * slice.secondAxis, ray.origin, "corner");
    const glm::vec3 q = slice.centre + slice.step * (0.5f / m_host->transformation.GetScale());
    ASSERT_EQ(m_host->planes.size(), 4u);
    ExpectNearVec3(glm::vec3(m_host->planes.back()), -slice.step, "plane normal");
    EXPECT_NEAR(m_host->planes.back().w, glm::dot(slice.step, q), 1e-4f);

    // On the Oculus runtime the controller's origin lies 0.07 behind its tip.
    m_host->selectorState = IDVIDSliceToolHost::kOculusState;
    m_logic->PlaceSlice();
    ExpectNearVec3(m_host->slices.back().centre - slice.centre, glm::vec3(0.0f, 0.0f, -0.07f), "Oculus offset");
}

TEST_F(DVIDSliceToolTest, NothingIsRequestedWithoutProjectControllerOrAUsableSize)
{
    ZvTest::LogCapture log;
    m_host->project = false;
    Press(IController::Trigger);
    EXPECT_FALSE(Release(IController::Trigger));
    m_logic->Update(0.016f);
    m_host->project = true;
    m_tool->SetController(nullptr);
    EXPECT_TRUE(Release(IController::Trigger));
    m_tool->SetController(m_controller);
    ConfigManager::SetIntVariable("sliceSizeL", 0);
    m_logic->PlaceSlice();
    EXPECT_TRUE(m_host->slices.empty());
    EXPECT_TRUE(m_host->planes.empty());
    EXPECT_TRUE(log.Contains("asks for no slice"));
    EXPECT_FALSE(Press(IController::Grip));
    EXPECT_FALSE(Release(IController::Grip));
}

TEST_F(DVIDSliceToolTest, AFreeSliceScrollsInWholeStepsWithTheHand)
{
    m_logic->Update(0.016f);
    const glm::vec3 start = m_controller->GetPosition();
    m_controller->SetPose(start + glm::vec3(0.0f, 0.9f, 0.0f), glm::mat4(1.0f));
    m_logic->Update(0.016f);
    EXPECT_TRUE(m_host->steps.empty()) << "0.9 is no whole step";
    m_controller->SetPose(start + glm::vec3(0.0f, 3.4f, 0.0f), glm::mat4(1.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->steps, std::vector<int>({2}));
    m_controller->SetPose(start, glm::mat4(1.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->steps, std::vector<int>({2, -3}));

    // Anchored, the hand does not scroll it.
    m_host->anchored = true;
    m_controller->SetPose(start + glm::vec3(0.0f, 5.0f, 0.0f), glm::mat4(1.0f));
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->steps.size(), 2u);
}

TEST_F(DVIDSliceToolTest, ALongTouchpadHoldHidesTheSliceAndTheReleaseStillToggles)
{
    m_host->shown = true;
    m_host->anchored = true;
    EXPECT_TRUE(Press(IController::Pad));
    m_logic->Update(0.6f);
    EXPECT_TRUE(m_host->shown);
    m_logic->Update(0.6f);
    EXPECT_FALSE(m_host->shown);
    m_logic->Update(0.6f);
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
    EXPECT_FLOAT_EQ(m_controller->vibrations[0].strength, 0.5f);
    EXPECT_FALSE(Release(IController::Pad)) << "never consumed";
    EXPECT_FALSE(m_host->anchored);
    Press(IController::Pad);
    Release(IController::Pad);
    EXPECT_TRUE(m_host->anchored);
}

TEST_F(DVIDSliceToolTest, WithoutASourceTheToolIsRestrictedAndSaysSo)
{
    EXPECT_FALSE(m_logic->IsRestricted());
    m_host->open = false;
    EXPECT_TRUE(m_logic->IsRestricted());
    m_logic->Update(0.016f);
    ASSERT_EQ(m_host->hints.size(), 1u);
    EXPECT_GT(m_host->hints[0].y, 0.0f) << "above the tip";
    EXPECT_TRUE(m_host->slices.empty());
    m_host->project = false;
    EXPECT_FALSE(m_logic->IsRestricted());
    m_logic->Update(0.016f);
    EXPECT_EQ(m_host->hints.size(), 1u);
}

TEST(DVIDSliceToolScene, TheDialStepsAnAnchoredSliceByOneSlot)
{
    EXPECT_EQ(DVIDSliceToolScene::DialStep(5, 0), 1);
    EXPECT_EQ(DVIDSliceToolScene::DialStep(0, 5), -1);
    EXPECT_EQ(DVIDSliceToolScene::DialStep(2, 3), 1);
    EXPECT_EQ(DVIDSliceToolScene::DialStep(0, 2), 0);
    EXPECT_EQ(DVIDSliceToolScene::DialStep(4, 4), 0);

    auto host = std::make_shared<RecordingDVIDSliceToolHost>();
    auto controller = std::make_shared<ZvTest::ScriptedController>();
    Tool tool(nullptr, "DVIDSliceTool");
    tool.SetController(controller);
    DVIDSliceToolScene* scene = tool.AddComponent<DVIDSliceToolScene>();
    scene->SetHost(host);
    pugi::xml_document document;
    document.load_string("<component/>");
    scene->Init(document.first_child());
    EXPECT_TRUE(scene->ButtonTouched(controller, nullptr, IController::Pad));
    EXPECT_TRUE(scene->ButtonUntouched(controller, nullptr, IController::Trigger));

    const float slot = scene->GetDial().SlotWidth(0);
    const auto turnTo = [&](int s) {
        scene->GetDial().m_angle[0] = (float(s) + 0.5f) * slot;
        scene->Update(0.0f);
    };
    host->anchored = true;
    turnTo(5);
    turnTo(0);
    turnTo(2);
    EXPECT_EQ(host->steps, std::vector<int>({-1, 1}));
    host->anchored = false;
    turnTo(3);
    EXPECT_EQ(scene->GetLastSlot(), 2) << "kept while not anchored";
    EXPECT_EQ(host->steps.size(), 2u);
}
} // namespace
