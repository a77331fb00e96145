#include "menustates/transferfunction/HueColor.h"

#include <gtest/gtest.h>

namespace
{
TEST(HueColorTest, HuesGiveTheColoursOfTheirSectors)
{
    const struct
    {
        float hue;
        glm::vec3 color;
    } cases[] = {
        {0.0f, {1, 0, 0}},   {30.0f, {1, 0.5f, 0}}, {60.0f, {1, 1, 0}},    {90.0f, {0.5f, 1, 0}},
        {120.0f, {0, 1, 0}}, {180.0f, {0, 1, 1}},   {240.0f, {0, 0, 1}},   {270.0f, {0.5f, 0, 1}},
        {300.0f, {1, 0, 1}}, {330.0f, {1, 0, 0.5f}}, {360.0f, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const glm::vec3 color = HueColor(c.hue);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(color[i], c.color[i], 1e-5f) << "hue " << c.hue << " channel " << i;
    }
}
} // namespace
