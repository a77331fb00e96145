#include "menustates/DevicePanelActions.h"

#include <algorithm>
#include <array>

bool IsDevicePanelAction(const std::string& action)
{
    static constexpr std::array<const char*, 7> kActions{"vr_enable",  "vr_oculus",  "vr_vive",     "catalogue",
                                                         "split_eye", "fullscreen", "muteButton2D"};
    return std::find(kActions.begin(), kActions.end(), action) != kActions.end();
}
