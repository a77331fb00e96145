#include "capture/VideoTarget.h"

#include "configsettings/ConfigManager.h"

#include <gtest/gtest.h>

TEST(VideoTarget, VideosAreWideUnlessStereo)
{
    struct Case
    {
        const char* mode;
        int resolution;
        glm::ivec2 size;
    };
    const Case cases[] = {
        {"Normal", 1080, {1920, 1080}},
        {"", 720, {1280, 720}},
        // Integer arithmetic: 1000 * 16 / 9 is 1777.
        {"Normal", 1000, {1777, 1000}},
        {"Stereo for PC", 1080, {1080, 1080}},
        {"Stereo for Phone", 720, {720, 720}},
    };
    for (const Case& c : cases)
    {
        ConfigManager::SetStringVariable("videoCaptureMode", c.mode);
        ConfigManager::SetIntVariable("videoCaptureResolution", c.resolution);
        EXPECT_EQ(VideoCaptureFrameSize(), c.size) << c.mode << " " << c.resolution;
    }
}
