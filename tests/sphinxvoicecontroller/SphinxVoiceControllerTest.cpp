#include "sphinxvoicecontroller/SphinxVoiceController.h"

#include "configsettings/ConfigManager.h"
#include "platform/microphone/BufferMicrophone.h"
#include "support/LogCapture.h"
#include "support/SpokenWords.h"
#include "support/TempDir.h"
#include "voicecommands/GrammarRule.h"
#include "voicecommands/IdleVoiceController.h"
#include "voicecommands/VoiceCommandManager.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using VoiceCmd::GrammarRule;
using VoiceCmd::JsgfGrammar;
using VoiceCmd::SphinxVoiceController;

namespace
{
using namespace std::chrono_literals;

std::string AssetGrammar()
{
    return std::string(ZV_ASSETS_DIR) + "/Sphinx_Language/Orlith_Grammar.JSGF.gram";
}

SphinxVoiceController::Settings TestSettings()
{
    SphinxVoiceController::Settings settings;
    settings.grammarFile = AssetGrammar();
    return settings;
}

bool HasModel()
{
    const SphinxVoiceController::Settings settings;
    return boost::filesystem::is_directory(settings.acousticModel) &&
           boost::filesystem::is_regular_file(settings.dictionary);
}

// A microphone that fails: to open, or on every read once open.
class FailingMicrophone : public Microphone
{
public:
    explicit FailingMicrophone(bool opens) : m_opens(opens) {}
    bool Open(int) override { return m_opens; }
    long Read(int16_t*, std::size_t) override { return -1; }
    void Close() override {}

private:
    bool m_opens;
};

// The project view's grammar as the manager builds it from the projects' rules: the
// base project's (annotation|room) and the voxel project's colours.
std::shared_ptr<JsgfGrammar> ProjectViewGrammar()
{
    auto base = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    base->AddToken("annotation").AddToken("room");
    auto colours = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    colours->AddToken("red").AddToken("green").AddToken("blue");
    auto root = std::make_shared<GrammarRule>(GrammarRule::Alternatives, false);
    root->AddRule(base).AddRule(colours);
    return std::make_shared<JsgfGrammar>("DenseVoxelViewer", root);
}

class SphinxVoiceControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasModel())
            GTEST_SKIP() << "the US English model (pocketsphinx-en-us) is not installed";
    }

    // A controller listening to the recording; the test keeps a view of the microphone.
    std::unique_ptr<SphinxVoiceController> Make(std::vector<int16_t> samples = {})
    {
        auto microphone = std::make_unique<BufferMicrophone>(std::move(samples));
        m_microphone = microphone.get();
        return std::make_unique<SphinxVoiceController>(TestSettings(), std::move(microphone));
    }

    // Polls as a frame loop would until the recording is used up and the worker has
    // had a few more passes; returns the phrases in the order they came out.
    static std::vector<std::string> Listen(SphinxVoiceController& controller, const BufferMicrophone& microphone)
    {
        std::vector<std::string> heard;
        int afterEnd = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (afterEnd < 10 && std::chrono::steady_clock::now() < deadline)
        {
            std::string phrase;
            controller.PollCommand(phrase);
            if (!phrase.empty())
                heard.push_back(phrase);
            if (microphone.Remaining() == 0)
                ++afterEnd;
            std::this_thread::sleep_for(25ms);
        }
        return heard;
    }

    ZvTest::LogCapture m_log;
    BufferMicrophone* m_microphone = nullptr;
};

TEST_F(SphinxVoiceControllerTest, SpokenWordsComeOutInOrderOnePerPoll)
{
    if (!ZvTest::CanSpeakWords())
        GTEST_SKIP() << "espeak-ng and sox are needed to speak the test words";
    auto controller = Make(ZvTest::SpokenWords({"annotation", "room", "red"}));
    ASSERT_TRUE(controller->IsInitialised());
    controller->Start();
    ASSERT_TRUE(controller->SwitchState(0));
    // Installed for the project view while the default context stays active.
    ASSERT_TRUE(controller->SetGrammarRule(2, ProjectViewGrammar()));
    EXPECT_EQ(controller->GetCurrentState(), 0);
    ASSERT_TRUE(controller->SwitchState(2));
    EXPECT_TRUE(controller->HasWorker());

    controller->TurnOn();
    EXPECT_EQ(Listen(*controller, *m_microphone), (std::vector<std::string>{"annotation", "room", "red"}));
    for (const char* word : {"annotation", "room", "red"})
        EXPECT_TRUE(m_log.Contains(std::string("I: \nSphinx(ON): ") + word + ", score ")) << word;
    controller->Stop();
}

