#pragma once

#include "sharedconstants/VirtualDisplayViews.h"

#include <glm/vec2.hpp>

#include <array>

// The GUI surface of every view, derived from the main screen's arc: each view's
// aspect (width over height) and the pixel size of its off-screen target. Views 12
// and 13 are never rendered into and get no size.
struct ViewSizes
{
    std::array<float, VirtualDisplayViews::kViewCount> aspect{};
    std::array<glm::ivec2, VirtualDisplayViews::kViewCount> pixels{};

    // panelSize is the screen's radius and half-height in metres, angle its half-angle
    // in radians, promptHeight the prompt's half-height in metres and wristScale the
    // wrist menu's scale.
    static ViewSizes Compute(const glm::vec2& panelSize, float angle, float promptHeight, float wristScale);
    // Pixel width of the main screen, from which the strips and the prompt are sized.
    static int MainWidth(const glm::vec2& panelSize, float angle);
    static float PromptAspect(const glm::vec2& panelSize, float angle, float promptHeight);
    static glm::ivec2 PromptPixels(const glm::vec2& panelSize, float angle, float promptHeight);
    static float WristAspect(float wristScale);
    static glm::ivec2 WristPixels(float wristScale);
};
