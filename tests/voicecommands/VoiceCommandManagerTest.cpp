#include "voicecommands/VoiceCommandManager.h"

#include "inputmanager/InputManager.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using VoiceCmd::GrammarRule;
using VoiceCmd::VoiceCommandManager;

namespace
{
// A recogniser whose phrases the test scripts; it records what the manager asks.
struct FakeController : VoiceCmd::IVoiceController
{
    struct Record
    {
        std::vector<std::string> calls;
        std::vector<std::shared_ptr<VoiceCmd::JsgfGrammar>> grammars;
        std::deque<std::string> phrases;
        bool on = false;
    };

    explicit FakeController(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    void PollCommand(std::string& phrase) override
    {
        phrase.clear();
        if (!m_record->phrases.empty())
        {
            phrase = m_record->phrases.front();
            m_record->phrases.pop_front();
        }
    }
    void TurnOn() override { m_record->on = true; }
    void TurnOff() override { m_record->on = false; }
    bool IsOn() const override { return m_record->on; }
    void Start() override { m_record->calls.push_back("Start"); }
    void Stop() override { m_record->calls.push_back("Stop"); }
    bool SwitchState(int state) override
    {
        m_record->calls.push_back("Switch " + std::to_string(state));
        return true;
    }
    bool SetGrammarRule(int, std::shared_ptr<VoiceCmd::JsgfGrammar> grammar) override
    {
        m_record->grammars.push_back(grammar);
        if (!grammar || grammar->GetRoot()->IsEmpty())
            return false;
        return true;
    }

    std::shared_ptr<Record> m_record;
};

// Receives the voice commands sent through the event manager.
struct CommandLog : TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override { events.push_back(event); }
    std::vector<VoiceCmd::VoiceCommandEvent> events;
};

class VoiceCommandManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.Init([this] { return std::make_unique<FakeController>(m_record); });
        m_events.AddReceiver<VoiceCmd::VoiceCommandEvent>(&m_log);
    }

    void Press(int action) { m_input.Dispatch(VoiceCommandManager::kPushToTalkKey, action); }

    std::shared_ptr<FakeController::Record> m_record = std::make_shared<FakeController::Record>();
    // Declared before the manager, so the listeners go before their owner.
    VoiceCommandManager m_manager;
    InputManager m_input;
    TQ::EventManager m_events;
    CommandLog m_log;
};
} // namespace

TEST_F(VoiceCommandManagerTest, InitStartsOnTheBottomContextOnce)
{
    EXPECT_EQ(m_record->calls, (std::vector<std::string>{"Start", "Switch 0"}));
    m_manager.Init([] { return nullptr; });
    EXPECT_EQ(m_record->calls.size(), 2u);
}

TEST_F(VoiceCommandManagerTest, PushToTalkSwitchesOnOnlyAfterMoreThanHalfASecond)
{
    m_manager.RegisterInputListeners(m_input);
    Press(1);
    m_manager.Update(0.25f, &m_events);
    m_manager.Update(0.25f, &m_events);
    EXPECT_FALSE(m_record->on) << "exactly 500 ms held";
    m_manager.Update(0.001f, &m_events);
    EXPECT_TRUE(m_record->on) << "the frame that crosses 500 ms";

    Press(2);
    m_manager.Update(0.0f, &m_events);
    EXPECT_FALSE(m_record->on) << "the frame after the release";

    // A new press counts from zero again.
    Press(1);
    m_manager.Update(0.4f, &m_events);
    EXPECT_FALSE(m_record->on);
    m_manager.Update(0.2f, &m_events);
    EXPECT_TRUE(m_record->on);
}

