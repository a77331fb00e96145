#pragma once

#include "toolchain/ToolMenuHandler.h"

// The label tool's page: how the tool is used, and "clear_labels", which asks first
// and then removes every placed label of the project that was current when asked.
// It acts when the button is pressed, not on the click.
class LabelToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "LabelToolMenu.xml";

    explicit LabelToolMenuHandler(Tool* tool);

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void OnGUIPress(const GUIPressEvent& event) override;
};
