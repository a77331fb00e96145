#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <string>

// The onion tracker's page: whether series numbers and onion trails are drawn,
// whether the trigger recolours series, the frame skip of the dial and the colour of
// new series. With the tool in both hands, a display change made through one page
// refreshes the other through the store's pair of flags. Frame thread only.
class OnionTrackerToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "OnionTrackerToolMenu.xml";

    explicit OnionTrackerToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

private:
    GUIElement* Find(const char* name) const;
    void ShowFrameSkip(int skip);
    // Sets, saves and tells the settings listener; the other hand's page follows.
    void SaveDisplaySetting(const char* name, bool on);
};
