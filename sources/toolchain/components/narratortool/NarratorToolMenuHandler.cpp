#include "toolchain/components/narratortool/NarratorToolMenuHandler.h"

#include "audio/AudioScene.h"
#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/NarrationLibrary.h"
#include "datalibraries/PresentationLibrary.h"
#include "keyframes/KeyFrameManager.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "projects/BaseProject.h"
#include "projects/voxelproject/VoxelProject.h"
#include "slides/SupplementalFileManager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/SettingSave.h"
#include "toolchain/components/narratortool/NarrationRecordingName.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "vrselector/VRSelector.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace
{
const char* const kNarratorCaptions[] = {
    "<b><c#FFFFFF88>IDLE</c></b>",    "<b><c#FFFFFF88>RECORDING</c></b>", "<b><c#FFFFFF88>PLAYING</c></b>",
    "<b><c#FFFFFF88>PAUSED</c></b>",  "<b><c#FFFFFF88>CONFIRM</c></b>",
};
constexpr const char* kNarratorVolumeSetting = "narratorVolume";

std::string NarratorVolumeText(float volume)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1fx", double(volume));
    return text;
}

// Active buttons take clicks and show the accent colour; inactive ones grey.
void NarratorSetButtonActive(GUIElement* button, bool active)
{
    if (!button)
        return;
    button->SetActive(active);
    PaintWithColourVariable(button, active ? "Accent" : "InactiveLightGray");
}

void NarratorSetWidget(GUIElement* element, const std::string& action, const std::string& argument)
{
    if (auto* widget = dynamic_cast<GUIWidget*>(element))
    {
        widget->SetAction(action);
        widget->SetArgument(argument);
    }
}

void NarratorDeleteChild(GUIElement* row, const char* name)
{
    delete row->RemoveChildByName(name);
}

bool NarratorSameFolder(const boost::filesystem::path& a, const boost::filesystem::path& b)
{
    return boost::algorithm::iequals(a.generic_string(), b.generic_string());
}
} // namespace

NarratorToolMenuHandler::NarratorToolMenuHandler(Tool* tool) : ToolMenuHandler(tool)
{
    m_buttonTemplate.reset(GUILoader::GetInstance().LoadDOC(kRowFile));
    if (!m_buttonTemplate)
        LogMessage(LogError, "The narrator's row document \"%s\" could not be read", kRowFile);
}

NarratorToolMenuHandler::~NarratorToolMenuHandler() = default;

GUIElement* NarratorToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

GUIElement* NarratorToolMenuHandler::ReloadMenu()
{
    return GUILoader::GetInstance().LoadDOC(kMenuFile);
}

GUIElement* NarratorToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const Core* core = GetTool()->GetCore();
    // The presenter's panel copies on the narration display show this hand's tool.
    if (MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr)
    {
        const bool hand1 = GetTool()->GetHandFlag();
        menus->SetNarrationToolName(hand1 ? 1 : 0, GetTool()->GetName());
        menus->ShowNarrationTool(hand1);
    }
    SetElementChecked(Find("filter_opened_projects_checkbox"), m_filterOpenedProjects);
    const float volume = ConfigManager::GetFloatVariable(kNarratorVolumeSetting);
    if (AudioScene* scene = core ? core->GetAudioScene() : nullptr)
        scene->SetUserGain(0, volume);
    ShowVolume(volume);
    m_listDirty = true;
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    if (!selector || !selector->ShouldUseVirtualDisplay())
    {
        UpdatePlaybackButtons(false, false);
        UpdateCaptureButton(false);
        UpdateDeleteButton(false);
        UpdateTrimButton(false);
        ShowBackButton(false);
    }
    return m_menuRoot;
}

void NarratorToolMenuHandler::ShowVolume(float volume)
{
    if (auto* slider = dynamic_cast<GUISlider*>(Find("volume_slider")))
        slider->SetValue(volume);
    SetLabelText(Find("volume_value"), NarratorVolumeText(volume));
}

void NarratorToolMenuHandler::ShowBackButton(bool shown)
{
    if (GUIElement* back = Find("BackButton"))
        back->SetVisible(shown);
}

