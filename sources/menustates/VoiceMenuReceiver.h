#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"

#include <cstdint>

class GUIElement;
class IMenuHost;

// Turns the voice commands "ToggleChn" and "ToggleSelection" into changes of the
// open projects and into GUI actions for the menus on channel 32, and keeps the
// wrist menu's channel check boxes ("Checkbox0" to "Checkbox3") in step with the
// channels: checked while shown, coloured like the channel.
class VoiceMenuReceiver : public TQ::EventReceiver<VoiceCmd::VoiceCommandEvent>
{
public:
    static constexpr uint64_t kChannel = 32;
    // Check boxes "Checkbox0" to "Checkbox3": the channels a render holds.
    static constexpr int kChannelBoxes = 4;
    // The value a channel's brightness reads while it is switched off.
    static constexpr float kChannelOffValue = -19.0f;
    // The number of an event that only mirrors a state into the check boxes.
    static constexpr float kMirrorOnly = -999.0f;

    // Listens on the host's event manager, when it has one, until destroyed.
    explicit VoiceMenuReceiver(IMenuHost& host);
    VoiceMenuReceiver(const VoiceMenuReceiver&) = delete;
    VoiceMenuReceiver& operator=(const VoiceMenuReceiver&) = delete;

    // The panel that holds the channel check boxes; not owned, null for none.
    void SetChannelPanel(GUIElement* panel);
    GUIElement* GetChannelPanel() const { return m_panel; }
    // Colours the check boxes after the current project's channels; only while no
    // attached project is open.
    void RefreshChannelColors();
    // A channel's brightness reached (off) or left its lower bound: the check box
    // follows. Ignored while an attached project is open and for channels past 3.
    void SetChannelVisible(int channel, bool off);

    void EventReceiver_OnEvent(const VoiceCmd::VoiceCommandEvent& event) override;

private:
    void ToggleChannel(const VoiceCmd::VoiceCommandEvent& event, int channel);
    void ToggleSelection(const VoiceCmd::VoiceCommandEvent& event, int selection);
    void SetBoxChecked(int channel, bool checked);
    void Send(const TQ::BasicEvents::GUIAction& action);

    IMenuHost& m_host;
    GUIElement* m_panel = nullptr;
};
