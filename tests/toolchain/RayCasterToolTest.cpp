#include "toolchain/components/raycastertool/RayCasterToolLogic.h"
#include "toolchain/components/raycastertool/RayCasterToolMenuHandler.h"

#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/RayCasterToolFakes.h"
#include "toolchain/Tool.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TQ::VR::IController;
using ZvTest::RecordingRayCasterToolHost;
using ZvTest::ScriptedController;

// Quarter and half turns with exact entries, so that no rounding decides a flip.
glm::mat4 Turn(int quarters, int axis)
{
    const int c[] = {1, 0, -1, 0};
    const int sn[] = {0, 1, 0, -1};
    const float co = float(c[((quarters % 4) + 4) % 4]);
    const float si = float(sn[((quarters % 4) + 4) % 4]);
    glm::mat4 m(1.0f);
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    m[a][a] = co;
    m[a][b] = si;
    m[b][a] = -si;
    m[b][b] = co;
    return m;
}

glm::mat4 RotationX(float degrees)
{
    return Turn(int(std::lround(degrees / 90.0f)), 0);
}

glm::mat4 RotationZ(float degrees)
{
    return Turn(int(std::lround(degrees / 90.0f)), 2);
}

void ExpectNearColumn(const glm::vec4& a, const glm::vec4& b, const std::string& what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " component " << i;
}

class RayCasterToolTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeTool(); }

    // A fresh tool over the current host.
    void MakeTool()
    {
        m_tool = std::make_shared<Tool>(nullptr, "RayCasterTool");
        m_radial = m_tool->AddComponent<RadialMenuComponent>();
        m_logic = m_tool->AddComponent<RayCasterToolLogic>();
        m_logic->SetHost(m_host);
        m_tool->SetController(m_controller);
        m_controller->SetPose(glm::vec3(0.1f, 0.2f, 0.3f), glm::mat4(1.0f));
        pugi::xml_document document;
        document.load_string("<component/>");
        m_logic->Init(document.first_child());
    }

    void Radial(int direction, int kind)
    {
        const auto callback = m_radial->GetButtonCallback(direction, kind);
        ASSERT_TRUE(callback) << direction << " " << kind;
        callback();
    }
    bool ReleaseTrigger()
    {
        return m_logic->ButtonReleased(m_controller, nullptr, IController::Trigger);
    }
    glm::vec4 Tip() const
    {
        return m_host->transformation.GetCorrectedInverseTransform() *
               glm::vec4(m_controller->GetPosition(), 1.0f);
    }

    std::shared_ptr<RecordingRayCasterToolHost> m_host = std::make_shared<RecordingRayCasterToolHost>();
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>();
    std::shared_ptr<Tool> m_tool;
    RadialMenuComponent* m_radial = nullptr;
    RayCasterToolLogic* m_logic = nullptr;
};

TEST_F(RayCasterToolTest, TheRadialMenuHasItsFourButtons)
{
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kUp), "Increase Max Distance");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kDown), "Decrease Max Distance");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kLeft), "Reset Ray Caster");
    EXPECT_EQ(m_radial->GetButtonText(RadialDirection::kRight), "Save Active Site");
}

// The width is a whole number of voxel steps of the main project's x extent, at least
// one; a project whose extent gives no step leaves it alone.
TEST_F(RayCasterToolTest, TheWidthSnapsToWholeVoxelSteps)
{
    struct Case
    {
        float stackX, voxelX, width, expected;
    };
    const Case cases[] = {
        {1000.0f, 1.0f, 0.0004f, 0.001f},   // below one step: one step
        {1000.0f, 1.0f, 0.015f, 0.015f},    // 15 steps of 0.001
        {64.0f, 1.0f, 0.015f, 0.015625f},   // one step of 1/64
        {64.0f, 1.0f, 0.05f, 0.046875f},    // the nearest multiple: 3 steps
        {128.0f, 0.5f, 0.015f, 0.015625f},  // the extent in voxels counts, not in units
        {64.0f, 0.0f, 0.05f, 0.015f},       // no step: unchanged
        {0.0f, 1.0f, 0.05f, 0.015f},        // no step: unchanged
    };
    for (const Case& c : cases)
    {
        m_logic->SetSiteSize(glm::vec3(0.015f, 0.08f, 0.015f));
        m_host->stackSize.x = c.stackX;
        m_host->voxelSizeX = c.voxelX;
        m_logic->SetSiteWidth(c.width);
        EXPECT_NEAR(m_logic->GetSiteSize().x, c.expected, 1e-7f) << c.stackX << " " << c.voxelX << " " << c.width;
        EXPECT_EQ(m_logic->GetSiteSize().z, m_logic->GetSiteSize().x);
        EXPECT_FLOAT_EQ(m_logic->GetSiteSize().y, 0.08f);
    }

    // Without a project, and for a width that is no number, nothing changes.
    m_host->stackSize.x = 64.0f;
    m_host->voxelSizeX = 1.0f;
    m_logic->SetSiteSize(glm::vec3(0.02f, 0.08f, 0.02f));
    m_logic->SetSiteWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(m_logic->GetSiteWidth(), 0.02f);
    m_host->project = false;
    m_logic->SetSiteWidth(0.5f);
    m_logic->Update(0.0f);
    EXPECT_FLOAT_EQ(m_logic->GetSiteWidth(), 0.02f);

    // The update snaps the current width every frame.
    m_host->project = true;
    m_logic->Update(0.0f);
    EXPECT_NEAR(m_logic->GetSiteWidth(), 0.015625f, 1e-7f);
}