TEST_F(SphinxVoiceControllerTest, WhileOffNothingIsQueuedAndWhatWasQueuedIsDropped)
{
    if (!ZvTest::CanSpeakWords())
        GTEST_SKIP() << "espeak-ng and sox are needed to speak the test words";
    auto controller = Make(ZvTest::SpokenWords({"red", "blue"}));
    ASSERT_TRUE(controller->IsInitialised());
    ASSERT_TRUE(controller->SwitchState(2));
    controller->Start();

    // Off: the worker reads the microphone but gathers nothing.
    std::string phrase;
    const std::size_t recorded = m_microphone->Remaining();
    for (int i = 0; i < 8; ++i)
    {
        controller->PollCommand(phrase);
        EXPECT_EQ(phrase, "");
        std::this_thread::sleep_for(25ms);
    }
    EXPECT_LT(m_microphone->Remaining(), recorded);
    // The rest of the recording: the words reach the queue only while on. The worker
    // wakes only on a poll, so between polls it has nothing left to do; when its line
    // is logged, the phrase waits in the queue.
    controller->TurnOn();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!m_log.Contains("Sphinx(ON)") && m_microphone->Remaining() > 0 &&
           std::chrono::steady_clock::now() < deadline)
    {
        controller->PollCommand(phrase);
        ASSERT_EQ(phrase, "") << "the test must switch off before the phrase is taken";
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(m_log.Contains("Sphinx(ON)"));
    controller->TurnOff();
    for (int i = 0; i < 40; ++i)
    {
        controller->PollCommand(phrase);
        EXPECT_EQ(phrase, "");
        std::this_thread::sleep_for(25ms);
    }
    EXPECT_EQ(m_microphone->Remaining(), 0u);
    controller->Stop();
}

TEST_F(SphinxVoiceControllerTest, AnEmptyGrammarIsRefusedWithoutTouchingTheDecoder)
{
    auto controller = Make();
    ASSERT_TRUE(controller->IsInitialised());
    controller->Start();
    ASSERT_TRUE(controller->SwitchState(1));

    auto emptyChild = std::make_shared<GrammarRule>(GrammarRule::Sequence, false);
    auto withEmptyChildren = std::make_shared<GrammarRule>(GrammarRule::Alternatives, false);
    withEmptyChildren->AddRule(emptyChild).AddToken("");
    for (const auto& root : {std::make_shared<GrammarRule>(GrammarRule::Alternatives, false), withEmptyChildren})
    {
        m_log.Clear();
        EXPECT_FALSE(controller->SetGrammarRule(1, std::make_shared<JsgfGrammar>("MainMenuFilter", root)));
        EXPECT_TRUE(m_log.Contains("W: @Sphinx.SetGrammarRule: Tried to set a empty grammar rule!"));
        // The worker was never stopped, so the decoder was left alone.
        EXPECT_FALSE(m_log.Contains("Waiting for worker to finish"));
        EXPECT_TRUE(controller->HasWorker());
    }
    EXPECT_EQ(controller->GetCurrentState(), 1);
    controller->Stop();
}

TEST_F(SphinxVoiceControllerTest, SwitchingToAContextWithoutASearchFailsCleanly)
{
    auto controller = Make();
    controller->Start();
    ASSERT_TRUE(controller->SwitchState(2));
    m_log.Clear();
    EXPECT_FALSE(controller->SwitchState(3));
    EXPECT_TRUE(m_log.Contains("W: @Sphinx.SwitchState: Failed to set search!"));
    EXPECT_EQ(controller->GetCurrentState(), 2);
    EXPECT_TRUE(controller->HasWorker());
    EXPECT_TRUE(controller->SwitchState(1));
    EXPECT_TRUE(controller->HasWorker());
    EXPECT_EQ(controller->GetCurrentState(), 1);
    controller->Stop();
}

