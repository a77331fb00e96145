#pragma once

#include "tqframework/tqgui/GUIWidget.h"

// Reports a click: a press and a release while hovered. Also tells when it is
// pressed and when a pointer enters or leaves it.
class GUIButton : public GUIWidget
{
public:
    GUIElement* Clone() const override;

protected:
    void OnPointerMove(const GUIPointerMoveEvent& event) override;
    void OnPointerButton(const GUIPointerButtonEvent& event) override;
};
