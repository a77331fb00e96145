#include "WindowedApplication.h"

#include "inputmanager/InputManager.h"
#include "support/ScriptedRecogniser.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "voicecommands/VoiceCommandManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::deque<std::string> s_heard;

struct CommandLog : TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override { events.push_back(event); }
    std::vector<VoiceCmd::VoiceCommandEvent> events;
};

class VoiceCommandWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory(
            [] { return std::make_unique<ZvTest::ScriptedRecogniser>(s_heard); });
        WindowedApplicationTest::SetUp();
    }
    void TearDown() override
    {
        WindowedApplicationTest::TearDown();
        VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory({});
        s_heard.clear();
    }
};

// A phrase the engine's recogniser hears reaches the voice command receivers in
// the frame's update; the push-to-talk key is bound.
TEST_F(VoiceCommandWiringTest, AHeardPhraseReachesTheReceiversInTheFrame)
{
    VoiceCmd::VoiceCommandManager* voice = m_core->GetVoiceCommandManager();
    ASSERT_NE(voice, nullptr);
    EXPECT_NE(dynamic_cast<ZvTest::ScriptedRecogniser*>(voice->GetController()), nullptr);
    EXPECT_EQ(m_core->GetInputManager()->GetListeners().count(VoiceCmd::VoiceCommandManager::kPushToTalkKey), 1u);

    CommandLog log;
    m_core->GetEventManager()->AddReceiver<VoiceCmd::VoiceCommandEvent>(&log);
    s_heard.push_back("blue");
    m_app.Update(0.016f);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, 2);
    EXPECT_EQ(log.events[0].words, (std::vector<std::string>{"blue", "blue"}));
}
} // namespace
