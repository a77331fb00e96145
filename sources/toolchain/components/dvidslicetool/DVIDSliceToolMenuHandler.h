#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <string>

// The DVID slice tool's page: the slice size and the cut plane's distance from the
// slice, both settings of the hand that holds the tool. Frame thread only.
class DVIDSliceToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "DvidSliceToolMenu.xml";
    static constexpr int kTextSize = 4;

    explicit DVIDSliceToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;

    // A setting as the page shows it: " 255 ".
    static std::string ValueText(int value);

private:
    void Show(const char* slider, const char* label, int value);
};
