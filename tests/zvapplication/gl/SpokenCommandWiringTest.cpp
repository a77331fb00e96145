#include "WindowedApplication.h"

#include "inputmanager/InputManager.h"
#include "platform/microphone/BufferMicrophone.h"
#include "sphinxvoicecontroller/SphinxVoiceController.h"
#include "support/SpokenWords.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "voicecommands/VoiceCommandManager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

BufferMicrophone* s_spokenMicrophone = nullptr;

struct HeardCommandLog : TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override { events.push_back(event); }
    std::vector<VoiceCmd::VoiceCommandEvent> events;
};

// The engine with the real recogniser, listening to a recording in place of the
// microphone.
class SpokenCommandWiringTest : public ZvTest::WindowedApplicationTest
{
protected:
    void SetUp() override
    {
        const VoiceCmd::SphinxVoiceController::Settings defaults;
        if (!boost::filesystem::is_directory(defaults.acousticModel))
            GTEST_SKIP() << "the US English model (pocketsphinx-en-us) is not installed";
        if (!ZvTest::CanSpeakWords())
            GTEST_SKIP() << "espeak-ng and sox are needed to speak the test words";
        VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory([] {
            VoiceCmd::SphinxVoiceController::Settings settings;
            settings.grammarFile = std::string(ZV_ASSETS_DIR) + "/Sphinx_Language/Orlith_Grammar.JSGF.gram";
            auto microphone = std::make_unique<BufferMicrophone>();
            s_spokenMicrophone = microphone.get();
            return std::make_unique<VoiceCmd::SphinxVoiceController>(settings, std::move(microphone));
        });
        WindowedApplicationTest::SetUp();
    }
    void TearDown() override
    {
        WindowedApplicationTest::TearDown();
        VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory({});
        s_spokenMicrophone = nullptr;
    }
};

// "red" spoken while push-to-talk is held reaches the voice command receivers as
// the colour command.
TEST_F(SpokenCommandWiringTest, ASpokenColourReachesTheReceiversAsItsCommand)
{
    VoiceCmd::VoiceCommandManager* voice = m_core->GetVoiceCommandManager();
    ASSERT_NE(voice, nullptr);
    auto* recogniser = dynamic_cast<VoiceCmd::SphinxVoiceController*>(voice->GetController());
    ASSERT_NE(recogniser, nullptr);
    ASSERT_TRUE(recogniser->IsInitialised());
    ASSERT_NE(s_spokenMicrophone, nullptr);
    voice->PushState(VoiceCmd::VoiceCommandManager::ProjectView);
    HeardCommandLog log;
    m_core->GetEventManager()->AddReceiver<VoiceCmd::VoiceCommandEvent>(&log);

    m_core->GetInputManager()->Dispatch(VoiceCmd::VoiceCommandManager::kPushToTalkKey, 1);
    for (int frame = 0; frame < 10 && !recogniser->IsOn(); ++frame)
        m_app.Update(0.1f);
    ASSERT_TRUE(recogniser->IsOn());
    s_spokenMicrophone->Append(ZvTest::SpokenWords({"red"}));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (log.events.empty() && std::chrono::steady_clock::now() < deadline)
    {
        m_app.Update(0.025f);
        std::this_thread::sleep_for(25ms);
    }
    m_core->GetInputManager()->Dispatch(VoiceCmd::VoiceCommandManager::kPushToTalkKey, 2);
    m_app.Update(0.016f);
    EXPECT_FALSE(recogniser->IsOn());
    m_core->GetEventManager()->RemoveReceiver(&log);

    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, 2);
    EXPECT_EQ(log.events[0].words, (std::vector<std::string>{"red", "red"}));
}
} // namespace
