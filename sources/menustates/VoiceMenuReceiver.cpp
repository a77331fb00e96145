#include "menustates/VoiceMenuReceiver.h"

#include "menustates/MenuHost.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/WorldStateKeyFrame.h"
#include "tqframework/tqgui/GUIElement.h"

#include <charconv>
#include <string>

namespace
{

// The whole text as a decimal integer; false for anything else.
bool ParseDecimal(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty();
}

std::string CheckBoxName(int channel)
{
    return "Checkbox" + std::to_string(channel);
}
} // namespace

VoiceMenuReceiver::VoiceMenuReceiver(IMenuHost& host) : m_host(host)
{
    if (TQ::EventManager* manager = m_host.GetEventManager())
        manager->AddReceiver<VoiceCmd::VoiceCommandEvent>(this, kChannel);
}

void VoiceMenuReceiver::SetChannelPanel(GUIElement* panel)
{
    m_panel = panel;
    if (m_panel)
        RefreshChannelColors();
}

void VoiceMenuReceiver::RefreshChannelColors()
{
    IMenuVolumeProject* project = m_host.GetMenuVolumeProject();
    if (!m_panel || !project || m_host.GetAttachedMenuVolumeProject())
        return;
    const int channels = project->GetChannelCount();
    for (int channel = 0; channel < channels && channel < VoiceMenuReceiver::kChannelBoxes; ++channel)
        if (GUIElement* box = m_panel->FindChild(CheckBoxName(channel)))
            box->GetProxy().SetColor(glm::vec4(project->GetColorForChannel(channel), 1.0f));
}

void VoiceMenuReceiver::SetChannelVisible(int channel, bool off)
{
    if (m_host.GetAttachedMenuVolumeProject() || channel < 0 || channel >= VoiceMenuReceiver::kChannelBoxes)
        return;
    if (off)
        if (IMenuVolumeProject* project = m_host.GetMenuVolumeProject())
            project->SetSliderValue(channel, 3.0f);
    SetBoxChecked(channel, !off);
}

void VoiceMenuReceiver::SetBoxChecked(int channel, bool checked)
{
    if (GUIElement* box = m_panel ? m_panel->FindChild(CheckBoxName(channel)) : nullptr)
        box->SetChecked(checked);
}

void VoiceMenuReceiver::EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event)
{
    const bool toggleChannel = event.command == "ToggleChn";
    if (!toggleChannel && event.command != "ToggleSelection")
        return;
    // The argument comes from the recogniser or another menu: a number, or nothing happens.
    int number = 0;
    if (!ParseDecimal(event.argument, number))
        return;
    if (toggleChannel)
        ToggleChannel(event, number);
    else
        ToggleSelection(event, number);
}

void VoiceMenuReceiver::ToggleChannel(const VoiceCmd::VoiceCommandEvent& event, int channel)
{
    // The render settings hold four channels.
    if (channel < 0 || channel >= VoiceMenuReceiver::kChannelBoxes)
        return;
    if (event.number == kMirrorOnly)
    {
        SetBoxChecked(channel, event.flag);
        return;
    }
    IMenuVolumeProject* project = m_host.GetMenuVolumeProject();
    if (!m_panel || !project)
        return;
    if (!event.flag)
        project->SaveSliderValue(channel);
    project->ToggleIntensityByChannel(channel, event.flag);
    project->ToggleThresholdByChannel(channel, event.flag);
    UpdateWorldStateKeyFrame(m_host);

    TQ::BasicEvents::GUIAction action;
    action.action = "checkbox_channel_select";
    action.argument = event.argument;
    action.value1 = event.flag ? project->GetSliderValues()[channel] : kChannelOffValue;
    action.value2 = kMirrorOnly;
    action.flag = event.flag;
    action.inProgress = false;
    Send(action);
}

void VoiceMenuReceiver::ToggleSelection(const VoiceCmd::VoiceCommandEvent& event, int selection)
{
    IMenuVolumeProject* main = m_host.GetMainMenuVolumeProject();
    IMenuVolumeProject* attached = m_host.GetAttachedMenuVolumeProject();
    if (main)
    {
        // Each step of the attached project is skipped while none is open.
        main->DilateMasks(false);
        if (attached)
            attached->DilateMasks(false);
        switch (selection)
        {
        case 0:
            if (attached)
            {
                attached->SetIsBound(false);
                attached->SetIsCurrent(false);
                attached->SetMoveMeshOnly(false);
            }
            main->SetIsCurrent(true);
            main->CreateHistogram();
            main->CalculateColoc();
            main->FadeBoundingBox();
            if (attached)
                attached->StopFadingBoundingBox();
            break;
        case 1:
            if (!attached)
                break;
            attached->SetIsBound(false);
            attached->SetIsCurrent(true);
            attached->CreateHistogram();
            attached->CalculateColoc();
            main->SetIsCurrent(false);
            main->SetMoveMeshOnly(false);
            attached->FadeBoundingBox();
            main->StopFadingBoundingBox();
            break;
        case 2:
            m_host.ResetProjectSelection();
            main->CreateHistogram();
            main->CalculateColoc();
            main->FadeBoundingBox();
            if (attached)
                attached->FadeBoundingBox();
            break;
        default:
            break;
        }
    }

    TQ::BasicEvents::GUIAction action;
    action.action = "wrist_selection_action";
    action.argument = event.argument;
    action.flag = false;
    action.inProgress = true;
    Send(action);
}

void VoiceMenuReceiver::Send(const TQ::BasicEvents::GUIAction& action)
{
    if (TQ::EventManager* manager = m_host.GetEventManager())
        manager->SendEvent(action, kChannel);
}
