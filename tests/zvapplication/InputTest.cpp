#include "zvapplication/zvApplication.h"

#include <gtest/gtest.h>

TEST(InputTest, KeyFrameVideosAreWideUnlessStereo)
{
    struct Case
    {
        const char* mode;
        int resolution;
        glm::ivec2 size;
    };
    const Case cases[] = {
        {"Mono", 1080, {1920, 1080}},
        {"", 720, {1280, 720}},
        // Integer arithmetic: 1000 * 16 / 9 is 1777.
        {"Mono", 1000, {1777, 1000}},
        {"Stereo for PC", 1080, {1080, 1080}},
        {"Stereo for Phone", 720, {720, 720}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zvApplication::GetKeyFrameVideoSize(c.mode, c.resolution), c.size) << c.mode << " " << c.resolution;
}