void NarratorToolMenuHandler::ScrollToTop()
{
    if (auto* list = dynamic_cast<GUIScrollWindow*>(Find("recordings_scrollwindow")))
        list->SetOffset(0.0f);
}

std::string NarratorToolMenuHandler::RecordingName() const
{
    return NarrationRecordingName(GetTool()->GetCore());
}

void NarratorToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    PresentationManager* presentations = core->GetPresentationManager();
    const bool presenting = presentations && presentations->GetState() == 1;
    const int state = player->GetState();
    const std::string& action = event.action;
    if (action == "recording_pause_play")
    {
        if (state == NarrationPlayer::Idle && !m_selectedName.empty())
        {
            if (m_isPresentationSelected)
            {
                if (presentations)
                    presentations->PlayPresentation(m_selectedName, 0);
            }
            else
                player->Play(m_selectedName);
        }
        else if (state == NarrationPlayer::Playing)
            player->PausePlaying();
        else if (state == NarrationPlayer::Paused)
            player->ResumePlaying();
    }
    else if (action == "recording_capture")
    {
        if (state == NarrationPlayer::Idle)
            player->RecordWithCountdown(RecordingName());
        else if (state == NarrationPlayer::Recording)
        {
            m_selectedName = player->GetCurrentRecordingName();
            player->StopRecording();
            m_listDirty = true;
        }
        else if (state == NarrationPlayer::Playing || state == NarrationPlayer::Paused)
        {
            player->StopPlaying();
            if (presenting)
                presentations->StopPlaying(false);
            const KeyFrameManager* keyFrames = core->GetKeyFrameManager();
            if (state == NarrationPlayer::Playing && keyFrames && keyFrames->GetIsCapturing())
            {
                if (CaptureManager* capture = core->GetCaptureManager())
                    if (const std::shared_ptr<CaptureReciever> receiver = capture->GetCaptureReceiver())
                        receiver->SetEndTime(0);
                if (SupplementalFileManager* slides = core->GetSupplementalFileManager())
                    slides->SetDisplayImage(std::string());
            }
        }
    }
    else if (action == "trim_remaining")
    {
        if (MenuStateMachine* menus = core->GetMenuStateMachine())
            menus->ShowPrompt("All parts of the narration after the current pause point will be<n>permanently deleted.",
                              "Cut at paused time?", "Cancel", "Cut", "", [] {},
                              [this, player, alive = std::weak_ptr<bool>(m_alive)] {
                                  if (!alive.expired() && !m_isPresentationSelected)
                                      player->TrimRemaining();
                              },
                              nullptr, nullptr);
    }
    else if (action == "recording_delete_current")
    {
        if (MenuStateMachine* menus = core->GetMenuStateMachine())
            menus->ShowPrompt("This will permanently delete the currently selected narration.",
                              "Delete the selected narration?", "Cancel", "Delete", "", [] {},
                              [this, alive = std::weak_ptr<bool>(m_alive)] {
                                  if (!alive.expired())
                                      DeleteRecording();
                              },
                              nullptr, nullptr);
    }
    else if (action == "selected_recording")
    {
        m_selectedName = event.argument;
        m_isPresentationSelected = false;
        m_listDirty = true;
    }
    else if (action == "selected_presentation")
    {
        m_selectedName = event.argument;
        m_isPresentationSelected = true;
        m_listDirty = true;
        // The library matches whole file names: the row's stem gains the entry's
        // extension before the check, so a missing project is reported.
        if (presentations)
            if (const PresentationLibrary* library = core->GetPresentationLibrary())
                for (const PresentationLibrary::PresentationEntry& entry : library->GetEntries())
                    if (boost::filesystem::path(entry.fileName).stem().string() == event.argument)
                    {
                        presentations->CheckProjects(entry.fileName);
                        break;
                    }
    }
    else if (action == "recording_deleted")
        m_listDirty = true;
    else if (action == "record_video")
    {
        if (m_selectedName.empty())
            return;
        if (m_isPresentationSelected)
        {
            if (presentations && presentations->PlayPresentation(m_selectedName, 0))
                presentations->RecordVideo(m_selectedName);
        }
        else if (player->Play(m_selectedName))
            player->RecordVideo();
    }
    else if (action == "narration_rootfolder")
    {
        m_narrationFolderOpen = !m_narrationFolderOpen;
        m_listDirty = true;
    }
    else if (action == "narration_subfolder")
    {
        m_currentFolder = boost::filesystem::path(event.argument);
        ShowBackButton(true);
        ScrollToTop();
        m_listDirty = true;
    }
    else if (action == "previous_dir")
    {
        if (m_currentFolder != boost::filesystem::path(kRootFolder))
        {
            m_currentFolder = m_currentFolder.parent_path();
            m_listDirty = true;
            if (m_currentFolder == boost::filesystem::path(kRootFolder))
                ShowBackButton(false);
            ScrollToTop();
        }
    }
    else if (action == "presentation_folder")
    {
        m_presentationFolderOpen = !m_presentationFolderOpen;
        m_listDirty = true;
    }
    else if (action == "filter_opened_projects")
    {
        const GUIElement* box = Find("filter_opened_projects_checkbox");
        m_filterOpenedProjects = box && box->IsChecked();
        m_listDirty = true;
        m_isPresentationSelected = false;
        m_selectedName.clear();
    }
    else if (action == "change_volume")
    {
        const float volume = event.value1;
        if (AudioScene* scene = core->GetAudioScene())
            scene->SetUserGain(0, volume);
        ShowVolume(volume);
        SetSettingAndSave(kNarratorVolumeSetting, volume);
        // The host hears only of changes made in the room.
        if (!event.flag)
            player->PerformVolumeCallback();
    }
    else if (action == "restore_state")
    {
        if (!m_selectedName.empty() && !m_isPresentationSelected)
            player->RestoreState(m_selectedName);
    }
}

