#include "toolchain/components/multiplayertool/MultiplayerToolLogic.h"
#include "toolchain/components/multiplayertool/MultiplayerToolMenuHandler.h"

#include "audio/AudioScene.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/SupplementalLibrary.h"
#include "inworld/ConfettiManager.h"
#include "menustates/MenuState.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/ClientRig.h"
#include "multiplayer/LoopbackRoom.h"
#include "multiplayer/MultiplayerClient.h"
#include "slides/SlideFiles.h"
#include "slides/SupplementalFileManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/AssetMenus.h"
#include "support/gl/FullCoreGLTest.h"
#include "taskmanager/taskmanager.h"
#include "startup/IStateProcessor.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <memory>

namespace
{
using TQ::BasicEvents::GUIAction;
using TQ::VR::IController;

// One hand's multiplayer tool in a Core whose slide folder holds a picture and two
// cards.
class MultiplayerToolTest : public ZvTest::FullCoreGLTest
{
protected:
    struct Hand
    {
        std::shared_ptr<Tool> tool;
        std::shared_ptr<ZvTest::ScriptedController> controller;
        RadialMenuComponent* radial = nullptr;
        MultiplayerToolLogic* logic = nullptr;
        MultiplayerToolMenuHandler* menu = nullptr;
        std::unique_ptr<GUIElement> root;
    };

    void SetUp() override
    {
        FullCoreGLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        const boost::filesystem::path slides = TQ::FileSystem::GetAbsolutePath("supplemental", TQ::Location::ProgramData);
        ZvTest::WriteSlidePng(slides / "a.png", 30, 20);
        ZvTest::WriteSlidePng(m_dir.Path() / "card.png", 30, 20);
        const std::string card = ZvTest::SlideFileBytes(m_dir.Path() / "card.png");
        ZvTest::WriteSlideCard(slides / "Heart.zvc", card, card, "brain");
        ZvTest::WriteSlideCard(slides / "Lung.zvc", card, card, "lung");
        ConfigManager::SetIntVariable("avatarEmotion", 0);
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        // The menus load their panels, the prompt among them, with a toolchain.
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_core->GetMenuStateMachine()->SetToolchain(m_toolchain);
        for (const bool flag : {false, true})
        {
            Hand& hand = m_hands[flag ? 1 : 0];
            hand.tool = std::make_shared<Tool>(m_core.get(), "MultiplayerTool");
            hand.tool->SetHandFlag(flag);
            hand.controller = std::make_shared<ZvTest::ScriptedController>(flag ? "right" : "left");
            hand.tool->SetController(hand.controller);
            hand.radial = hand.tool->AddComponent<RadialMenuComponent>();
            hand.logic = hand.tool->AddComponent<MultiplayerToolLogic>();
            hand.logic->Init(pugi::xml_node());
            hand.menu = hand.tool->AddComponent<MultiplayerToolMenuHandler>();
            hand.root.reset(hand.menu->LoadMenu());
            ASSERT_NE(hand.root, nullptr);
        }
    }
    void TearDown() override
    {
        TaskManager::GetInstance().RunMainThreadJobs();
        for (Hand& hand : m_hands)
        {
            hand.root.reset();
            hand.tool.reset();
        }
        if (m_core)
            m_core->GetMenuStateMachine()->SetToolchain(nullptr);
        m_toolchain.reset();
        m_core.reset();
        FullCoreGLTest::TearDown();
    }

