#include "toolchain/Toolchain.h"

#include "configsettings/ConfigManager.h"
#include "support/GlmExpect.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/DefaultToolDevices.h"
#include "tqframework/camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

namespace
{
using TQ::VR::IController;
using ZvTest::FakeSession;
using ZvTest::ScriptedController;
using ZvTest::ToolchainRecord;

std::vector<std::string> SlotNames(const Toolchain& toolchain, bool hand)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < Toolchain::kSlotCount; ++slot)
    {
        const std::shared_ptr<Tool> tool = toolchain.GetSlotTool(hand, slot);
        names.push_back(tool ? tool->GetName() : "-");
    }
    return names;
}

// A toolchain without Core (the desktop, no headset) over the test tool list, with
// every neighbour faked. The two controllers are not yet reported.
class ToolchainTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ZvTest::ToolchainListFolder::Register();
        s_folder = new ZvTest::ToolchainListFolder();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetBoolVariable("isPrimaryWristHand", false);
        ConfigManager::SetFloatVariable("cutplaneAngleOffset", 0.5f);
        Load(ZvTest::ToolchainListFolder::DefaultList());
    }

    void TearDown() override { ToolchainRecord::Get().entries.clear(); }

    void Load(const std::string& list)
    {
        s_folder->Write(list);
        ZvTest::LogCapture quiet;
        m_toolchain = std::make_shared<Toolchain>(nullptr);
        m_selection.toolchain = m_toolchain.get();
        ToolchainServices services;
        services.selection = &m_selection;
        services.session = &m_session;
        services.playback = &m_playback;
        services.wrist = &m_wrist;
        m_toolchain->SetServices(services);
        m_toolchain->Init();
        m_toolchain->SetUsageReporter(&m_usage);
    }

    void Report() { m_toolchain->ControllersChanged(m_devices, m_first, m_second); }

    // Press and release of a button, held for the given time of Update.
    void QuickPress(const std::shared_ptr<ScriptedController>& controller, IController::Button button, float held)
    {
        m_toolchain->ButtonPressed(controller, nullptr, button);
        if (held > 0.0f)
            m_toolchain->Update(held);
        m_toolchain->ButtonReleased(controller, nullptr, button);
    }

    static ZvTest::ToolchainListFolder* s_folder;
    std::shared_ptr<Toolchain> m_toolchain;
    ZvTest::RecordingSelection m_selection;
    FakeSession m_session;
    ZvTest::FakePlayback m_playback;
    ZvTest::FakeWrist m_wrist;
    ZvTest::FakeUsage m_usage;
    std::shared_ptr<ScriptedController> m_first = std::make_shared<ScriptedController>("right_controller", 1);
    std::shared_ptr<ScriptedController> m_second = std::make_shared<ScriptedController>("left_controller", 0);
    TQ::VR::TrackedDeviceList m_devices{m_first, m_second};
};

ZvTest::ToolchainListFolder* ToolchainTest::s_folder = nullptr;
} // namespace

TEST_F(ToolchainTest, InitNeedsASharedOwnerAndLoadsNothingWithoutOne)
{
    Toolchain unowned(nullptr);
    EXPECT_THROW(unowned.Init(), std::bad_weak_ptr);
    EXPECT_FALSE(unowned.GetToolFactory()->GetSecondaryTool("None"));
    EXPECT_FALSE(unowned.GetMultiplayerFakeController());

    // The owned one poses its fake controller at other users' move tools.
    const TQ::VR::IControllerPtr& fake = m_toolchain->GetMultiplayerFakeController();
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->GetName(), "multiplayerFakeController");
    EXPECT_EQ(fake->GetIndex(), -1);
    EXPECT_EQ(fake->GetKind(), TQ::VR::ITrackedDevice::HandController);
    EXPECT_FALSE(fake->GetIsRightHand());
    for (const bool hand : {true, false})
        EXPECT_EQ(m_toolchain->GetToolFactory()->GetDisplayTool("transformTool", hand)->GetController(), fake);
}