TEST_F(RayCasterToolTest, HoldingUpOrDownChangesTheMaxDistancePerFrameWithinItsBounds)
{
    Radial(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect);
    EXPECT_TRUE(m_logic->IsIncreasing());
    for (int i = 0; i < 200; ++i)
        m_logic->Update(0.5f);
    EXPECT_FLOAT_EQ(m_logic->GetSiteSize().y, 0.5f);

    Radial(RadialDirection::kUp, BaseRadialMenuComponent::OnDeselect);
    EXPECT_FALSE(m_logic->IsIncreasing());
    m_logic->Update(0.0f);
    EXPECT_FLOAT_EQ(m_logic->GetSiteSize().y, 0.5f);

    Radial(RadialDirection::kDown, BaseRadialMenuComponent::OnSelect);
    EXPECT_TRUE(m_logic->IsDecreasing());
    EXPECT_FALSE(m_logic->IsIncreasing());
    for (int i = 0; i < 300; ++i)
    {
        m_logic->Update(0.0f);
        ASSERT_GE(m_logic->GetSiteSize().y, 0.0025f) << i;
    }
    EXPECT_FLOAT_EQ(m_logic->GetSiteSize().y, 0.0025f);
    Radial(RadialDirection::kDown, BaseRadialMenuComponent::OnRelease);
    EXPECT_FALSE(m_logic->IsDecreasing());

    // Without a project the flags do nothing, and a busy ray caster stops the change.
    Radial(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect);
    m_host->project = false;
    m_logic->Update(0.0f);
    m_host->project = true;
    ZvTest::DeliverSlabSamples(m_host->rayCaster);
    ASSERT_TRUE(m_host->rayCaster.IsBusy());
    m_logic->Update(0.0f);
    EXPECT_FLOAT_EQ(m_logic->GetSiteSize().y, 0.0025f);
}

// Locked modes keep the box on the volume's axes and give it a half turn about its x
// axis once the controller points against the locked axis; unlocked (and any mode
// outside 0..3) the box follows the controller and never turns over.
TEST_F(RayCasterToolTest, PlacementAndFlipForEveryLockMode)
{
    struct Pose
    {
        const char* name;
        glm::mat4 rotation;
    };
    // Pointing (the controller's -y) along -z, +z, +x, -x and +y.
    const Pose poses[] = {{"x+90", RotationX(90.0f)},
                          {"x-90", RotationX(-90.0f)},
                          {"z+90", RotationZ(90.0f)},
                          {"z-90", RotationZ(-90.0f)},
                          {"x180", RotationX(180.0f)}};
    struct Case
    {
        int mode;
        bool flipped[5];
    };
    const Case cases[] = {
        {0, {false, false, false, false, false}},
        {1, {false, true, false, false, false}},
        {2, {false, false, false, true, false}},
        {3, {false, false, false, false, true}},
        {7, {false, false, false, false, false}},
        {-1, {false, false, false, false, false}},
    };
    std::vector<glm::mat4> unlocked;
    for (const Case& c : cases)
    {
        m_logic->SetRayLockMode(c.mode);
        glm::mat4 unflippedPlacement(0.0f);
        bool haveUnflipped = false;
        for (size_t p = 0; p < 5; ++p)
        {
            const std::string what = "mode " + std::to_string(c.mode) + " pose " + poses[p].name;
            m_controller->SetPose(glm::vec3(0.1f, 0.2f, 0.3f), poses[p].rotation);
            m_logic->Update(0.0f);
            const glm::mat4 placement = m_logic->GetSitePlacement();
            EXPECT_EQ(m_logic->IsFlipped(), c.flipped[p]) << what;
            // The middle of the box's entry edge nearest the hand sits at the controller.
            ExpectNearColumn(placement * glm::vec4(0.0f, 1.0f, 1.0f, 1.0f), Tip(), what);

            if (c.mode < 1 || c.mode > 3)
            {
                if (c.mode == 0)
                    unlocked.push_back(placement);
                else
                    for (int k = 0; k < 4; ++k)
                        ExpectNearColumn(placement[k], unlocked[p][k], what + " as unlocked");
                continue;
            }
            if (!c.flipped[p])
            {
                if (haveUnflipped)
                    for (int k = 0; k < 4; ++k)
                        ExpectNearColumn(placement[k], unflippedPlacement[k], what + " keeps to the axes");
                unflippedPlacement = placement;
                haveUnflipped = true;
            }
        }
        if (c.mode < 1 || c.mode > 3)
            continue;
        // The flipped pose: the same box turned half about its x axis through the tip.
        for (size_t p = 0; p < 5; ++p)
            if (c.flipped[p])
            {
                m_controller->SetPose(glm::vec3(0.1f, 0.2f, 0.3f), poses[p].rotation);
                m_logic->Update(0.0f);
                const glm::mat4 flipped = m_logic->GetSitePlacement();
                const std::string what = "mode " + std::to_string(c.mode) + " flipped";
                ExpectNearColumn(flipped[0], unflippedPlacement[0], what);
                ExpectNearColumn(flipped[1], -unflippedPlacement[1], what);
                ExpectNearColumn(flipped[2], -unflippedPlacement[2], what);
                ExpectNearColumn(flipped[3] + unflippedPlacement[3], 2.0f * Tip() + glm::vec4(0, 0, 0, 0), what);
            }
    }
    // Unlocked, the box turns with the controller.
    EXPECT_NE(unlocked[0], unlocked[1]);
}