    MultiplayerClient& Client() { return *m_core->GetMultiplayerClient(); }
    StateSync::GlobalState& Shared()
    {
        return *reinterpret_cast<StateSync::GlobalState*>(m_core->GetWorldState()->GetGlobalBytes());
    }
    int IndexOf(const std::string& name)
    {
        const auto files = m_core->GetSupplementalLibrary()->GetActiveFilesList();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].filename().string() == name)
                return static_cast<int>(i);
        return -1;
    }
    std::string PromptText(const char* element)
    {
        GUIElement* panel = m_core->GetMenuStateMachine()->GetViewPanel(MenuStateMachine::kPromptView);
        auto* label = panel ? dynamic_cast<GUILabel*>(panel->FindChild(element)) : nullptr;
        return label ? label->GetText() : std::string();
    }
    void Answer(const char* option)
    {
        GUIAction click;
        click.action = option;
        m_core->GetEventManager()->SendEvent(click, MenuStateMachine::kPromptChannel);
        TaskManager::GetInstance().RunMainThreadJobs();
    }
    static std::string Text(GUIElement* root, const std::string& name)
    {
        auto* label = root ? dynamic_cast<GUILabel*>(root->FindChild(name)) : nullptr;
        return label ? label->GetText() : std::string("<missing>");
    }
    // Joined as slot 4 with users in slots 1 and 7, without a server.
    void JoinAsFour()
    {
        MultiplayerClientTestPeer::SetUserId(Client(), 4);
        MultiplayerClientTestPeer::SetClientSlots(Client(), (1u << 1) | (1u << 4) | (1u << 7));
        Client().Unpause();
        for (Hand& hand : m_hands)
            hand.menu->Update(0.016f);
    }
    void Press(Hand& hand, IController::Button button)
    {
        hand.logic->ButtonPressed(hand.controller, nullptr, button);
    }

    // The records the joined client sent since the last call, as they travel.
    std::vector<char> SentRecords()
    {
        return ClientTest::RecordStream(MultiplayerClientTestPeer::TakeDatagrams(Client()));
    }
    // Where the first record of the type starts, or npos.
    static size_t RecordAt(const std::vector<char>& bytes, uint32_t type)
    {
        char id[4];
        std::memcpy(id, &type, sizeof(id));
        const auto found = std::search(bytes.begin(), bytes.end(), id, id + 4);
        return found == bytes.end() ? std::string::npos : static_cast<size_t>(found - bytes.begin());
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    Hand m_hands[2];
};
} // namespace

TEST_F(MultiplayerToolTest, ACardSlideAsksBeforeLaunchingAndRemembersACancel)
{
    Hand& hand = m_hands[1];
    SupplementalFileManager& slides = *m_core->GetSupplementalFileManager();
    const int heart = IndexOf("Heart.zvc");
    ASSERT_GE(heart, 0);

    // No slide: the normal buttons, no prompt.
    hand.logic->Update(0.016f);
    EXPECT_EQ(hand.radial->GetButtonText(RadialDirection::kUp), "Party Mode");
    EXPECT_EQ(hand.radial->GetButtonText(RadialDirection::kDown), "Mute");
    EXPECT_EQ(hand.radial->GetButtonText(RadialDirection::kRight), "Next Slide");
    EXPECT_EQ(hand.radial->GetButtonText(RadialDirection::kLeft), "Previous Slide");
    slides.SetSlideIndex(3);
    Press(hand, IController::Pad);
    hand.logic->Update(0.016f);
    EXPECT_TRUE(hand.logic->IsCardPromptDone());
    EXPECT_NE(PromptText("promptTitle"), "Launch project?");

    slides.SetSlideIndex(heart);
    Press(hand, IController::Pad);
    hand.logic->Update(0.016f);
    EXPECT_EQ(PromptText("promptTitle"), "Launch project?");
    EXPECT_EQ(PromptText("promptLabel"), "Are you sure you want to launch the project associated with this card?");
    Answer("promptOption1");
    EXPECT_TRUE(hand.logic->IsCardPromptDone());
    EXPECT_EQ(hand.logic->GetDeclinedCard(), "supplemental/Heart.zvc");
    hand.logic->Update(0.016f);

    // Asked again only after stepping away and back.
    Press(hand, IController::Pad);
    EXPECT_TRUE(hand.logic->IsCardPromptDone());
    slides.SetSlideIndex(IndexOf("a.png"));
    Press(hand, IController::Pad);
    hand.logic->Update(0.016f);
    slides.SetSlideIndex(heart);
    hand.logic->OnNextSlide();
    hand.logic->OnPreviousSlide();
    EXPECT_EQ(slides.GetSlideIndex(), heart);
    EXPECT_FALSE(hand.logic->IsCardPromptDone());
    hand.logic->Update(0.016f);
    EXPECT_EQ(PromptText("promptTitle"), "Launch project?");

    // Launch restores the card: its project is announced to the (local) session.
    Answer("promptOption2");
    EXPECT_EQ(hand.logic->GetDeclinedCard(), "");
    std::string opened;
    m_core->GetWorldState()->m_dynamicState.GetEntry(0, opened);
    EXPECT_EQ(opened, "brain");
}