TEST_F(VoiceCommandManagerTest, ContextStackSwitchesTheRecogniserAndKeepsItsBottom)
{
    m_record->calls.clear();
    m_manager.PopState();
    EXPECT_TRUE(m_record->calls.empty());
    m_manager.PushState(VoiceCommandManager::MainMenu);
    m_manager.PushState(VoiceCommandManager::ProjectView);
    m_manager.ResetStates();
    EXPECT_EQ(m_record->calls, (std::vector<std::string>{"Switch 1", "Switch 2", "Switch 1", "Switch 0"}));
    EXPECT_EQ(m_manager.GetStateStack(), std::vector<int>{0});
}

TEST_F(VoiceCommandManagerTest, ContextGrammarKeepsLiveRulesInRegistrationOrder)
{
    auto first = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    first->AddToken("annotation");
    auto gone = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    gone->AddToken("gone");
    auto last = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    last->AddToken("red");
    m_manager.RegisterRule(VoiceCommandManager::ProjectView, first);
    m_manager.RegisterRule(VoiceCommandManager::ProjectView, gone);
    m_manager.RegisterRule(VoiceCommandManager::ProjectView, last);
    gone.reset();
    m_manager.RegisterRule(VoiceCommandManager::ProjectView, std::weak_ptr<GrammarRule>());

    {
        const auto grammar = m_manager.BuildContextGrammar(VoiceCommandManager::ProjectView);
        EXPECT_EQ(grammar->GetRuleName(), "DenseVoxelViewer");
        EXPECT_EQ(grammar->RuleToString(true), "public <DenseVoxelViewer> = ((annotation)|(red))");
    }
    EXPECT_TRUE(m_manager.ActivateContext(VoiceCommandManager::ProjectView));
    m_record->grammars.clear();

    // Once every owner is gone the root is empty and the recogniser refuses it.
    first.reset();
    last.reset();
    EXPECT_FALSE(m_manager.ActivateContext(VoiceCommandManager::ProjectView));
    EXPECT_TRUE(m_record->grammars.back()->GetRoot()->GetChildren().empty());
    EXPECT_EQ(m_manager.BuildContextGrammar(7)->GetRuleName(), "");
}

TEST_F(VoiceCommandManagerTest, PhrasesBecomeEventsOfTheFirstFullyMatchingPattern)
{
    ASSERT_TRUE(m_manager.SetContextRule(5, "(annotation|room)"));
    m_record->phrases = {"red", "room", "purple", "dark red"};
    for (int frame = 0; frame < 4; ++frame)
        m_manager.Update(0.016f, &m_events);
    ASSERT_EQ(m_log.events.size(), 2u) << "\"purple\" and \"dark red\" match no pattern in full";
    EXPECT_EQ(m_log.events[0].kind, 2);
    EXPECT_EQ(m_log.events[0].words, (std::vector<std::string>{"red", "red"}));
    EXPECT_EQ(m_log.events[1].kind, 5);
    EXPECT_EQ(m_log.events[1].words[1], "room");
    EXPECT_EQ(m_manager.GetLastCommand(), "dark red");

    // An invalid pattern is refused; the earlier one still matches.
    EXPECT_FALSE(m_manager.SetContextRule(5, "(annotation|room"));
    m_record->phrases = {"annotation"};
    m_manager.Update(0.016f, &m_events);
    ASSERT_EQ(m_log.events.size(), 3u);
    EXPECT_EQ(m_log.events[2].kind, 5);
    EXPECT_EQ(m_log.events[2].words[1], "annotation");
}

TEST(VoiceCommandManagerIdleTest, WithoutARecogniserNothingIsRecognised)
{
    TQ::EventManager events;
    CommandLog log;
    events.AddReceiver<VoiceCmd::VoiceCommandEvent>(&log);
    VoiceCommandManager manager;
    manager.Update(1.0f, &events);
    manager.Init();
    ASSERT_NE(manager.GetController(), nullptr);
    EXPECT_FALSE(manager.ActivateContext(VoiceCommandManager::ProjectView));
    manager.Update(1.0f, &events);
    EXPECT_TRUE(log.events.empty());
}