TEST_F(RayCasterToolTest, TheTriggerCastsSendsOrBothByTheSessionState)
{
    struct Case
    {
        int state;
        bool skipPreview;
        std::vector<std::string> sent;
        bool casts;
    };
    const Case cases[] = {
        {0, false, {}, true},
        {0, true, {}, true},
        {4, true, {}, true},
        {2, false, {"saved 0", "transform"}, false},
        {2, true, {"saved 0", "transform", "saved 1"}, false},
        {3, true, {"saved 0", "transform"}, true},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::to_string(c.state) + (c.skipPreview ? " skip" : " preview");
        m_host = std::make_shared<RecordingRayCasterToolHost>();
        MakeTool();
        m_host->clientState = c.state;
        m_host->rayCaster.SetSkipPreview(c.skipPreview);
        m_logic->SetSiteSize(glm::vec3(0.015f, 0.2f, 0.015f));
        m_logic->Update(0.0f);

        EXPECT_TRUE(ReleaseTrigger()) << what;
        EXPECT_EQ(m_host->sent, c.sent) << what;
        for (const glm::mat4& sent : m_host->transforms)
            EXPECT_EQ(sent, m_logic->GetSitePlacement()) << what;
        EXPECT_EQ(m_host->rayCaster.GetCasting(), c.casts) << what;
        EXPECT_EQ(m_host->intensityRequests, c.casts ? 1 : 0) << what;
        if (c.casts)
        {
            EXPECT_EQ(m_host->rayCaster.GetModelMatrix(), m_logic->GetSitePlacement()) << what;
            EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(true, true)) << what;
        }
        EXPECT_FLOAT_EQ(m_logic->GetSavedSiteSize().y, c.skipPreview ? 0.2f : 0.08f) << what;
    }
}

TEST_F(RayCasterToolTest, AReleaseIsLeftAloneWhenTheToolCannotCast)
{
    EXPECT_FALSE(m_logic->ButtonReleased(m_controller, nullptr, IController::Pad));
    m_host->project = false;
    EXPECT_FALSE(ReleaseTrigger());
    m_host->project = true;
    m_tool->SetController(nullptr);
    EXPECT_FALSE(ReleaseTrigger());
    m_tool->SetController(m_controller);

    // A cast in progress: the release is not consumed and the site stays where it is.
    m_logic->Update(0.0f);
    const glm::mat4 before = m_logic->GetSitePlacement();
    ZvTest::DeliverSlabSamples(m_host->rayCaster);
    EXPECT_FALSE(ReleaseTrigger());
    m_controller->SetPose(glm::vec3(0.5f, 0.0f, 0.0f), RotationX(90.0f));
    m_logic->Update(0.0f);
    EXPECT_EQ(m_logic->GetSitePlacement(), before);
    EXPECT_TRUE(m_host->sent.empty());
    EXPECT_EQ(m_host->intensityRequests, 0);
    EXPECT_FALSE(m_host->rayCaster.GetCasting());

    // Once it ends, the site follows again.
    m_host->rayCaster.ResetSites();
    m_logic->Update(0.0f);
    EXPECT_NE(m_logic->GetSitePlacement(), before);
    EXPECT_TRUE(ReleaseTrigger());
}