TEST_F(MultiplayerToolTest, TheUserListShowsTheOtherUsersAndTheVolumesAct)
{
    ZvTest::LogCapture log;
    JoinAsFour();
    Hand& hand = m_hands[1];
    auto* scroll = dynamic_cast<GUIScrollWindow*>(hand.root->FindChild("user_volumes_scrollwindow"));
    ASSERT_NE(scroll, nullptr);
    std::vector<float> tops;
    scroll->ForEachChild([&](GUIElement* child) {
        if (child->GetName() == "item_root")
            for (const LayoutAnchor& anchor : child->GetLayoutAnchors())
                if (anchor.kind == 4)
                    tops.push_back(anchor.value);
    });
    EXPECT_EQ(tops, (std::vector<float>{0.0f, 165.0f}));
    EXPECT_FLOAT_EQ(scroll->GetScrollingLength(), 330.0f);
    EXPECT_NE(hand.root->FindChild("user_volume_value_1"), nullptr);
    EXPECT_NE(hand.root->FindChild("user_volume_value_7"), nullptr);
    EXPECT_EQ(hand.root->FindChild("user_volume_value_4"), nullptr);

    struct Case
    {
        std::string argument;
        float gain;
        bool inProgress;
        std::string text;
        bool muteShown;
        bool marksDirty;
    };
    for (const Case& c : {Case{"7", 1.26f, false, "1.3x", false, true}, Case{"7", 0.0f, true, "0.0x", true, false},
                          Case{"x7", 1.5f, false, "0.0x", true, false}})
    {
        SCOPED_TRACE(c.argument + " " + std::to_string(c.gain));
        Client().SetAreMenusDirty({false, false});
        GUIAction action;
        action.action = "user_volume";
        action.argument = c.argument;
        action.value1 = c.gain;
        action.inProgress = c.inProgress;
        hand.menu->OnGUIAction(action);
        EXPECT_EQ(Text(hand.root.get(), "user_volume_value_7"), c.text);
        EXPECT_EQ(hand.root->FindChild("mute_icon_7")->IsVisible(), c.muteShown);
        EXPECT_EQ(Client().GetAreMenusDirty(), std::make_pair(false, c.marksDirty));
    }
    EXPECT_FLOAT_EQ(m_core->GetAudioScene()->GetUserGain(7), 0.0f);
    EXPECT_TRUE(log.Contains("x7")) << log.Text();

    // Teleporting lands the own head on the user's head.
    glm::mat4 head = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, -1.0f, 1.5f)), 0.7f,
                                 glm::vec3(0.0f, 0.0f, 1.0f));
    std::memcpy(Shared().headTransforms[7], glm::value_ptr(head), sizeof(float) * 16);
    GUIAction teleport;
    teleport.action = "teleport_to";
    teleport.argument = "7";
    hand.menu->OnGUIAction(teleport);
    const glm::vec3 own = m_core->GetVRWorldTransform()->GetHeadPosition();
    EXPECT_NEAR(own.x, 2.0f, 1e-3f);
    EXPECT_NEAR(own.y, -1.0f, 1e-3f);
    EXPECT_NEAR(own.z, 1.5f, 1e-3f);

    // Leaving: a main-thread job that leaves the client idle and the list empty.
    GUIAction leave;
    leave.action = "disconnect_multiplayer";
    hand.menu->OnGUIAction(leave);
    EXPECT_EQ(Client().GetState(), MultiplayerClient::Connected);
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_EQ(Client().GetState(), MultiplayerClient::Idle);
    EXPECT_EQ(hand.root->FindChild("item_root"), nullptr);
}

