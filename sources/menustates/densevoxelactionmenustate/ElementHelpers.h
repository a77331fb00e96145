#pragma once

#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"

// Small edits of optional menu elements: a missing element is left alone.
namespace VolumeActionElements
{
inline void SetColorVariable(GUIElement* element, const char* variable)
{
    if (element)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

inline void ShowActive(GUIElement* element, bool on)
{
    if (!element)
        return;
    element->SetVisible(on);
    element->SetActive(on);
}

inline void SetCheckedIfPresent(GUIElement* element, bool checked)
{
    if (element)
        element->SetChecked(checked);
}
} // namespace VolumeActionElements
