#pragma once

// The desktop window's size and the text density follow the monitor's dots per
// inch, so that the window covers the same share of the desk on any screen.
struct ScreenDensity
{
    int dpiX = 96;
    int dpiY = 96;

    // From the monitor's video mode in pixels and its physical size in millimetres.
    // A monitor that reports no physical size (virtual and some projector screens)
    // counts as 96 dpi.
    static ScreenDensity FromMonitor(int modeWidth, int modeHeight, int widthMm, int heightMm);

    // The density handed to the application's text: 72 at 96 dpi.
    int AppDpiX() const { return dpiX * 72 / 95; }
    int AppDpiY() const { return dpiY * 72 / 95; }

    // 12.5 by 8.333333 inches, both from the horizontal density.
    int WindowWidth() const { return static_cast<int>(dpiX * 12.5); }
    int WindowHeight() const { return static_cast<int>(dpiX * 8.333333); }
};