TEST_F(ToolchainTest, TheFirstReportFillsBothHandsAndSetsTheHandFlags)
{
    m_first->SetIsRightHand(true);
    Report();
    const std::vector<std::string> initial{"transformTool", "CutplaneTool", "None"};
    for (const bool hand : {false, true})
    {
        SCOPED_TRACE(hand);
        EXPECT_EQ(SlotNames(*m_toolchain, hand), initial);
        EXPECT_EQ(m_toolchain->GetActiveSlot(hand), 0);
        EXPECT_EQ(m_toolchain->GetActiveToolName(hand), "transformTool");
        const std::shared_ptr<Tool> active = m_toolchain->GetSlotTool(hand, 0);
        EXPECT_EQ(active->GetHandFlag(), hand);
        EXPECT_EQ(active->GetController(), hand ? m_second : m_first);
    }
    EXPECT_EQ(m_selection.calls, (std::vector<std::string>{"0 None", "0 CutplaneTool", "0 transformTool", "1 None",
                                                           "1 CutplaneTool", "1 transformTool"}));
    EXPECT_FALSE(m_first->GetIsRightHand());
    EXPECT_TRUE(m_second->GetIsRightHand());
    EXPECT_EQ(m_toolchain->GetPrimaryController(), m_first);
    EXPECT_EQ(m_toolchain->GetSecondaryController(), m_second);
    EXPECT_EQ(m_toolchain->GetActiveTool(m_second), m_toolchain->GetSlotTool(true, 0));
    EXPECT_EQ(m_toolchain->GetActiveTool(nullptr), nullptr);

    // Every live tool of the list knows both controllers.
    for (const char* name : {"None", "transformTool", "CutplaneTool", "MeasureTool", "KeyFrameTool"})
    {
        SCOPED_TRACE(name);
        for (const auto& tool : {m_toolchain->GetToolFactory()->GetSecondaryTool(name),
                                 m_toolchain->GetToolFactory()->GetPrimaryTool(name)})
        {
            const DefaultToolDevices* devices = tool->GetComponent<DefaultToolDevices>();
            EXPECT_EQ(devices->GetPrimaryController(), m_first);
            EXPECT_EQ(devices->GetSecondaryController(), m_second);
            EXPECT_EQ(devices->GetDevices().size(), 2u);
        }
    }

    // The same report again does nothing at all.
    m_toolchain->SelectToolSlot(true, 1);
    m_selection.calls.clear();
    m_session.sent.clear();
    m_toolchain->GetToolFactory()->GetPrimaryTool("MeasureTool")->GetComponent<DefaultToolDevices>()->SetControllers(
        {}, nullptr, nullptr);
    m_first->SetIsRightHand(true);
    Report();
    EXPECT_TRUE(m_selection.calls.empty());
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_TRUE(m_first->GetIsRightHand());
    EXPECT_EQ(m_toolchain->GetToolFactory()->GetPrimaryTool("MeasureTool")->GetComponent<DefaultToolDevices>()
                  ->GetPrimaryController(),
              nullptr);
    EXPECT_EQ(m_toolchain->GetActiveSlot(true), 1);
}

TEST_F(ToolchainTest, AHandFillsItsSlotsWhenItsControllerIsFirstReported)
{
    TQ::VR::TrackedDeviceList devices{m_second};
    m_toolchain->ControllersChanged(devices, nullptr, m_second);
    EXPECT_EQ(SlotNames(*m_toolchain, true), (std::vector<std::string>{"transformTool", "CutplaneTool", "None"}));
    EXPECT_EQ(SlotNames(*m_toolchain, false), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(m_toolchain->GetPrimaryToolName(), "");

    // Later reports rebind the filled hand without refilling it.
    m_toolchain->SelectToolSlot(true, 1);
    auto other = std::make_shared<ScriptedController>("other", 3);
    m_toolchain->ControllersChanged(devices, nullptr, other);
    EXPECT_EQ(m_toolchain->GetSlotTool(true, 0)->GetController(), other);
    EXPECT_EQ(m_toolchain->GetActiveSlot(true), 1);
    m_selection.calls.clear();
    Report();
    EXPECT_EQ(m_selection.calls, (std::vector<std::string>{"0 None", "0 CutplaneTool", "0 transformTool"}));
    EXPECT_EQ(SlotNames(*m_toolchain, false), (std::vector<std::string>{"transformTool", "CutplaneTool", "None"}));
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "CutplaneTool");
}

