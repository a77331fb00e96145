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

// A palette item of the colour-table list: checked, with its mark shown, or not.
inline void ShowPaletteChecked(GUIElement* item, bool checked)
{
    if (!item)
        return;
    item->SetChecked(checked);
    if (GUIElement* mark = item->FindChild("PaletteCheckedMark"))
        mark->SetVisible(checked);
}

inline void SetCheckedIfPresent(GUIElement* element, bool checked)
{
    if (element)
        element->SetChecked(checked);
}
} // namespace VolumeActionElements