TEST_F(MultiplayerToolTest, TheMenuActionsSetTheSharedState)
{
    Hand& hand = m_hands[1];
    const auto act = [&](const char* name, const std::string& argument = "", bool checked = false) {
        GUIAction action;
        action.action = name;
        action.argument = argument;
        action.checked = checked;
        hand.menu->OnGUIAction(action);
    };
    for (const auto& [name, index] : std::vector<std::pair<std::string, int>>{{"happy", 1}, {"Party", 0}, {"party", 4}})
    {
        Client().SetAreMenusDirty({false, false});
        act("emotion", name);
        EXPECT_EQ(ConfigManager::GetIntVariable("avatarEmotion"), index) << name;
        EXPECT_EQ(Client().GetAreMenusDirty(), std::make_pair(false, true)) << name;
    }

    // Joined: the mirror mode goes out with the table and the chairs, in this order.
    MultiplayerClientTestPeer::SetUserId(Client(), 4);
    Client().Unpause();
    SentRecords();
    act("enable_mirror_mode", "", true);
    std::vector<char> sent = SentRecords();
    const size_t mirror = RecordAt(sent, IStateProcessor::IsMirrorModeEnabled);
    const size_t table = RecordAt(sent, IStateProcessor::FurnitureSettingID);
    const size_t chairs = RecordAt(sent, IStateProcessor::ChairCount);
    ASSERT_NE(chairs, std::string::npos);
    EXPECT_LT(mirror, table);
    EXPECT_LT(table, chairs);
    EXPECT_EQ(sent[mirror + 4], 1);
    EXPECT_EQ(sent[table + 4], 1);
    EXPECT_EQ(sent[chairs + 4], 10);
    // The check box waits for the shared flag.
    EXPECT_FALSE(hand.root->FindChild("enable_mirror_mode_checkbox")->IsChecked());
    Shared().isMirrorModeEnabled = 1;
    hand.menu->Update(0.016f);
    EXPECT_TRUE(hand.root->FindChild("enable_mirror_mode_checkbox")->IsChecked());

    const MenuState* top = m_core->GetMenuStateMachine()->GetTopState();
    const uint16_t presenting = static_cast<uint16_t>(4 * 256 + (top ? top->GetType() : 0));
    for (const auto& [action, value] : std::vector<std::pair<const char*, uint16_t>>{{"set_teacher", presenting},
                                                                                     {"reset_teacher", 0}})
    {
        act(action);
        sent = SentRecords();
        const size_t at = RecordAt(sent, IStateProcessor::NarrationMenuState);
        ASSERT_NE(at, std::string::npos) << action;
        uint16_t state = 0xFFFF;
        std::memcpy(&state, sent.data() + at + 4, sizeof(state));
        EXPECT_EQ(state, value) << action;
    }
    Client().Pause();

    const bool muted = Client().GetIsMuted();
    act("mute");
    EXPECT_EQ(Client().GetIsMuted(), !muted);
}

