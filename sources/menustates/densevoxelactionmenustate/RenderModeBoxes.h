#pragma once

#include <string>
#include <vector>

// The two fixed boxes of the render options: "Surface" is checked for the surface
// mode; "Average" for any other mode but the slice render unless its
// maximum-projection or emission option is on.
struct RenderModeBoxes
{
    bool surface = false;
    bool average = false;
};

RenderModeBoxes DecideRenderModeBoxes(const std::string& renderName, const std::vector<std::string>& enabledOptions);
