#pragma once

#include <string>

class GUIElement;

// The small edits every tool page makes to its elements; each ignores a missing
// element, so a page without it keeps working.
void PaintWithColourVariable(GUIElement* element, const char* variable);
void SetLabelText(GUIElement* element, const std::string& text);
void SetWidgetArgument(GUIElement* element, const std::string& argument);
void SetElementChecked(GUIElement* element, bool on);
// Shown elements take input; hidden ones do not.
void ShowAndEnable(GUIElement* element, bool on);