TEST_F(RayCasterToolTest, SavingNeedsACastAndCommitsItLocallyOrSendsItInASession)
{
    m_logic->Update(0.0f);
    m_logic->SetSiteSize(glm::vec3(0.015f, 0.3f, 0.015f));
    Radial(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease);
    EXPECT_TRUE(m_host->rayCaster.GetSavedSites().empty());
    EXPECT_FLOAT_EQ(m_logic->GetSavedSiteSize().y, 0.08f) << "without a cast not even the saved size changes";

    m_host->rayCaster.SetSkipPreview(false);
    ASSERT_TRUE(ReleaseTrigger());
    m_host->rayCaster.SetMenuRefreshFlags({false, false});
    Radial(RadialDirection::kRight, BaseRadialMenuComponent::OnRelease);
    EXPECT_EQ(m_host->rayCaster.GetSavedSites().size(), 1u);
    EXPECT_FALSE(m_host->rayCaster.GetCasting());
    EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(true, true));
    EXPECT_FLOAT_EQ(m_logic->GetSavedSiteSize().y, 0.3f);
    EXPECT_TRUE(m_host->sent.empty());

    // In a session only the saved flag goes out; while recording it also commits.
    m_host->clientState = 2;
    m_host->rayCaster.SetCasting(true);
    m_logic->SaveActiveSite();
    EXPECT_EQ(m_host->sent, std::vector<std::string>({"saved 1"}));
    EXPECT_EQ(m_host->rayCaster.GetSavedSites().size(), 1u);
    m_host->clientState = 3;
    m_logic->SaveActiveSite();
    EXPECT_EQ(m_host->sent, std::vector<std::string>({"saved 1", "saved 1"}));
    EXPECT_EQ(m_host->rayCaster.GetSavedSites().size(), 2u);
}

TEST_F(RayCasterToolTest, ResetRestoresTheSavedSizeAndPulsesInEveryState)
{
    struct Case
    {
        int state;
        bool project;
        std::vector<std::string> sent;
        bool resets;
    };
    const Case cases[] = {
        {0, true, {}, true},
        {2, true, {"transform identity"}, false},
        {3, true, {"transform identity"}, true},
        {0, false, {}, false},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::to_string(c.state) + (c.project ? "" : " without project");
        m_host = std::make_shared<RecordingRayCasterToolHost>();
        m_logic->SetHost(m_host);
        m_host->clientState = c.state;
        m_host->rayCaster.SetModelMatrix(glm::mat4(2.0f));
        m_host->project = c.project;
        m_controller->vibrations.clear();
        m_logic->SetSiteSize(glm::vec3(0.03f, 0.4f, 0.03f));
        Radial(RadialDirection::kUp, BaseRadialMenuComponent::OnSelect);

        Radial(RadialDirection::kLeft, BaseRadialMenuComponent::OnRelease);
        EXPECT_EQ(m_host->sent, c.sent) << what;
        EXPECT_EQ(m_host->rayCaster.GetModelMatrix() == glm::mat4(0.0f), c.resets) << what;
        EXPECT_EQ(m_host->rayCaster.GetMenuRefreshFlags(), RayCaster::ModeFlags(c.resets, c.resets)) << what;
        ASSERT_EQ(m_controller->vibrations.size(), 1u) << what;
        EXPECT_FLOAT_EQ(m_controller->vibrations[0].strength, 2.0f);
        EXPECT_EQ(m_controller->vibrations[0].axis, 0);
        EXPECT_EQ(m_logic->GetSiteSize(), glm::vec3(0.015f, 0.08f, 0.015f)) << what;
        EXPECT_FALSE(m_logic->IsIncreasing()) << what;
    }

    // Without a controller there is no pulse.
    m_tool->SetController(nullptr);
    m_logic->ResetSite();
    EXPECT_EQ(m_controller->vibrations.size(), 1u);
}

TEST(RayCasterToolTexts, FootprintThicknessAndVolume)
{
    EXPECT_EQ(RayCasterToolMenuHandler::FootprintText(0.015f, 1000.0f, "mm"), "900.00 mm2");
    EXPECT_EQ(RayCasterToolMenuHandler::FootprintText(0.5f, 2.0f, ""), "4.00 units2");
    EXPECT_EQ(RayCasterToolMenuHandler::ThicknessText(12.345f, "um"), "Thickness: 12.35 um");
    EXPECT_EQ(RayCasterToolMenuHandler::ThicknessText(1.0f, ""), "Thickness: 1.00 units");
    EXPECT_EQ(RayCasterToolMenuHandler::VolumeText(0.5f, "mm"), "Volume: 0.50 cubic mm");
}
} // namespace