TEST_F(ToolchainTest, EventsGoToTheActiveToolOfTheControllersHand)
{
    Report();
    m_toolchain->SelectToolSlot(false, 1);
    ToolchainRecord::Get().entries.clear();
    m_toolchain->ButtonPressed(m_first, m_second, IController::Trigger);
    m_toolchain->ButtonTouched(m_second, m_first, IController::Pad);
    m_toolchain->ButtonUntouched(m_second, m_first, IController::Pad);
    m_toolchain->ButtonReleased(m_first, m_second, IController::Trigger);
    m_toolchain->ButtonPressed(nullptr, m_first, IController::Trigger);
    std::vector<std::string> seen;
    for (const ToolchainRecord::Entry& entry : ToolchainRecord::Get().entries)
        seen.push_back(entry.tool + (entry.hand ? "/1 " : "/0 ") + entry.what);
    EXPECT_EQ(seen, (std::vector<std::string>{"CutplaneTool/0 pressed 4", "transformTool/1 touched 3",
                                              "transformTool/1 untouched 3", "CutplaneTool/0 released 4"}));
}

TEST_F(ToolchainTest, AQuickPressCyclesTheSlots)
{
    struct Case
    {
        const char* name;
        IController::Button button;
        float held;
        bool triggerHeld;
        bool demoMode;
        bool cycles;
    };
    const Case cases[] = {
        {"additional button", IController::Secondary, 0.1f, false, false, true},
        {"grip on the desktop", IController::Grip, 0.1f, false, false, true},
        {"released after 0.25 s", IController::Secondary, 0.25f, false, false, true},
        {"released after 0.26 s", IController::Secondary, 0.26f, false, false, false},
        {"trigger held", IController::Secondary, 0.1f, true, false, false},
        {"demo mode", IController::Secondary, 0.1f, false, true, false},
        {"touchpad", IController::Pad, 0.1f, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Report();
        ConfigManager::SetBoolVariable("demoMode", c.demoMode);
        m_first->SetButton(IController::Trigger, c.triggerHeld ? IController::kPressed : 0);
        m_first->vibrations.clear();
        QuickPress(m_first, c.button, c.held);
        EXPECT_EQ(m_toolchain->GetActiveSlot(false), c.cycles ? 1 : 0);
        EXPECT_EQ(m_toolchain->GetActiveSlot(true), 0);
        EXPECT_EQ(m_first->vibrations.size(), c.cycles ? 1u : 0u);
        for (const ScriptedController::Vibration& pulse : m_first->vibrations)
            EXPECT_FLOAT_EQ(pulse.strength, 0.2f);
        // The held state always clears.
        EXPECT_FALSE(m_toolchain->IsButtonHeld(false));
        EXPECT_EQ(m_toolchain->GetHeldTime(false), 0.0f);
    }
    ConfigManager::SetBoolVariable("demoMode", false);

    // The next short press goes back; the third slot holds "None" and is passed over.
    QuickPress(m_first, IController::Secondary, 0.0f);
    QuickPress(m_first, IController::Secondary, 0.0f);
    EXPECT_EQ(m_toolchain->GetActiveSlot(false), 0);
}

TEST_F(ToolchainTest, ACycleWithNothingToSwitchToStillPulses)
{
    Report();
    m_toolchain->SelectToolSlot(false, 1);
    m_toolchain->SetPrimaryTool("None");
    m_toolchain->SelectToolSlot(false, 0);
    m_toolchain->SetPrimaryTool("MeasureTool");
    EXPECT_EQ(SlotNames(*m_toolchain, false), (std::vector<std::string>{"MeasureTool", "None", "None"}));
    QuickPress(m_first, IController::Secondary, 0.0f);
    EXPECT_EQ(m_toolchain->GetActiveSlot(false), 0);
    EXPECT_EQ(m_first->vibrations.size(), 1u);

    // All three "None": still nothing to switch to.
    m_toolchain->SetPrimaryTool("None");
    EXPECT_EQ(m_toolchain->CycleToolSlot(false)->GetName(), "None");
    EXPECT_EQ(m_toolchain->GetActiveSlot(false), 0);
}

TEST_F(ToolchainTest, SettingAToolSharesTheHands)
{
    Report();
    m_session.sent.clear();
    m_playback.introCalls.clear();

    // Hand 0 sends names and its hardware type (the desktop's without a device).
    EXPECT_EQ(m_toolchain->SetPrimaryTool("MeasureTool")->GetName(), "MeasureTool");
    // Hand 1 sends the names only; the cut plane brings its angle offset along.
    m_toolchain->SetSecondaryTool("CutplaneTool");
    // Nothing when the tool is already in the hand.
    m_toolchain->SetSecondaryTool("CutplaneTool");
    EXPECT_EQ(m_session.sent,
              (std::vector<std::string>{"names MeasureTool transformTool", "hardware 5",
                                        "names MeasureTool CutplaneTool", "offset " + std::to_string(0.5f)}));

    m_session.sent.clear();
    m_toolchain->SetPrimaryTool("CutplaneTool");
    EXPECT_EQ(m_session.sent, (std::vector<std::string>{"names CutplaneTool CutplaneTool", "hardware 5",
                                                        "offset " + std::to_string(0.5f)}));

    // Leaving the key-frame tool stops its intro sequence.
    m_toolchain->SetPrimaryTool("KeyFrameTool");
    EXPECT_TRUE(m_playback.introCalls.empty());
    m_toolchain->SetPrimaryTool("None");
    EXPECT_EQ(m_playback.introCalls, std::vector<bool>{false});

    // A name the list lacks leaves the slot as it is, with one warning.
    m_session.sent.clear();
    ZvTest::LogCapture log;
    EXPECT_EQ(m_toolchain->SetPrimaryTool("NoSuchTool"), nullptr);
    EXPECT_EQ(m_toolchain->SetPrimaryTool("NoSuchTool"), nullptr);
    EXPECT_EQ(m_toolchain->GetPrimaryToolName(), "None");
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_EQ(log.Text(), "W: The tool list has no tool 'NoSuchTool'\n");
}

TEST_F(ToolchainTest, AHandWithoutControllerTakesNoToolAndSendsNothing)
{
    const std::shared_ptr<Tool> tool = m_toolchain->SetSecondaryTool("CutplaneTool");
    ASSERT_TRUE(tool);
    EXPECT_EQ(m_toolchain->GetSlotTool(true, 0), nullptr);
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_EQ(m_toolchain->GetSecondaryToolName(), "");
    EXPECT_EQ(m_toolchain->CycleToolSlot(true), nullptr);
}

TEST_F(ToolchainTest, SelectingASlotSharesTheNamesOnlyWhenTheSlotChanges)
{
    Report();
    m_session.sent.clear();
    m_selection.calls.clear();
    EXPECT_EQ(m_toolchain->SelectToolSlot(true, 1)->GetName(), "CutplaneTool");
    EXPECT_EQ(m_selection.calls, std::vector<std::string>{"1 CutplaneTool"});
    EXPECT_EQ(m_session.sent, std::vector<std::string>{"names transformTool CutplaneTool"});

    m_session.sent.clear();
    m_toolchain->SelectToolSlot(true, 1);
    EXPECT_TRUE(m_session.sent.empty());

    // Out of range: the hand stays as it is.
    for (const int index : {-1, 3})
        EXPECT_EQ(m_toolchain->SelectToolSlot(true, index)->GetName(), "CutplaneTool");
    EXPECT_EQ(m_toolchain->GetActiveSlot(true), 1);
}

TEST_F(ToolchainTest, DefaultToolsEndOnTheMoveToolInEachReportedHand)
{
    TQ::VR::TrackedDeviceList devices{m_first};
    m_toolchain->ControllersChanged(devices, m_first, nullptr);
    m_toolchain->SelectToolSlot(false, 2);
    m_selection.calls.clear();
    m_toolchain->SelectDefaultTools();
    EXPECT_EQ(m_selection.calls, (std::vector<std::string>{"0 CutplaneTool", "0 transformTool"}));
    EXPECT_EQ(SlotNames(*m_toolchain, false),
              (std::vector<std::string>{"transformTool", "CutplaneTool", "transformTool"}));
}

TEST_F(ToolchainTest, RestrictedToolsAndVRModeReset)
{
    m_toolchain->RefreshRestrictedTools();
    EXPECT_EQ(m_toolchain->GetRestrictedTools(), std::vector<std::string>{"Measure"});
    // Without a headset the live tools wait to load their models.
    EXPECT_TRUE(m_toolchain->GetToolFactory()->GetSecondaryTool("MeasureTool")->IsScenePending());

    for (const bool hand : {true, false})
    {
        const auto tool = hand ? m_toolchain->GetToolFactory()->GetInitialisedSecondaryTool("None")
                               : m_toolchain->GetToolFactory()->GetInitialisedPrimaryTool("None");
        EXPECT_FALSE(tool->IsScenePending());
    }
    m_toolchain->ResetToolsForVRMode();
    EXPECT_TRUE(m_toolchain->GetToolFactory()->GetSecondaryTool("None")->IsScenePending());
    EXPECT_TRUE(m_toolchain->GetToolFactory()->GetPrimaryTool("None")->IsScenePending());
}

TEST_F(ToolchainTest, UpdateRunsTheActiveToolsAndReportsTheirUse)
{
    m_toolchain->Update(0.1f);
    EXPECT_EQ(m_usage.keys, std::vector<std::string>{"NoToolR_NoToolL"});

    Report();
    m_toolchain->SelectToolSlot(true, 1);
    ToolchainRecord::Get().entries.clear();
    m_usage.keys.clear();
    m_toolchain->Update(0.1f);
    EXPECT_EQ(ToolchainRecord::Get().Of("update"), (std::vector<std::string>{"CutplaneTool/1", "transformTool/0"}));
    EXPECT_EQ(m_usage.keys, std::vector<std::string>{"CutplaneToolR_transformToolL"});
}

TEST_F(ToolchainTest, UpdateSharesTheHandsAndAnnouncesTheToolsWhenTheStateLacksThem)
{
    Report();
    m_first->SetPose(glm::vec3(1.0f, 2.0f, 3.0f), glm::mat4(1.0f));
    m_second->SetPose(glm::vec3(4.0f, 5.0f, 6.0f), glm::mat4(1.0f));
    m_session.userId = 1;
    struct Case
    {
        const char* name;
        std::vector<std::string> hand0;
        std::vector<std::string> hand1;
        bool resends;
    };
    const Case cases[] = {
        {"both present", {"a", "transformTool"}, {"b", "transformTool"}, false},
        {"hand-0 list empty", {}, {"b", "transformTool"}, true},
        {"own hand-1 entry empty", {"a", "transformTool"}, {"b", ""}, true},
        {"no own entry", {"a"}, {"b", "transformTool"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_session.toolNames[0] = c.hand0;
        m_session.toolNames[1] = c.hand1;
        m_session.sent.clear();
        m_toolchain->Update(0.016f);
        std::vector<std::string> expected{"hands"};
        if (c.resends)
            expected.push_back("names transformTool transformTool");
        EXPECT_EQ(m_session.sent, expected);
    }
    ZvTest::ExpectNear(glm::vec3(m_session.sentHands[0][3]), glm::vec3(1.0f, 2.0f, 3.0f));
    ZvTest::ExpectNear(glm::vec3(m_session.sentHands[1][3]), glm::vec3(4.0f, 5.0f, 6.0f));

    // Mirror mode shares the hands around the seating centre; without a user id the
    // names are not announced.
    m_session.mirror = true;
    m_session.seatingCentre = glm::vec3(1.0f, 1.0f, 1.0f);
    m_session.userId = -1;
    m_session.sent.clear();
    m_toolchain->Update(0.016f);
    EXPECT_EQ(m_session.sent, std::vector<std::string>{"hands"});
    ZvTest::ExpectNear(glm::vec3(m_session.sentHands[0][3]), glm::vec3(0.0f, 1.0f, 2.0f));

    m_session.active = false;
    m_session.sent.clear();
    m_toolchain->Update(0.016f);
    EXPECT_TRUE(m_session.sent.empty());
}

TEST_F(ToolchainTest, TheWristMenusFollowTheChosenHand)
{
    m_toolchain->UpdateWristHand();
    EXPECT_TRUE(m_wrist.placed.empty());
    Report();
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f));
    m_first->SetPose(glm::vec3(1.0f, 2.0f, 3.0f), rotation);
    m_second->SetPose(glm::vec3(-1.0f, 0.5f, 1.0f), rotation);

    constexpr float kPi = 3.14159265358979f;
    auto degrees = [&](float d) { return d * kPi / 180.0f; };
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const glm::mat4 hand1 = glm::translate(glm::mat4(1.0f), glm::vec3(-1.0f, 0.5f, 1.0f)) * rotation *
                            glm::rotate(glm::mat4(1.0f), degrees(240.0f), y) *
                            glm::rotate(glm::mat4(1.0f), degrees(-70.0f), x) *
                            glm::rotate(glm::mat4(1.0f), degrees(-60.0f), z);
    const glm::mat4 hand0 = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) * rotation *
                            glm::rotate(glm::mat4(1.0f), degrees(-90.0f), x) *
                            glm::rotate(glm::mat4(1.0f), degrees(20.0f), y);
    m_toolchain->UpdateWristHand();
    ConfigManager::SetBoolVariable("isPrimaryWristHand", true);
    m_toolchain->UpdateWristHand();
    ASSERT_EQ(m_wrist.placed.size(), 2u);
    ZvTest::ExpectNear(m_wrist.placed[0], hand1);
    ZvTest::ExpectNear(m_wrist.placed[1], hand0);
}

