#include "SphinxVoiceController.h"

#include "sphinxvoicecontroller/SphinxLog.h"

#include "configsettings/ConfigManager.h"
#include "platform/microphone/SphinxadMicrophone.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtexture/Clock.h"
#include "voicecommands/GrammarRule.h"
#include "voicecommands/IdleVoiceController.h"

#include <boost/circular_buffer.hpp>
#include <boost/filesystem/path.hpp>
#include <functional>
#include <sstream>
#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/jsgf.h>

namespace VoiceCmd
{
namespace
{
void Warn(const char* message)
{
    LogMessage(LogWarning, "%s", message);
    ZVLOG_LOCATION();
}

// A grammar of a few menus' commands is a few kilobytes.
constexpr std::size_t kMaxGrammarBytes = 1 << 20;

// The text of a grammar or word file; empty when it cannot be read or is implausibly large.
std::string ReadGrammarText(const std::string& path)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFileAuto(path);
    if (!file.Valid() || file.GetSize() > kMaxGrammarBytes)
        return {};
    std::string text(file.GetSize(), '\0');
    if (!file.Read(text.data(), text.size()))
        return {};
    return text;
}

// Frees a parsed grammar however the block it is used in ends.
struct ParsedGrammar
{
    explicit ParsedGrammar(jsgf_t* parsed) : grammar(parsed) {}
    ~ParsedGrammar()
    {
        if (grammar)
            jsgf_grammar_free(grammar);
    }
    ParsedGrammar(const ParsedGrammar&) = delete;
    ParsedGrammar& operator=(const ParsedGrammar&) = delete;
    jsgf_t* grammar;
};
} // namespace

SphinxVoiceController::Settings SphinxVoiceController::Settings::FromConfig()
{
    Settings settings;
    for (auto [name, value] : {std::pair{kAcousticModelSetting, &settings.acousticModel},
                               std::pair{kDictionarySetting, &settings.dictionary},
                               std::pair{kGrammarFileSetting, &settings.grammarFile}})
    {
        // An empty setting keeps the installed file.
        std::string configured = ConfigManager::GetStringVariable(name);
        if (!configured.empty())
            *value = std::move(configured);
    }
    return settings;
}

std::unique_ptr<IVoiceController> SphinxVoiceController::CreateForEngine()
{
    auto controller = std::make_unique<SphinxVoiceController>(Settings::FromConfig(),
                                                              std::make_unique<SphinxadMicrophone>());
    if (controller->IsInitialised())
        return controller;
    // Without a model or a microphone nothing can be recognised: the idle recogniser
    // follows the switches without a warning at every menu change.
    return std::make_unique<IdleVoiceController>();
}

SphinxVoiceController::SphinxVoiceController(const Settings& settings, std::unique_ptr<Microphone> microphone)
    : m_grammarFile(settings.grammarFile),
      m_supplementaryDictionary(
          !settings.supplementaryDictionary.empty()
              ? settings.supplementaryDictionary
              : (boost::filesystem::path(settings.grammarFile).parent_path() / kSupplementaryDictionaryName).string()),
      m_microphone(std::move(microphone)),
      m_searchNames{{0, "DefaultCommands"}, {1, "MainMenuFilter"}, {2, "DenseVoxelViewer"}},
      m_lastWake(TQ::GetTimeMilliseconds())
{
    RouteSphinxLog();
    const std::string sampleRate = std::to_string(kSampleRate);
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", settings.acousticModel.c_str(), "-dict",
                           settings.dictionary.c_str(), "-input_endian", "little", "-samprate", sampleRate.c_str(),
                           "-vad_threshold", "3.4", nullptr);
    m_decoder = m_config ? ps_init(m_config) : nullptr;
    if (!m_decoder)
    {
        Warn("Failed to init sphinx.");
        if (m_config)
            cmd_ln_free_r(m_config);
        m_config = nullptr;
        return;
    }
    // A machine without a microphone simply has no voice commands.
    if (!m_microphone || !m_microphone->Open(kSampleRate))
    {
        LogMessage(LogInfo, "No microphone can record: voice commands are off.");
        return;
    }
    m_microphoneOpen = true;
    if (!PrepareSearches(m_grammarFile))
    {
        Warn("Failed to prepare all JSGF rules.");
        if (m_microphoneOpen)
            m_microphone->Close();
        m_microphoneOpen = false;
        return;
    }
    m_initialised = true;
}

SphinxVoiceController::~SphinxVoiceController()
{
    if (m_worker)
        Stop();
    // An uninitialised controller may hold a decoder too: its preparation failed
    // after the decoder was built.
    if (m_microphone && m_microphoneOpen)
        m_microphone->Close();
    // The grammar search frees what an utterance holds only when the utterance ends.
    if (m_decoder && m_inUtterance)
        EndUtterance();
    if (m_decoder)
        ps_free(m_decoder);
    if (m_config)
        cmd_ln_free_r(m_config);
}

