#include "virtualdisplay/ViewSizes.h"

namespace
{
// Products are truncated towards zero, in single precision as the sizes were always made.
int Trunc(float value)
{
    return static_cast<int>(value);
}

// A strip of the main screen's width times fraction, at the strip's aspect.
glm::ivec2 StripPixels(float mainWidth, float fraction, float aspect)
{
    return {Trunc(mainWidth * fraction), Trunc(mainWidth * fraction / aspect)};
}

constexpr float kWristAspect = 3.5f;
constexpr int kWristHeight = 50;
constexpr int kToolMenuHeight = 1295;
constexpr int kMainHeight = 1024;
constexpr int kRadialHeight = 400;
} // namespace

int ViewSizes::MainWidth(const glm::vec2& panelSize, float angle)
{
    const float arc = panelSize.x * angle;
    return Trunc(arc / panelSize.y * static_cast<float>(kMainHeight));
}

float ViewSizes::PromptAspect(const glm::vec2& panelSize, float angle, float promptHeight)
{
    return 0.65f * (panelSize.x * angle) / promptHeight;
}

glm::ivec2 ViewSizes::PromptPixels(const glm::vec2& panelSize, float angle, float promptHeight)
{
    const float mainWidth = static_cast<float>(MainWidth(panelSize, angle));
    return StripPixels(mainWidth, 0.65f, PromptAspect(panelSize, angle, promptHeight));
}

float ViewSizes::WristAspect(float wristScale)
{
    return kWristAspect * wristScale;
}

glm::ivec2 ViewSizes::WristPixels(float wristScale)
{
    return {Trunc(static_cast<float>(kWristHeight) * WristAspect(wristScale)), kWristHeight};
}

ViewSizes ViewSizes::Compute(const glm::vec2& panelSize, float angle, float promptHeight, float wristScale)
{
    using namespace VirtualDisplayViews;
    ViewSizes sizes;
    const float arc = panelSize.x * angle;
    auto& a = sizes.aspect;
    a[kMainScreen] = arc / panelSize.y;
    a[kStrip] = 0.612f * arc / 0.12f;
    a[kStripRight] = a[kStripLeft] = 0.4f * arc / 0.08f;
    a[kSpare] = 0.9f * arc / 0.08f;
    a[kPrompt] = PromptAspect(panelSize, angle, promptHeight);
    a[kToolMenuRight] = a[kToolMenuLeft] = 0.4f * arc / 0.4f;
    a[kToolList] = 0.4f * 1.3f * arc / 0.4f;
    a[kWrist] = WristAspect(wristScale);
    a[kRadialSecond] = a[kRadialFirst] = 1.0f;
    a[kRadialMarkersSecond] = a[kRadialMarkersFirst] = 1.0f;

    auto& p = sizes.pixels;
    const int mainWidth = MainWidth(panelSize, angle);
    const float g = static_cast<float>(mainWidth);
    p[kMainScreen] = {mainWidth, kMainHeight};
    p[kStrip] = StripPixels(g, 0.612f, a[kStrip]);
    p[kSpare] = StripPixels(g, 0.9f, a[kSpare]);
    p[kStripRight] = p[kStripLeft] = StripPixels(g, 0.4f, a[kStripRight]);
    p[kPrompt] = StripPixels(g, 0.65f, a[kPrompt]);
    for (int view : {kToolMenuRight, kToolMenuLeft, kToolList})
        p[view] = {Trunc(static_cast<float>(kToolMenuHeight) * a[view]), kToolMenuHeight};
    p[kWrist] = WristPixels(wristScale);
    for (int view : {kRadialSecond, kRadialFirst})
        p[view] = {Trunc(static_cast<float>(kRadialHeight) * a[view]), kRadialHeight};
    p[kRadialMarkersSecond] = p[kRadialMarkersFirst] = {0, 0};
    return sizes;
}
