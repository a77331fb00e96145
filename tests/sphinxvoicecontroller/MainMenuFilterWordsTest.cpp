#include "sphinxvoicecontroller/SphinxVoiceController.h"

#include "inputmanager/InputManager.h"
#include "platform/microphone/BufferMicrophone.h"
#include "support/LogCapture.h"
#include "support/SpokenWords.h"
#include "support/TempDir.h"
#include "tqframework/events/EventManager.h"
#include "voicecommands/VoiceCommandManager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using VoiceCmd::SphinxVoiceController;
using VoiceCmd::VoiceCommandManager;

namespace
{
using namespace std::chrono_literals;

SphinxVoiceController::Settings FilterWordsSettings()
{
    SphinxVoiceController::Settings settings;
    settings.grammarFile = std::string(ZV_ASSETS_DIR) + "/Sphinx_Language/Orlith_Grammar.JSGF.gram";
    return settings;
}

bool HasFilterWordsModel()
{
    const SphinxVoiceController::Settings settings;
    return boost::filesystem::is_directory(settings.acousticModel) &&
           boost::filesystem::is_regular_file(settings.dictionary);
}

struct FilterCommandLog : TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override { events.push_back(event); }
    std::vector<VoiceCmd::VoiceCommandEvent> events;
};
} // namespace

// The filter's words that the installed dictionary lacks come from the project's
// supplementary dictionary: spoken with push-to-talk held in the main menu, they
// reach the menu as its filter command.
TEST(MainMenuFilterWordsTest, SpokenFilterWordsReachTheManagerAsTheFilterCommand)
{
    if (!HasFilterWordsModel())
        GTEST_SKIP() << "the US English model (pocketsphinx-en-us) is not installed";
    if (!ZvTest::CanSpeakWords())
        GTEST_SKIP() << "espeak-ng and sox are needed to speak the test words";
    ZvTest::LogCapture log;
    BufferMicrophone* microphone = nullptr;
    InputManager input;
    TQ::EventManager events;
    FilterCommandLog received;
    events.AddReceiver<VoiceCmd::VoiceCommandEvent>(&received);
    {
        VoiceCommandManager manager;
        manager.Init([&microphone] {
            auto spoken = std::make_unique<BufferMicrophone>(ZvTest::SpokenWords({"show confocal", "hide c t"}));
            microphone = spoken.get();
            return std::make_unique<SphinxVoiceController>(FilterWordsSettings(), std::move(spoken));
        });
        ASSERT_NE(microphone, nullptr);
        ASSERT_TRUE(log.Contains("Sphinx")) << log.Text();
        manager.PushState(VoiceCommandManager::MainMenu);
        manager.RegisterInputListeners(input);
        // Held for more than half a second before the worker first reads the recording.
        input.Dispatch(VoiceCommandManager::kPushToTalkKey, 1);
        manager.Update(0.6f, &events);

        const auto deadline = std::chrono::steady_clock::now() + 60s;
        int afterEnd = 0;
        while (afterEnd < 10 && std::chrono::steady_clock::now() < deadline)
        {
            manager.Update(0.025f, &events);
            if (microphone->Remaining() == 0)
                ++afterEnd;
            std::this_thread::sleep_for(25ms);
        }
        input.Dispatch(VoiceCommandManager::kPushToTalkKey, 2);
        manager.Update(0.025f, &events);
    }
    ASSERT_EQ(received.events.size(), 2u) << log.Text();
    const std::vector<std::vector<std::string>> words = {{"show confocal", "show", "confocal"},
                                                         {"hide CT", "hide", "CT"}};
    for (size_t i = 0; i < words.size(); ++i)
    {
        EXPECT_EQ(received.events[i].kind, 1) << i;
        EXPECT_EQ(received.events[i].words, words[i]) << i;
    }
}

// A line whose phones the model does not know is logged and left out; the other
// words are added and all three searches install.
TEST(MainMenuFilterWordsTest, AWordWithUnknownPhonesIsLeftOutAndTheSearchesStillInstall)
{
    if (!HasFilterWordsModel())
        GTEST_SKIP() << "the US English model (pocketsphinx-en-us) is not installed";
    const ZvTest::TempDir folder;
    SphinxVoiceController::Settings settings = FilterWordsSettings();
    settings.supplementaryDictionary = (folder / "words.dict").string();
    std::ifstream shipped(std::string(ZV_ASSETS_DIR) + "/Sphinx_Language/Orlith_Words.dict");
    std::ofstream(settings.supplementaryDictionary) << shipped.rdbuf() << "zorkmid ZZ OR K\n\n;; a comment\n";

    ZvTest::LogCapture log;
    SphinxVoiceController controller(settings, std::make_unique<BufferMicrophone>(std::vector<int16_t>(16000, 0)));
    EXPECT_TRUE(log.Contains("W: The word 'zorkmid' (ZZ OR K) of '" + settings.supplementaryDictionary +
                             "' is left out: its phones are not the model's"))
        << log.Text();
    ASSERT_TRUE(controller.IsInitialised()) << log.Text();
    for (const char* search : {"DefaultCommands", "MainMenuFilter", "DenseVoxelViewer"})
        EXPECT_TRUE(controller.HasSearch(search)) << search;

    // Without the supplementary words the filter's search cannot be built.
    log.Clear();
    settings.supplementaryDictionary = (folder / "missing.dict").string();
    SphinxVoiceController without(settings, std::make_unique<BufferMicrophone>(std::vector<int16_t>(16000, 0)));
    EXPECT_TRUE(log.Contains("cannot be read")) << log.Text();
    EXPECT_FALSE(without.IsInitialised());
}
