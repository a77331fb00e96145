#pragma once

#include "menustates/config/ConfigMenuState.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"

#include <string>

namespace ZvTest
{
// What a user does to the settings menu and reads from it in the tests.
struct ConfigMenuActions
{
    static void Send(ConfigMenuState& state, const char* name, const std::string& argument = {})
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.argument = argument;
        state.OnGUIAction(action);
    }
    static GUIElement* Find(ConfigMenuState& state, const std::string& name)
    {
        return state.GetDocument()->FindChild(name);
    }
    static std::string Text(ConfigMenuState& state, const std::string& name)
    {
        auto* label = dynamic_cast<GUILabel*>(Find(state, name));
        return label ? label->GetText() : "<missing " + name + ">";
    }
};
} // namespace ZvTest
