#include "executiondriver/ScreenDensity.h"

#include <cmath>

namespace
{
constexpr int kDefaultDpi = 96;

int Density(int pixels, int millimetres)
{
    if (pixels <= 0 || millimetres <= 0)
        return kDefaultDpi;
    const float dpi = std::round(25.4f / static_cast<float>(millimetres) * static_cast<float>(pixels));
    if (dpi < 1.0f)
        return kDefaultDpi;
    return static_cast<int>(dpi);
}
} // namespace

ScreenDensity ScreenDensity::FromMonitor(int modeWidth, int modeHeight, int widthMm, int heightMm)
{
    ScreenDensity density;
    density.dpiX = Density(modeWidth, widthMm);
    density.dpiY = Density(modeHeight, heightMm);
    return density;
}
