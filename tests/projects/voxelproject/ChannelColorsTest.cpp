#include "projects/voxelproject/ChannelColors.h"

#include <gtest/gtest.h>

namespace
{
TEST(ChannelColors, NamesAndIds)
{
    EXPECT_EQ(ChannelColors::GetColorNameStr(4), "light blue");
    EXPECT_EQ(ChannelColors::GetColorNameStr(10), "");
    EXPECT_EQ(ChannelColors::GetColorNameStr(-1), "");
    EXPECT_EQ(ChannelColors::GetColorTypeFromStr("light blue"), ChannelColors::LightBlue);
    EXPECT_EQ(ChannelColors::GetColorTypeFromStr("Light Blue"), ChannelColors::Black);
    for (int id = 0; id < ChannelColors::kCount; ++id)
        EXPECT_EQ(ChannelColors::GetColorTypeFromStr(ChannelColors::GetColorNameStr(id)), id);
    EXPECT_EQ(ChannelColors::GetRGB(ChannelColors::Violet), glm::vec3(0.67f, 0.286f, 0.67f));
}
} // namespace