// Switching and setting grammars with no worker running: the decoder changes, no
// worker is started.
TEST_F(SphinxVoiceControllerTest, WithoutAWorkerSearchesChangeAndNoneStarts)
{
    auto controller = Make();
    EXPECT_TRUE(controller->SwitchState(1));
    EXPECT_TRUE(controller->SetGrammarRule(2, ProjectViewGrammar()));
    EXPECT_FALSE(controller->HasWorker());
    EXPECT_EQ(controller->GetCurrentState(), 1);
    EXPECT_TRUE(controller->HasSearch("DenseVoxelViewer"));
    EXPECT_FALSE(m_log.Contains("W: "));
}

TEST_F(SphinxVoiceControllerTest, ARuleThatCannotBeBuiltKeepsThePreviousSearch)
{
    auto controller = Make();
    // A word the pronunciation dictionary lacks.
    auto rule = std::make_shared<GrammarRule>(GrammarRule::Alternatives, true);
    rule->AddToken("zqxjkv");
    auto root = std::make_shared<GrammarRule>(GrammarRule::Alternatives, false);
    root->AddRule(rule);
    EXPECT_TRUE(controller->SetGrammarRule(2, std::make_shared<JsgfGrammar>("DenseVoxelViewer", root)));
    EXPECT_TRUE(m_log.Contains("W: @Sphinx.AddNewJsgfRule: Failed to set fsg!"));
    EXPECT_TRUE(controller->HasSearch("DenseVoxelViewer"));
    EXPECT_TRUE(controller->SwitchState(2));
}

TEST_F(SphinxVoiceControllerTest, AFailedReadEndsTheWorkerAndTheRecogniserStaysOff)
{
    auto controller =
        std::make_unique<SphinxVoiceController>(TestSettings(), std::make_unique<FailingMicrophone>(true));
    ASSERT_TRUE(controller->IsInitialised());
    controller->TurnOn();
    controller->Start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string phrase;
    while (controller->IsOn() && std::chrono::steady_clock::now() < deadline)
    {
        controller->PollCommand(phrase);
        std::this_thread::sleep_for(25ms);
    }
    EXPECT_FALSE(controller->IsOn());
    EXPECT_TRUE(m_log.Contains("W: Failed to read audio.\n"));
    m_log.Clear();
    EXPECT_FALSE(controller->SwitchState(1));
    EXPECT_FALSE(controller->SetGrammarRule(2, ProjectViewGrammar()));
    EXPECT_EQ(m_log.Text().find("Failed to end utterance"), std::string::npos);
    EXPECT_TRUE(m_log.Contains("W: @Sphinx.SwitchState: Sphinx had not been initialized!"));
    controller->Stop();
    EXPECT_FALSE(controller->HasWorker());
}