void NarratorToolMenuHandler::DeleteRecording()
{
    const Core* core = GetTool()->GetCore();
    NarrationLibrary* library = core ? core->GetNarrationLibrary() : nullptr;
    if (!library)
        return;
    const boost::filesystem::path path = library->GetPathFromFilename(m_selectedName + ".zvn");
    if (!library->RemoveFile(path))
        return;
    m_listDirty = true;
    m_selectedName.clear();
    if (TQ::EventManager* events = core->GetEventManager())
    {
        TQ::BasicEvents::GUIAction deleted;
        deleted.action = "recording_deleted";
        deleted.flag = true;
        // The other hand's narrator page rebuilds its list.
        events->SendEvent(deleted, GetTool()->GetHandFlag() ? kHand0Channel : kHand1Channel);
    }
    library->NarrationDeletedFromVR();
}

void NarratorToolMenuHandler::UpdatePlaybackButtons(bool active, bool playing)
{
    const Core* core = GetTool()->GetCore();
    const NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    NarratorSetButtonActive(Find("pause_play_button"), active);
    NarratorSetButtonActive(Find("restore_state_button"), active && !playing && !m_isPresentationSelected);
    NarratorSetButtonActive(Find("record_video_button"), active && !playing);
    SetLabelText(Find("pause_play_label"),
                 player && player->GetState() == NarrationPlayer::Playing ? "Pause" : "Play");
}

void NarratorToolMenuHandler::UpdateCaptureButton(bool active)
{
    const Core* core = GetTool()->GetCore();
    const NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    NarratorSetButtonActive(Find("recording_capture_button"), active);
    SetLabelText(Find("capture_label"), player && player->GetState() != NarrationPlayer::Idle ? "Stop" : "Record");
}

void NarratorToolMenuHandler::UpdateDeleteButton(bool active)
{
    NarratorSetButtonActive(Find("delete_current_recording_button"), active && !m_isPresentationSelected);
}

void NarratorToolMenuHandler::UpdateTrimButton(bool active)
{
    NarratorSetButtonActive(Find("trim_remaining_button"), active);
}

void NarratorToolMenuHandler::SetStateDescription(const char* caption)
{
    SetLabelText(Find("state_description"), caption);
}

// The first flag belongs to the tool of hand 1, the second to hand 0's.
void NarratorToolMenuHandler::TakeMenusDirty()
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core->GetNarrationPlayer();
    const bool hasProject = core->GetProject() != nullptr;
    if (!m_hadProject || hasProject)
    {
        std::pair<bool, bool> dirty = player->GetAreMenusDirty();
        bool& mine = GetTool()->GetHandFlag() ? dirty.first : dirty.second;
        if (mine)
        {
            if (player->GetState() == NarrationPlayer::Idle)
                m_listDirty = true;
            mine = false;
            player->SetAreMenusDirty(dirty);
        }
    }
    else
        m_listDirty = true;
    m_hadProject = hasProject;
}