bool SphinxVoiceController::PrepareSearches(const std::string& grammarFile)
{
    m_readBuffer.assign(kReadSamples, 0);
    // Before the searches: a grammar word missing from the dictionary fails its search.
    AddSupplementaryWords(m_supplementaryDictionary);

    const std::string text = ReadGrammarText(grammarFile);
    if (text.empty())
        return false;
    const ParsedGrammar parsed(jsgf_parse_string(text.c_str(), nullptr));
    if (!parsed.grammar)
        return false;
    const float languageWeight = cmd_ln_float32_r(m_config, "-lw");
    for (const auto& [state, name] : m_searchNames)
        if (!AddNewJsgfRule(m_grammarName, name, parsed.grammar, ps_get_logmath(m_decoder), languageWeight))
            return false;
    // The manager's first switch ends an utterance: one must be running.
    return ps_set_search(m_decoder, m_searchNames.at(m_currentState).c_str()) >= 0 && StartUtterance();
}

void SphinxVoiceController::AddSupplementaryWords(const std::string& dictionaryFile)
{
    const std::string text = ReadGrammarText(dictionaryFile);
    if (text.empty())
    {
        LogMessage(LogWarning, "The supplementary pronunciations '%s' cannot be read", dictionaryFile.c_str());
        ZVLOG_LOCATION();
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word.rfind(";;", 0) == 0 || word[0] == '#')
            continue;
        std::string phones;
        for (std::string phone; fields >> phone;)
            phones += (phones.empty() ? "" : " ") + phone;
        // An existing word keeps its pronunciation; only the last word rebuilds the search.
        if (char* known = ps_lookup_word(m_decoder, word.c_str()))
        {
            ckd_free(known);
            continue;
        }
        if (phones.empty() || ps_add_word(m_decoder, word.c_str(), phones.c_str(), FALSE) < 0)
        {
            LogMessage(LogWarning, "The word '%s' (%s) of '%s' is left out: its phones are not the model's",
                       word.c_str(), phones.c_str(), dictionaryFile.c_str());
            ZVLOG_LOCATION();
        }
    }
}

bool SphinxVoiceController::AddNewJsgfRule(const std::string& grammarName, const std::string& ruleName,
                                           jsgf_s* grammar, logmath_s* logMath, float languageWeight)
{
    const std::string fullName = grammarName + "." + ruleName;
    jsgf_rule_t* rule = jsgf_get_rule(grammar, fullName.c_str());
    fsg_model_t* fsg = rule ? jsgf_build_fsg(grammar, rule, logMath, languageWeight) : nullptr;
    const bool installed = fsg && ps_set_fsg(m_decoder, ruleName.c_str(), fsg) >= 0;
    if (fsg)
        fsg_model_free(fsg);
    if (!installed)
    {
        Warn("@Sphinx.AddNewJsgfRule: Failed to set fsg!");
        return false;
    }
    return true;
}

bool SphinxVoiceController::StartUtterance()
{
    const bool started = ps_start_utt(m_decoder) >= 0;
    m_inUtterance = started;
    return started;
}

bool SphinxVoiceController::EndUtterance()
{
    const bool ended = ps_end_utt(m_decoder) >= 0;
    m_inUtterance = false;
    return ended;
}

void SphinxVoiceController::PollCommand(std::string& phrase)
{
    phrase.clear();
    const std::lock_guard lock(m_queueMutex);
    if (!m_on)
        m_phrases.clear();
    if (!m_phrases.empty())
    {
        phrase = std::move(m_phrases.front());
        m_phrases.pop_front();
    }
    if (!m_stop)
    {
        const uint64_t now = TQ::GetTimeMilliseconds();
        if (now - m_lastWake > m_notifyInterval)
        {
            m_lastWake = now;
            m_wake.notify_all();
        }
    }
}

void SphinxVoiceController::Start()
{
    if (m_worker || !m_initialised)
        return;
    m_worker = std::make_unique<std::thread>(&SphinxVoiceController::WorkerLoop, this);
}

void SphinxVoiceController::Stop()
{
    {
        // Under the worker lock: a worker that has not reached its wait yet sees the
        // flag before it waits, one that waits is woken below.
        const std::lock_guard lock(m_workerMutex);
        m_stop = true;
        m_wake.notify_all();
    }
    if (!m_worker)
        return;
    LogMessage(LogInfo, "SphinxVoiceController. Waiting for worker to finish");
    m_worker->join();
    m_worker.reset();
    LogMessage(LogInfo, "SphinxVoiceController. Done, worker is deleted");
}

bool SphinxVoiceController::IsUsable() const
{
    return m_initialised && !m_failed;
}

