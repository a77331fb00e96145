#pragma once

#include <string>

// The label text of each button of a tool's radial menu, as the controller labels
// read it. The radial menu components answer it; a direction is 0 (up) to 8
// (centre), and any other number names no button.
class IRadialMenuTexts
{
public:
    virtual ~IRadialMenuTexts() = default;
    // The empty text when the direction's button has none.
    virtual std::string GetButtonText(int direction) const = 0;
};

// Directions of the radial menus and the label-name suffixes that stand for them.
namespace RadialDirection
{
inline constexpr int kUp = 0;
inline constexpr int kDown = 1;
inline constexpr int kLeft = 2;
inline constexpr int kRight = 3;
inline constexpr int kUpLeft = 4;
inline constexpr int kUpRight = 5;
inline constexpr int kDownLeft = 6;
inline constexpr int kDownRight = 7;
inline constexpr int kCenter = 8;
inline constexpr int kNone = 9;
} // namespace RadialDirection

// The direction whose suffix ("_up", "_down", "_left", "_right", "_upLeft",
// "_upRight", "_downLeft", "_downRight", "_center") is exactly the text, case
// included; RadialDirection::kNone otherwise.
int ParseRadialDirectionSuffix(const std::string& suffix);