void NarratorToolMenuHandler::Update(float /*seconds*/)
{
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    if (!player)
        return;
    TakeMenusDirty();
    const int state = player->GetState();
    const bool hasSelection = !m_selectedName.empty();
    switch (state)
    {
    case NarrationPlayer::Idle:
    {
        const MultiplayerClient* client = core->GetMultiplayerClient();
        const bool inSession = client && (client->GetState() == MultiplayerClient::Connected ||
                                          client->GetState() == MultiplayerClient::Paused);
        UpdatePlaybackButtons(hasSelection, false);
        UpdateCaptureButton(!inSession);
        UpdateDeleteButton(hasSelection);
        UpdateTrimButton(false);
        if (m_previousState == NarrationPlayer::Recording)
            m_listDirty = true;
        break;
    }
    case NarrationPlayer::Recording:
        m_selectedName = player->GetCurrentRecordingName();
        m_isPresentationSelected = false;
        UpdatePlaybackButtons(false, false);
        UpdateCaptureButton(true);
        UpdateDeleteButton(false);
        UpdateTrimButton(false);
        break;
    case NarrationPlayer::Playing:
        UpdatePlaybackButtons(true, true);
        UpdateCaptureButton(true);
        UpdateDeleteButton(false);
        UpdateTrimButton(false);
        break;
    case NarrationPlayer::Paused:
    {
        const PresentationManager* presentations = core->GetPresentationManager();
        UpdatePlaybackButtons(true, false);
        UpdateCaptureButton(true);
        UpdateDeleteButton(false);
        UpdateTrimButton(!presentations || presentations->GetState() != 1);
        break;
    }
    case NarrationPlayer::Recorded:
        UpdatePlaybackButtons(false, false);
        UpdateCaptureButton(false);
        UpdateDeleteButton(false);
        UpdateTrimButton(false);
        break;
    default:
        LogMessage(LogError, "Unhandled state in NarratorToolMenuHandler::Update()");
        ZVLOG_LOCATION();
        break;
    }
    if (state >= NarrationPlayer::Idle && state <= NarrationPlayer::Recorded)
        SetStateDescription(kNarratorCaptions[state]);
    m_previousState = state;

    ShowBackButton(!boost::algorithm::iequals(m_currentFolder.string(), kRootFolder));

    std::pair<bool, bool> volumeFlags = player->GetShouldUpdateVolumeSlider();
    if (volumeFlags.first || volumeFlags.second)
    {
        if (const AudioScene* scene = core->GetAudioScene())
            ShowVolume(scene->GetUserGain(0));
        if (GetTool()->GetHandFlag())
            volumeFlags.first = false;
        else
            volumeFlags.second = false;
        player->SetShouldUpdateVolumeSlider(volumeFlags.first, volumeFlags.second);
    }

    if (m_listDirty)
    {
        RefreshRecordingList();
        m_listDirty = false;
    }
}

