#pragma once

#include "tqframework/tqgui/GUIWidget.h"

// Toggles its check state on a click and reports the new state; shows checked and
// enabled through "u_checked" and "u_enabled" of its material.
class GUICheckBox : public GUIWidget
{
public:
    GUIElement* Clone() const override;
    void RegisterEvents(TQ::EventManager* manager, uint64_t channelMask) override;

    // No action is sent.
    void SetChecked(bool checked) override;
    bool IsChecked() const override { return m_checked; }
    // Also the active flag: a disabled box ignores clicks.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void UpdateUniforms(bool checked, bool enabled);

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;

    bool m_enabled = true;
    bool m_checked = false;
};
