#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <memory>
#include <string>

class AudioRecorder;

// The voice recorder's page: record and stop buttons, the recorder's state line and
// the run's recordings. A stop through either hand's tool marks both hands' lists;
// each page rebuilds its own on its next update. Frame thread only.
class VoiceRecorderToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "VoiceRecorderToolMenu.xml";
    static constexpr const char* kItemFile = "NarratorToolButtonTemplate.xml";
    static constexpr const char* kIdleText = "<b><c#FFFFFF88>IDLE</c></b>";
    static constexpr const char* kRecordingText = "<b><c#FFFFFF88>RECORDING</c></b>";
    static constexpr float kItemSpacing = 85.0f;
    static constexpr float kSnapInterval = 75.0f;

    explicit VoiceRecorderToolMenuHandler(Tool* tool);
    ~VoiceRecorderToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    // Core's recorder, unless one was given in its place.
    AudioRecorder* Recorder() const;
    // Tests drive a recorder of their own; null goes back to Core's.
    void UseRecorder(AudioRecorder* recorder) { m_recorder = recorder; }
    bool GetRefresh() const { return m_refresh; }
    GUIElement* GetItemTemplate() const { return m_itemTemplate.get(); }

private:
    GUIElement* Find(const char* name) const;
    void ShowState(int state);
    void TakeDirtyFlag(AudioRecorder& recorder);
    void RebuildList();

    std::unique_ptr<GUIElement> m_itemTemplate;
    bool m_refresh = false;
    AudioRecorder* m_recorder = nullptr;
};
