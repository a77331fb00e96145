#include "toolchain/components/MenuElementEdits.h"

#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"

void PaintWithColourVariable(GUIElement* element, const char* variable)
{
    if (element)
        element->GetProxy().SetColor(GUILoader::GetInstance().GetColorVariable(variable));
}

void SetLabelText(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetText(text, true);
}

void SetWidgetArgument(GUIElement* element, const std::string& argument)
{
    if (auto* widget = dynamic_cast<GUIWidget*>(element))
        widget->SetArgument(argument);
}

void SetElementChecked(GUIElement* element, bool on)
{
    if (element)
        element->SetChecked(on);
}

void ShowAndEnable(GUIElement* element, bool on)
{
    if (!element)
        return;
    element->SetVisible(on);
    element->SetActive(on);
}