TEST_F(ToolchainTest, TheLocalToolsAreDrawnExceptIntoANarrationCapture)
{
    const TQ::Camera camera;
    m_toolchain->DrawToolScenes(camera);
    EXPECT_TRUE(ToolchainRecord::Get().Of("draw").empty());
    Report();
    m_toolchain->SelectToolSlot(false, 1);
    m_toolchain->DrawToolScenes(camera);
    EXPECT_EQ(ToolchainRecord::Get().Of("draw"), (std::vector<std::string>{"transformTool/1", "CutplaneTool/0"}));

    ToolchainRecord::Get().entries.clear();
    m_playback.narration = ZvTest::FakePlayback::kPlaying;
    m_playback.capturing = true;
    m_toolchain->DrawToolScenes(camera);
    EXPECT_TRUE(ToolchainRecord::Get().Of("draw").empty());
}

TEST_F(ToolchainTest, OtherUsersToolsAreDrawnAtTheirHands)
{
    const TQ::Camera camera;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto at = [](float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)); };
    m_session.userId = 0;
    m_session.clientSlots = 0x7fu | (1u << 12);
    m_session.toolNames[0] = {"", "transformTool", "CutplaneTool", "NoSuchTool", "", "transformTool"};
    m_session.toolNames[1] = {"", "CutplaneTool", "transformTool", "transformTool", "CutplaneTool", "transformTool"};
    m_session.toolNames[0].resize(13, "transformTool");
    m_session.toolNames[1].resize(13, "transformTool");
    // User 1: both hands. User 2: hand 0 at the identity, hand 1 not finite. User 3:
    // an unknown name for hand 0. User 4: no hand-0 name, hand 1 drawn. User 5: the
    // desktop. User 6: an unknown controller family, drawn as any other. User 12:
    // beyond the seats of mirror mode.
    for (int user = 1; user < 13; ++user)
    {
        m_session.users[user].hands[0] = at(float(user));
        m_session.users[user].hands[1] = at(float(user) + 0.5f);
        m_session.users[user].head = at(100.0f);
    }
    m_session.users[2].hands[0] = glm::mat4(1.0f);
    m_session.users[2].hands[1][1][1] = nan;
    m_session.users[5].hardware = 5;
    m_session.users[6].hardware = 77;

    ZvTest::LogCapture log;
    m_toolchain->NonGUIDraw(camera);
    EXPECT_EQ(ToolchainRecord::Get().Of("draw"),
              (std::vector<std::string>{"transformTool/0", "CutplaneTool/1", "transformTool/1", "CutplaneTool/1",
                                        "transformTool/0", "transformTool/1", "transformTool/0", "transformTool/1"}));
    // Peers' names cost no warnings.
    EXPECT_EQ(log.Text(), "");
    ZvTest::ExpectNear(m_toolchain->GetMultiplayerFakeController()->GetPosition(), glm::vec3(12.5f, 0, 0));

    // In mirror mode user 12 is not drawn.
    ToolchainRecord::Get().entries.clear();
    m_session.mirror = true;
    m_toolchain->NonGUIDraw(camera);
    EXPECT_EQ(ToolchainRecord::Get().Of("draw").size(), 6u);

    // Not while the client is neither connected nor local.
    ToolchainRecord::Get().entries.clear();
    m_session.state = 1;
    m_toolchain->NonGUIDraw(camera);
    EXPECT_TRUE(ToolchainRecord::Get().Of("draw").empty());
}

