#pragma once

#include "toolchain/ToolComponent.h"
#include "tqframework/Texture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class NarratorToolMenuHandler;

// The narrator in a hand: the radial menu's four buttons follow the narration
// player (play or pause up, record or stop down, the slide steps left and right, or
// fast forward while playing), and at the controller a microphone meter, the
// elapsed and total time and a pulsing recording dot are drawn. A finished
// recording is put to the user through the menu prompt. Frame thread only.
class NarratorToolLogic : public ToolComponent
{
public:
    static constexpr const char* kTimeFormat = "<c#aaaaaaff>%d:%02d</c> <b>/ %d:%02d</b>";
    static constexpr const char* kSaveQuestion = "Would you like to save the recorded narration?";
    static constexpr const char* kSaveTitle = "Save narration?";
    static constexpr int kMeterBars = 5;
    static constexpr std::array<float, kMeterBars> kMeterWeights{0.000005f, 0.00003f, 0.00005f, 0.00004f, 0.00001f};

    explicit NarratorToolLogic(Tool* tool);
    ~NarratorToolLogic() override;

    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;

    // The label's text for whole seconds elapsed and in total.
    static std::string TimeText(int elapsed, int total);
    // The meter's bar heights for a capture amplitude; below 1 counts as 1.
    static std::array<float, kMeterBars> MeterHeights(int amplitude);
    // Elapsed and total seconds of what plays: of the whole presentation while one
    // plays, else of the narration.
    std::pair<int, int> ElapsedAndTotal() const;
    // The name a new recording gets: the shown teleprompter's script, the current
    // project's name, or a time stamp.
    std::string RecordingName() const;

    float GetBlinkTime() const { return m_blinkTime; }
    // The text of the time label drawn last; empty until one is drawn.
    const std::string& GetLastTimeText() const { return m_lastTimeText; }

    // The actions the buttons and the prompt run.
    void Play();
    void Pause();
    void Record();
    void Stop();
    void FastForward();
    void NextSlide();
    void PreviousSlide();
    void Save();
    void Discard();

private:
    NarratorToolMenuHandler* Menu() const;
    void Draw(float seconds);
    void UpdatePlayButton(bool show, bool play);
    void UpdateRecordButton(bool show, bool record);
    void UpdateSlideButtons();
    void OnFastForward();
    void AskSaveNarration();
    void TakeHidePrompt();
    void StepSlide(bool next);

    float m_blinkTime = 0.0f;
    int m_previousState = 0;
    // First of each pair when its flag is set: play/pause, capture/stop.
    std::array<TQ::TexturePtr, 2> m_playPauseIcons;
    std::array<TQ::TexturePtr, 2> m_captureStopIcons;
    TQ::TexturePtr m_nextIcon;
    TQ::TexturePtr m_previousIcon;
    std::array<std::function<void()>, 2> m_onPlayPause;
    std::array<std::function<void()>, 2> m_onRecordStop;
    std::function<void()> m_onFastForward;
    std::function<void()> m_onNextSlide;
    std::function<void()> m_onPreviousSlide;
    std::function<void()> m_onSave;
    std::function<void()> m_onDiscard;
    std::string m_lastTimeText;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