TEST_F(MultiplayerToolTest, TheButtonsAimConfettiAndTheMenusDirtyPairRebuildsBothHands)
{
    Hand& hand = m_hands[1];
    ConfettiManager& confetti = *m_core->GetConfettiManager();
    hand.controller->SetButton(IController::Trigger, 2);
    Press(hand, IController::Trigger);
    EXPECT_EQ(confetti.GetController(), hand.controller);
    hand.logic->Update(0.016f);
    EXPECT_EQ(confetti.GetController(), hand.controller);
    // The release never reported: the next update stops aiming.
    hand.controller->SetButton(IController::Trigger, 0);
    hand.logic->Update(0.016f);
    EXPECT_EQ(confetti.GetController(), nullptr);
    EXPECT_FALSE(hand.logic->ButtonPressed(hand.controller, nullptr, IController::Grip));

    // The tool works only in a session. There the grip tells the others that this
    // hand stopped, and party mode goes out with the session's clock.
    EXPECT_TRUE(hand.logic->IsRestricted());
    MultiplayerClientTestPeer::SetUserId(Client(), 4);
    Client().Unpause();
    EXPECT_FALSE(hand.logic->IsRestricted());
    SentRecords();
    EXPECT_FALSE(hand.logic->ButtonPressed(hand.controller, nullptr, IController::Grip));
    hand.logic->OnPartyMode();
    const std::vector<char> sent = SentRecords();
    const size_t stopped = RecordAt(sent, IStateProcessor::ConfettiBuffer);
    const size_t party = RecordAt(sent, IStateProcessor::PartyMode);
    ASSERT_NE(stopped, std::string::npos);
    ASSERT_NE(party, std::string::npos);
    double start = -1.0;
    std::memcpy(&start, sent.data() + party + 4, sizeof(start));
    EXPECT_EQ(start, Client().GetTime());
    Client().Pause();
    SentRecords();
    hand.logic->ButtonPressed(hand.controller, nullptr, IController::Grip);
    EXPECT_EQ(RecordAt(SentRecords(), IStateProcessor::ConfettiBuffer), std::string::npos) << "only while joined";

    // Muting from the radial menu rebuilds both hands' pages, each once.
    for (Hand& each : m_hands)
        each.menu->Update(0.016f);
    Client().SetAreMenusDirty({false, false});
    hand.logic->OnToggleMute();
    EXPECT_EQ(Client().GetAreMenusDirty(), std::make_pair(true, true));
    for (Hand& each : m_hands)
        each.menu->Update(0.016f);
    EXPECT_EQ(Client().GetAreMenusDirty(), std::make_pair(false, false));
    hand.controller->SetButton(IController::Pad, 2);
    Press(hand, IController::Pad);
    EXPECT_TRUE(hand.logic->ButtonReleased(hand.controller, nullptr, IController::Pad));
    EXPECT_EQ(hand.radial->GetButtonText(RadialDirection::kDown), Client().GetIsMuted() ? "Unmute" : "Mute");
}

// Two members of a session on the loopback server: this engine's tool mutes its user
// and the other member's world state shows it.
TEST_F(MultiplayerToolTest, MutingInASessionReachesTheOtherMember)
{
    ZvTest::LoopbackRoom room;
    ASSERT_TRUE(room.Start());
    StateSync::WorldState otherLive;
    MultiplayerClient other(&otherLive);
    room.Join(Client());
    room.Join(other);
    const auto frame = [&] {
        Client().Update(0.016f);
        other.Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(ZvTest::WaitFor([&] { return Client().GetUserId() > 0 && other.GetUserId() > 0; }, frame));
    const int slot = Client().GetUserId();
    const auto shownMuted = [&] {
        const auto& shared = *reinterpret_cast<const StateSync::GlobalState*>(otherLive.GetGlobalBytes());
        return ((shared.mutedUsers >> slot) & 1u) != 0;
    };
    EXPECT_TRUE(ZvTest::WaitFor([&] { return shownMuted() == Client().GetIsMuted(); }, frame));
    const bool before = shownMuted();

    EXPECT_FALSE(m_hands[1].logic->IsRestricted());
    m_hands[1].logic->OnToggleMute();
    EXPECT_TRUE(ZvTest::WaitFor([&] { return shownMuted() != before; }, frame));
    EXPECT_EQ(shownMuted(), Client().GetIsMuted());

    Client().Disconnect();
    Client().Deinit();
    other.Deinit();
    room.Stop();
}