TEST_F(ToolchainTest, AUsersToolsHideFromAHeadRightInFrontOfTheirs)
{
    const TQ::Camera camera;
    m_session.userId = 3;
    m_session.clientSlots = 1u << 0;
    m_session.toolNames[0] = {"transformTool"};
    m_session.toolNames[1] = {""};
    m_session.users[0].hands[0] = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f));
    struct Case
    {
        const char* name;
        glm::vec3 head;
        bool mirror;
        int narration;
        bool drawn;
    };
    // Without Core the local head is at the origin; the head's Z axis points along +z.
    const Case cases[] = {
        {"close in front", glm::vec3(0.0f, 0.0f, -0.3f), false, 0, false},
        {"close behind", glm::vec3(0.0f, 0.0f, 0.3f), false, 0, true},
        {"far in front", glm::vec3(0.0f, 0.0f, -0.5f), false, 0, true},
        {"close in front, mirror mode", glm::vec3(0.0f, 0.0f, -0.3f), true, 0, true},
        {"close in front, narration user 0", glm::vec3(0.0f, 0.0f, -0.3f), false, ZvTest::FakePlayback::kPaused, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ToolchainRecord::Get().entries.clear();
        m_session.users[0].head = glm::translate(glm::mat4(1.0f), c.head);
        m_session.mirror = c.mirror;
        m_playback.narration = c.narration;
        m_toolchain->NonGUIDraw(camera);
        EXPECT_EQ(ToolchainRecord::Get().Of("draw").size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(ToolchainTest, AToolListWithoutTheRequiredPartsSkipsThemWithOneWarningEach)
{
    // No "CutplaneTool", and "None" has neither scene nor hand devices.
    Load("<tools><tool name=\"None\" order=\"0\"><component class=\"EventRecorder\"/></tool>" +
         ZvTest::ToolchainListFolder::Entry("transformTool", "Move", 1) + "</tools>");
    ZvTest::LogCapture log;
    Report();
    Report();
    EXPECT_EQ(SlotNames(*m_toolchain, false), (std::vector<std::string>{"transformTool", "-", "None"}));
    EXPECT_EQ(SlotNames(*m_toolchain, true), (std::vector<std::string>{"transformTool", "-", "None"}));
    // Cycling passes over the empty slot and "None".
    EXPECT_EQ(m_toolchain->CycleToolSlot(false)->GetName(), "transformTool");

    m_toolchain->SelectToolSlot(false, 2);
    const TQ::Camera camera;
    m_toolchain->DrawToolScenes(camera);
    m_toolchain->DrawToolScenes(camera);
    EXPECT_EQ(ToolchainRecord::Get().Of("draw"), (std::vector<std::string>{"transformTool/1", "transformTool/1"}));
    EXPECT_EQ(log.Text(), "W: The tool list has no tool 'CutplaneTool'\n"
                          "W: Tool 'None' has no hand devices component\n"
                          "W: Tool 'None' has no scene component\n");
}