void NarratorToolMenuHandler::RefreshRecordingList()
{
    auto* list = dynamic_cast<GUIScrollWindow*>(Find("recordings_scrollwindow"));
    const Core* core = GetTool()->GetCore();
    NarrationPlayer* player = core ? core->GetNarrationPlayer() : nullptr;
    NarrationLibrary* narrations = core ? core->GetNarrationLibrary() : nullptr;
    if (!list || !player || !m_buttonTemplate)
        return;
    list->UnregisterEvents();
    list->DeleteChildren();

    const std::vector<std::string> recordings = player->GetRecordingNames();
    const std::string current = core->GetProject() ? core->GetProject()->GetProjectName() : std::string();
    const std::string attached = core->GetAttachedProject() ? core->GetAttachedProject()->GetProjectName() : std::string();

    float y = 0.0f;
    auto addRow = [&]() {
        GUIElement* row = m_buttonTemplate->CloneTree();
        row->ClearLayoutAnchors();
        row->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
        row->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, y);
        row->AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
        row->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, 0.15f);
        list->AddChild(row);
        y += kRowSpacing;
        return row;
    };
    auto folderRow = [&](const std::string& label, bool open, const char* action, const std::string& argument) {
        GUIElement* row = addRow();
        NarratorDeleteChild(row, open ? "ButtonIconClosed" : "ButtonIconOpen");
        GUIElement* text = row->FindChild("ButtonLabel");
        SetLabelText(text, label);
        if (text)
            text->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, 15.0f);
        GUIElement* button = row->FindChild("Button");
        NarratorSetWidget(button, action, argument);
        if (button)
            button->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, 0.0f);
    };
    auto itemRow = [&](const std::string& name, const char* action, bool selected) {
        GUIElement* row = addRow();
        NarratorDeleteChild(row, "ButtonIconOpen");
        NarratorDeleteChild(row, "ButtonIconClosed");
        SetLabelText(row->FindChild("ButtonLabel"), name);
        GUIElement* button = row->FindChild("Button");
        NarratorSetWidget(button, action, name);
        if (selected)
            PaintWithColourVariable(button, "Background");
    };

    std::string folderLabel = m_currentFolder.filename().string();
    if (folderLabel == kRootFolder)
        folderLabel = "Narrations";
    folderRow(folderLabel, m_narrationFolderOpen, "narration_rootfolder", m_currentFolder.string());

    if (m_narrationFolderOpen && narrations)
    {
        struct Entry
        {
            bool folder;
            std::string name;
        };
        std::map<int, Entry> entries;
        for (const boost::filesystem::path& folder : narrations->GetFolders())
            if (NarratorSameFolder(folder.parent_path(), m_currentFolder))
                entries[narrations->GetIndexByPath(folder)] = {true, folder.string()};
        for (const std::string& name : recordings)
        {
            const boost::filesystem::path path = narrations->GetPathFromFilename(name + ".zvn");
            if (NarratorSameFolder(path.parent_path(), m_currentFolder))
                entries[narrations->GetIndexByPath(path)] = {false, name};
        }
        for (const auto& [index, entry] : entries)
        {
            (void)index;
            if (!entry.folder)
            {
                if (m_filterOpenedProjects)
                {
                    const std::vector<std::string> needed = player->GetRecordingRequiredProjects(entry.name);
                    if (std::find(needed.begin(), needed.end(), current) == needed.end() &&
                        std::find(needed.begin(), needed.end(), attached) == needed.end())
                        continue;
                }
                if (m_selectedName.empty())
                {
                    m_selectedName = recordings.back();
                    m_isPresentationSelected = false;
                }
                itemRow(entry.name, "selected_recording", m_selectedName == entry.name && !m_isPresentationSelected);
                continue;
            }
            GUIElement* row = addRow();
            NarratorDeleteChild(row, "ButtonIconOpen");
            GUIElement* text = row->FindChild("ButtonLabel");
            SetLabelText(text, boost::filesystem::path(entry.name).filename().string());
            if (text)
                text->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, 15.0f);
            GUIElement* button = row->FindChild("Button");
            NarratorSetWidget(button, "narration_subfolder", entry.name);
            if (button)
                button->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, 3.0f);
        }
    }

    folderRow("Presentations", m_presentationFolderOpen, "presentation_folder", "");
    if (m_presentationFolderOpen)
        if (const PresentationLibrary* presentations = core->GetPresentationLibrary())
        {
            const std::vector<PresentationLibrary::PresentationEntry> entries = presentations->GetEntries();
            for (const PresentationLibrary::PresentationEntry& entry : entries)
            {
                if (m_selectedName.empty())
                {
                    m_selectedName = boost::filesystem::path(entries.back().fileName).stem().string();
                    m_isPresentationSelected = true;
                }
                const std::string name = boost::filesystem::path(entry.fileName).stem().string();
                itemRow(name, "selected_presentation", m_selectedName == name && m_isPresentationSelected);
            }
        }

    list->SetScrollingLength(y - 30.0f);
    list->SetSnapInterval(kSnapInterval);
    if (TQ::EventManager* events = core->GetEventManager())
        list->RegisterEvents(events, GetTool()->GetHandFlag() ? kHand1Channel : kHand0Channel);
}
