#include "toolchain/components/voicerecordertool/VoiceRecorderToolMenuHandler.h"

#include "audio/AudioRecorder.h"
#include "core/Core.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"

#include <utility>
#include <vector>

VoiceRecorderToolMenuHandler::VoiceRecorderToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_itemTemplate.reset(GUILoader::GetInstance().LoadDOC(kItemFile));
    // The recordings are files, not folders: the rows carry no folder icon.
    if (m_itemTemplate)
        for (const char* icon : {"ButtonIconOpen", "ButtonIconClosed"})
            delete m_itemTemplate->RemoveChildByName(icon);
}

VoiceRecorderToolMenuHandler::~VoiceRecorderToolMenuHandler() = default;

AudioRecorder* VoiceRecorderToolMenuHandler::Recorder() const
{
    if (m_recorder)
        return m_recorder;
    const Core* core = GetTool()->GetCore();
    return core ? core->GetAudioRecorder() : nullptr;
}

GUIElement* VoiceRecorderToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

GUIElement* VoiceRecorderToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    m_refresh = true;
    return m_menuRoot;
}

void VoiceRecorderToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    AudioRecorder* recorder = Recorder();
    if (!recorder)
        return;
    if (event.action == "recording_capture")
    {
        if (recorder->GetState() == AudioRecorder::kIdle)
            recorder->StartRecording();
    }
    else if (event.action == "recording_stop")
    {
        const int state = recorder->GetState();
        if (state == AudioRecorder::kIdle)
            ZVASSERT(false, "Cannot stop recording in current state.");
        else if (state == AudioRecorder::kRecording)
        {
            recorder->StopRecording();
            m_refresh = true;
            recorder->SetAreMenusDirty(true, true);
        }
    }
}

void VoiceRecorderToolMenuHandler::Update(float /*seconds*/)
{
    AudioRecorder* recorder = Recorder();
    if (!recorder)
        return;
    ShowState(recorder->GetState());
    TakeDirtyFlag(*recorder);
    if (m_refresh)
    {
        RebuildList();
        m_refresh = false;
    }
}

void VoiceRecorderToolMenuHandler::ShowState(int state)
{
    if (state != AudioRecorder::kIdle && state != AudioRecorder::kRecording)
    {
        LogMessage(LogError, "Unhandled state in VoiceRecorderToolMenuHandler::Update()");
        ZVLOG_LOCATION();
        return;
    }
    const bool recording = state == AudioRecorder::kRecording;
    GUIElement* capture = Find("recording_capture_button");
    GUIElement* stop = Find("recording_stop_button");
    if (stop)
        stop->SetActive(recording);
    if (capture)
        capture->SetActive(!recording);
    PaintWithColourVariable(stop, recording ? "White" : "InactiveLightGray");
    PaintWithColourVariable(capture, recording ? "InactiveLightGray" : "White");
    SetLabelText(Find("state_description"), recording ? kRecordingText : kIdleText);
}

// The first flag belongs to the tool of hand 1, the second to the other hand's.
void VoiceRecorderToolMenuHandler::TakeDirtyFlag(AudioRecorder& recorder)
{
    std::pair<bool, bool> dirty = recorder.GetAreMenusDirty();
    const bool hand1 = GetTool()->GetHandFlag();
    bool& mine = hand1 ? dirty.first : dirty.second;
    if (!mine)
        return;
    mine = false;
    recorder.SetAreMenusDirty(dirty.first, dirty.second);
    m_refresh = true;
}

void VoiceRecorderToolMenuHandler::RebuildList()
{
    AudioRecorder* recorder = Recorder();
    auto* list = dynamic_cast<GUIScrollWindow*>(Find("recordings_scrollwindow"));
    if (!recorder || !list)
        return;
    const std::vector<std::string> names = recorder->ListRecordings();
    list->UnregisterEvents();
    list->DeleteChildren();
    int k = 0;
    for (const std::string& name : names)
    {
        if (!m_itemTemplate)
            break;
        GUIElement* item = m_itemTemplate->CloneTree();
        item->ClearLayoutAnchors();
        item->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
        item->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, kItemSpacing * float(k));
        item->AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
        item->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, 0.15f);
        SetLabelText(item->FindChild("ButtonLabel"), name);
        list->AddChild(item);
        ++k;
    }
    list->SetScrollingLength(kItemSpacing * float(names.size()) - 30.0f);
    list->SetSnapInterval(kSnapInterval);
    const Core* core = GetTool()->GetCore();
    if (TQ::EventManager* events = core ? core->GetEventManager() : nullptr)
        list->RegisterEvents(events, GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel);
}
