#pragma once

#include "foundation/voxels/renderschemes/TransferFunction.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

class Core;
struct GLFWwindow;

namespace ZvTest
{
// What a test of the application that a whole test program shares may change: the
// open projects and the library, the project's render settings, channel colours,
// transfer function and place in the room, every setting, the camera, the window,
// and what the menus and the display's views show. Taken as the session starts, it
// is what each test is handed; the project's part and the settings are put back
// after each test, and anything else a test leaves changed is its failure.
struct SessionState
{
    std::vector<std::string> projects; // the open project, then the attached one
    std::vector<std::string> library;  // the library's projects, by path
    std::string renderSettings;        // the project's, as the project file keeps them
    std::vector<int> channelColours;
    std::vector<TransferFunction::ColorPoint> colourPoints;
    std::vector<TransferFunction::AlphaPoint> opacityPoints;
    std::string settings; // as the settings file holds them, one per line
    std::string camera;   // its position and direction
    std::string placement; // the project's in the room
    glm::ivec2 windowSize{0};
    bool fullScreen = false;
    int headsetState = 0;
    bool menusOpen = false;
    int menuStates = 0; // on the menus' stack
    int topMenuType = -1;
    std::vector<bool> viewsShown;
    int profilerWindows = 0;

    static SessionState Of(Core& core, GLFWwindow* window);

    // What differs in `now`, one line for each part: empty when nothing does.
    std::string Differences(const SessionState& now) const;

    // Puts this state's render settings, channel colours and transfer function back
    // into the open project, and its settings back into the settings store.
    void RestoreProjectAndSettings(Core& core) const;
};
} // namespace ZvTest
