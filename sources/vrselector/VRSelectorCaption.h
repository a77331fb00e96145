#pragma once

#include <glm/vec2.hpp>

#include <string>

// The fading caption over the desktop view, and the panel's pointer mapping.
namespace VRSelectorCaption
{
// The font style for a window of this area in points (width × height).
const char* StyleForArea(double squarePoints);
// 200 − 150·√t while that is at least 1, else 0: gone about 1.8 s after the intro.
int Alpha(float fadeSeconds);
// "<b>name</b>", with the citation on a second line when it has more than blanks.
std::string Text(const std::string& projectName, const std::string& citation);
// Window pixels to panel units: ((2x − W) / H, 1 − 2y / H).
glm::vec2 PanelPoint(double x, double y, int windowWidth, int windowHeight);
} // namespace VRSelectorCaption