// Without what it needs the controller stays uninitialised: it recognises nothing,
// refuses to switch and never starts a worker.
TEST_F(SphinxVoiceControllerTest, WithoutModelGrammarOrMicrophoneItStaysUninitialised)
{
    const ZvTest::TempDir folder;
    const std::string partialGrammar = (folder / "partial.gram").string();
    std::ofstream(partialGrammar) << "#JSGF V1.0;\ngrammar Orlith_Grammar;\npublic <DefaultCommands> = (camera);\n";
    struct Case
    {
        const char* name;
        std::string acousticModel;
        std::string grammarFile;
        bool microphoneOpens;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no model", "/nonexistent/en-us", AssetGrammar(), true, "W: Failed to init sphinx."},
        {"no microphone", TestSettings().acousticModel, AssetGrammar(), false,
         "I: No microphone can record: voice commands are off."},
        {"no grammar file", TestSettings().acousticModel, (folder / "missing.gram").string(), true,
         "W: Failed to prepare all JSGF rules."},
        {"a context missing", TestSettings().acousticModel, partialGrammar, true,
         "W: Failed to prepare all JSGF rules."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        SphinxVoiceController::Settings settings = TestSettings();
        settings.acousticModel = c.acousticModel;
        settings.grammarFile = c.grammarFile;
        SphinxVoiceController controller(settings, std::make_unique<FailingMicrophone>(c.microphoneOpens));
        EXPECT_TRUE(m_log.Contains(c.warning)) << m_log.Text();
        // A machine without a microphone is no fault of the grammar.
        if (!c.microphoneOpens)
        {
            EXPECT_FALSE(m_log.Contains("W: ")) << m_log.Text();
        }
        EXPECT_FALSE(controller.IsInitialised());
        controller.Start();
        EXPECT_FALSE(controller.HasWorker());
        controller.TurnOn();
        std::string phrase = "stale";
        controller.PollCommand(phrase);
        EXPECT_EQ(phrase, "");
        EXPECT_FALSE(controller.SwitchState(0));
        EXPECT_TRUE(m_log.Contains("W: @Sphinx.SwitchState: Sphinx had not been initialized!"));
        EXPECT_FALSE(controller.SetGrammarRule(2, ProjectViewGrammar()));
    }
}

// The manager drives an uninitialised recogniser without harm: it warns at the
// switch and its frames take no phrase.
TEST_F(SphinxVoiceControllerTest, TheManagersFramesGoOnWithoutAMicrophone)
{
    VoiceCmd::VoiceCommandManager manager;
    manager.Init([] {
        return std::make_unique<SphinxVoiceController>(TestSettings(), std::make_unique<FailingMicrophone>(false));
    });
    EXPECT_TRUE(m_log.Contains("I: No microphone can record: voice commands are off."));
    EXPECT_TRUE(m_log.Contains("W: @Sphinx.SwitchState: Sphinx had not been initialized!"));
    manager.PushState(VoiceCmd::VoiceCommandManager::ProjectView);
    EXPECT_FALSE(manager.ActivateContext(VoiceCmd::VoiceCommandManager::ProjectView));
    for (int frame = 0; frame < 3; ++frame)
    {
        manager.Update(0.016f, nullptr);
        EXPECT_EQ(manager.GetLastCommand(), "");
    }
}

// The engine does not keep a recogniser that cannot hear: it takes the idle one.
TEST_F(SphinxVoiceControllerTest, TheEngineWithoutAModelGetsTheIdleRecogniser)
{
    ConfigManager::SetStringVariable(SphinxVoiceController::kAcousticModelSetting, "/nonexistent/en-us");
    ConfigManager::SetStringVariable(SphinxVoiceController::kDictionarySetting,
                                     SphinxVoiceController::Settings().dictionary);
    ConfigManager::SetStringVariable(SphinxVoiceController::kGrammarFileSetting, AssetGrammar());
    const std::unique_ptr<VoiceCmd::IVoiceController> recogniser = SphinxVoiceController::CreateForEngine();
    EXPECT_NE(dynamic_cast<VoiceCmd::IdleVoiceController*>(recogniser.get()), nullptr);
    EXPECT_TRUE(m_log.Contains("W: Failed to init sphinx."));
}

TEST_F(SphinxVoiceControllerTest, StartAfterStopEndsAtOnce)
{
    auto controller = Make(std::vector<int16_t>(64000, 0));
    controller->Start();
    controller->Stop();
    EXPECT_FALSE(controller->HasWorker());
    const std::size_t recorded = m_microphone->Remaining();
    controller->Start();
    std::string phrase;
    for (int i = 0; i < 5; ++i)
    {
        controller->PollCommand(phrase);
        std::this_thread::sleep_for(25ms);
    }
    EXPECT_EQ(m_microphone->Remaining(), recorded);
    controller->Stop();
    EXPECT_TRUE(m_log.Contains("I: SphinxVoiceController. Done, worker is deleted"));
}

TEST_F(SphinxVoiceControllerTest, DestroyingRightAfterStartJoinsTheWorker)
{
    for (int i = 0; i < 3; ++i)
    {
        auto controller = Make();
        controller->Start();
        controller.reset();
    }
    auto controller = Make();
    controller->Start();
    controller->Stop();
    controller.reset();
    SUCCEED();
}
} // namespace
