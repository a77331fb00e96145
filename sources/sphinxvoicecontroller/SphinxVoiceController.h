#pragma once

#include "voicecommands/IVoiceController.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Microphone;
struct cmd_ln_s;
struct jsgf_s;
struct logmath_s;
struct ps_decoder_s;

namespace VoiceCmd
{
// The speech recogniser: a PocketSphinx decoder with one JSGF grammar search per
// menu context. A worker thread reads the 16 kHz microphone, keeps the last second
// of audio, gathers an utterance while the decoder's voice-activity detector hears
// speech and decodes it with the active search when speech stops; the frame thread
// takes the recognised phrases one at a time. Decoder calls from the frame thread
// happen only while no worker runs.
class SphinxVoiceController : public IVoiceController
{
public:
    // Where the decoder's model files and the grammar of the three contexts are found.
    struct Settings
    {
        std::string acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
        std::string dictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
        // Looked for in the resources, then as a path of its own.
        std::string grammarFile = "Sphinx_Language/Orlith_Grammar.JSGF.gram";
        // Words the grammar uses that the installed dictionary lacks, one line each: the
        // word, then its phones. Empty: the file kSupplementaryDictionaryName beside the
        // grammar file.
        std::string supplementaryDictionary;

        // From the configuration variables named below; an empty one keeps its default.
        static Settings FromConfig();
    };
    static constexpr const char* kAcousticModelSetting = "speechAcousticModel";
    static constexpr const char* kDictionarySetting = "speechDictionary";
    static constexpr const char* kGrammarFileSetting = "speechGrammarFile";
    static constexpr const char* kSupplementaryDictionaryName = "Orlith_Words.dict";

    static constexpr int kSampleRate = 16000;
    // Samples kept ahead of the first utterance after switching on: one second.
    static constexpr std::size_t kRingSamples = kSampleRate;
    static constexpr std::size_t kReadSamples = 4096;
    static constexpr uint32_t kNotifyIntervalMilliseconds = 20;

    // Builds the decoder and, when that succeeds, opens and starts the microphone and
    // installs the three context searches from the grammar file. Either failure
    // leaves the controller uninitialised: it then recognises nothing.
    SphinxVoiceController(const Settings& settings, std::unique_ptr<Microphone> microphone);
    // Stops a worker that still runs.
    ~SphinxVoiceController() override;
    SphinxVoiceController(const SphinxVoiceController&) = delete;
    SphinxVoiceController& operator=(const SphinxVoiceController&) = delete;

    // The engine's recogniser: the configured model files and the default microphone;
    // the idle recogniser when that one cannot be initialised.
    static std::unique_ptr<IVoiceController> CreateForEngine();

    void PollCommand(std::string& phrase) override;
    void TurnOn() override { m_on = true; }
    void TurnOff() override { m_on = false; }
    bool IsOn() const override { return m_on; }
    // Starts the worker unless one exists or the controller is not initialised; the
    // stop flag is left as it is, so after Stop the new worker ends at once.
    void Start() override;
    // Sets the stop flag (it stays set) and joins the worker.
    void Stop() override;
    bool SwitchState(int state) override;
    // The context id is not used: the grammar carries its own rule name.
    bool SetGrammarRule(int context, std::shared_ptr<JsgfGrammar> grammar) override;

    // Installs the rule "grammarName.ruleName" of the parsed grammar as the decoder
    // search named ruleName, replacing one of that name.
    bool AddNewJsgfRule(const std::string& grammarName, const std::string& ruleName, jsgf_s* grammar,
                        logmath_s* logMath, float languageWeight);

    bool IsInitialised() const { return m_initialised; }
    bool HasWorker() const { return m_worker != nullptr; }
    int GetCurrentState() const { return m_currentState; }
    // Whether the decoder holds a search of that name; only while no worker runs.
    bool HasSearch(const std::string& name) const;

private:
    bool PrepareSearches(const std::string& grammarFile);
    // Adds the supplementary dictionary's words to the decoder; a word whose phones the
    // model does not know is logged and left out.
    void AddSupplementaryWords(const std::string& dictionaryFile);
    // The decoder's utterance; only one thread at a time calls these.
    // Pauses the listening worker, ends the utterance, applies the change of search and
    // starts a new utterance; the worker resumes as it was. A failed step stops the
    // decoder and is warned under the operation's name.
    bool ChangeSearch(const char* operation, const std::function<bool()>& change);
    bool StartUtterance();
    bool EndUtterance();
    void WorkerLoop();
    // A failed read or utterance restart: the worker ends and the recogniser is off.
    void FailWorker(const char* message);
    // Initialised, and the worker has not failed.
    bool IsUsable() const;

    uint32_t m_notifyInterval = kNotifyIntervalMilliseconds;
    std::string m_grammarFile;
    std::string m_supplementaryDictionary;
    std::string m_grammarName = "Orlith_Grammar";
    std::atomic<bool> m_on{false};
    bool m_initialised = false;
    ps_decoder_s* m_decoder = nullptr;
    cmd_ln_s* m_config = nullptr;
    std::unique_ptr<Microphone> m_microphone;
    bool m_microphoneOpen = false;
    std::vector<int16_t> m_readBuffer;
    std::map<int, std::string> m_searchNames;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<std::thread> m_worker;
    std::list<std::string> m_phrases;
    std::mutex m_queueMutex;
    std::mutex m_workerMutex;
    std::condition_variable m_wake;
    uint64_t m_lastWake = 0;
    int m_currentState = 0;
    bool m_inUtterance = false;
    // Set by the worker when it ended after a failure; the decoder is left alone after that.
    std::atomic<bool> m_failed{false};
};
} // namespace VoiceCmd
