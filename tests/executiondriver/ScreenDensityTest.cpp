#include "executiondriver/ScreenDensity.h"

#include <gtest/gtest.h>

TEST(ScreenDensity, WindowAndTextFollowTheMonitor)
{
    struct Case
    {
        int modeWidth, modeHeight, widthMm, heightMm;
        int dpiX, dpiY, appX, appY, windowWidth, windowHeight;
    };
    const Case cases[] = {
        // A 96 dpi desk monitor: the reference window and text size.
        {1920, 1080, 508, 286, 96, 96, 72, 72, 1200, 799},
        // A 27-inch 4K monitor: everything scales with the horizontal density.
        {3840, 2160, 597, 336, 163, 163, 123, 123, 2037, 1358},
        // Pixels that are not square: the window still follows the horizontal density.
        {1280, 1024, 376, 301, 86, 86, 65, 65, 1075, 716},
        // No physical size reported (virtual screens, some projectors): 96 dpi.
        {1920, 1080, 0, 0, 96, 96, 72, 72, 1200, 799},
        {1920, 1080, -5, 300, 96, 91, 72, 68, 1200, 799},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.modeWidth << "x" << c.modeHeight << " on " << c.widthMm << "x"
                                        << c.heightMm << " mm");
        const ScreenDensity density = ScreenDensity::FromMonitor(c.modeWidth, c.modeHeight, c.widthMm, c.heightMm);
        EXPECT_EQ(density.dpiX, c.dpiX);
        EXPECT_EQ(density.dpiY, c.dpiY);
        EXPECT_EQ(density.AppDpiX(), c.appX);
        EXPECT_EQ(density.AppDpiY(), c.appY);
        EXPECT_EQ(density.WindowWidth(), c.windowWidth);
        EXPECT_EQ(density.WindowHeight(), c.windowHeight);
    }
}