bool SphinxVoiceController::SwitchState(int state)
{
    if (!IsUsable())
    {
        Warn("@Sphinx.SwitchState: Sphinx had not been initialized!");
        return false;
    }
    const auto name = m_searchNames.find(state);
    if (name == m_searchNames.end())
    {
        // No search exists for it: refused before the decoder or the worker is touched.
        Warn("@Sphinx.SwitchState: Failed to set search!");
        return false;
    }
    return ChangeSearch("SwitchState", [&] {
        if (ps_set_search(m_decoder, name->second.c_str()) < 0)
            return false;
        m_currentState = state;
        return true;
    });
}

bool SphinxVoiceController::SetGrammarRule(int, std::shared_ptr<JsgfGrammar> grammar)
{
    if (grammar && grammar->GetRoot() && grammar->GetRoot()->IsEmpty())
    {
        Warn("@Sphinx.SetGrammarRule: Tried to set a empty grammar rule!");
        return false;
    }
    if (!IsUsable())
    {
        Warn("@Sphinx.SwitchState: Sphinx had not been initialized!");
        return false;
    }
    if (!grammar || !grammar->GetRoot())
    {
        Warn("@Sphinx.SetGrammarRule: Tried to set a empty grammar rule!");
        return false;
    }
    return ChangeSearch("SetGrammarRule", [&] {
        const std::string text = grammar->ToString(m_grammarName);
        const ParsedGrammar parsed(jsgf_parse_string(text.c_str(), nullptr));
        // A rule that cannot be installed leaves the previous search of its name.
        if (parsed.grammar)
            AddNewJsgfRule(m_grammarName, grammar->GetRuleName(), parsed.grammar, ps_get_logmath(m_decoder),
                           cmd_ln_float32_r(m_config, "-lw"));
        else
            Warn("@Sphinx.AddNewJsgfRule: Failed to set fsg!");
        return ps_set_search(m_decoder, m_searchNames.at(m_currentState).c_str()) >= 0;
    });
}

bool SphinxVoiceController::ChangeSearch(const char* operation, const std::function<bool()>& change)
{
    const bool stop = m_stop;
    const bool ran = m_worker != nullptr;
    if (ran)
        Stop();

    const char* failure = nullptr;
    if (!EndUtterance())
        failure = "Failed to end utterance!";
    else if (!change())
        failure = "Failed to set search!";
    else if (!StartUtterance())
        failure = "Failed to start utterance!";
    if (failure)
    {
        Stop();
        Warn(("@Sphinx." + std::string(operation) + ": " + failure).c_str());
        return false;
    }
    if (ran)
    {
        m_stop = stop;
        Start();
    }
    return true;
}

bool SphinxVoiceController::HasSearch(const std::string& name) const
{
    return m_decoder && ps_get_fsg(m_decoder, name.c_str()) != nullptr;
}

void SphinxVoiceController::FailWorker(const char* message)
{
    Warn(message);
    m_stop = true;
    m_failed = true;
    m_on = false;
}

void SphinxVoiceController::WorkerLoop()
{
    boost::circular_buffer<int16_t> ring(kRingSamples, kRingSamples, 0);
    std::vector<int16_t> utterance;
    int utterances = 0;
    while (!m_stop)
    {
        std::unique_lock lock(m_workerMutex);
        if (m_stop)
            break;
        m_wake.wait(lock);
        if (m_stop)
            break;

        const long count = m_microphone->Read(m_readBuffer.data(), m_readBuffer.size());
        if (count < 0)
        {
            FailWorker("Failed to read audio.");
            break;
        }
        const int16_t* samples = m_readBuffer.data();
        const auto length = static_cast<std::size_t>(count);
        ring.insert(ring.end(), samples, samples + length);

        if (m_on)
        {
            if (utterances == 0 && utterance.empty())
                utterance.assign(ring.begin(), ring.end());
            else
                utterance.insert(utterance.end(), samples, samples + length);
            // Feeds the voice-activity detector only.
            ps_process_raw(m_decoder, samples, length, TRUE, FALSE);
            if (ps_get_in_speech(m_decoder))
                continue;

            EndUtterance();
            StartUtterance();
            ps_process_raw(m_decoder, utterance.data(), utterance.size(), FALSE, TRUE);
            EndUtterance();
            int32 score = 0;
            const char* hypothesis = ps_get_hyp(m_decoder, &score);
            if (hypothesis && *hypothesis)
            {
                const std::lock_guard queue(m_queueMutex);
                LogMessage(LogInfo, "\nSphinx(ON): %s, score %u", hypothesis, static_cast<unsigned>(score));
                m_phrases.emplace_back(hypothesis);
            }
            utterance.clear();
            if (!StartUtterance())
            {
                FailWorker("Failed to start utterance.");
                break;
            }
            ++utterances;
        }
        if (!m_on)
        {
            utterance.clear();
            utterances = 0;
        }
    }
}
} // namespace VoiceCmd
