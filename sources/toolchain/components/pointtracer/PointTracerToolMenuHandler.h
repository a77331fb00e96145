#pragma once

#include "toolchain/ToolMenuHandler.h"

// The point tracer's page: a radio button of the seven palette colours that selects
// the colour of the traced points. Frame thread only.
class PointTracerToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "PointTracerToolMenu.xml";
    static constexpr const char* kColorRadio = "tracer_color_radio_button";
    static constexpr const char* kSelectAction = "select_tracer_color";

    explicit PointTracerToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    // Shows the palette colour as selected on the loaded page.
    void SelectColor(int color);
};
