#pragma once

#include <string>

// The actions of the device panel in the desktop window (headset switches, split
// eyes, full screen, the catalogue, the microphone). The panel handles them itself;
// the menu states that hear them too let them pass.
bool IsDevicePanelAction(const std::string& action);
