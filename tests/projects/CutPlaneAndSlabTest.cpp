#include "projects/CutPlaneManager.h"
#include "projects/HeadSlabManager.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include "configsettings/ConfigManager.h"

#include <gtest/gtest.h>

namespace
{
TEST(CutPlaneManager, MoveColorToBack)
{
    CutPlaneManager manager;
    manager.MoveColorToBack(10);
    manager.MoveColorToBack(-1);
    EXPECT_EQ(manager.GetColor(0), glm::vec4(255, 51, 51, 255));
    manager.MoveColorToBack(0);
    EXPECT_EQ(manager.GetColor(0), glm::vec4(0, 102, 0, 255));
    EXPECT_EQ(manager.GetColor(9), glm::vec4(255, 51, 51, 255));
    EXPECT_EQ(manager.GetColor(10), glm::vec4(0.0f));
    EXPECT_EQ(manager.GetColors().size(), 10u);
}

TEST(CutPlaneManager, ActiveHands)
{
    CutPlaneManager manager;
    EXPECT_EQ(manager.GetActiveHands(), std::make_pair(uint8_t(1), uint8_t(1)));
    manager.SetActiveHands(256);
    EXPECT_EQ(manager.GetActiveHands(), std::make_pair(uint8_t(0), uint8_t(1)));
}

TEST(HeadSlabManager, SlabSpansFromNearToFarInFrontOfTheEye)
{
    ConfigManager::SetFloatVariable("slabWidthL", 0.1f);
    HeadSlabManager slab;
    UserCoordinateFrameTransformation t; // identity, scale 1
    const auto [nearPlane, farPlane] = slab.ComputeSlab(glm::mat4(1.0f), glm::vec3(0.0f), t);
    auto inside = [&](float z) {
        const glm::vec4 p(0.0f, 0.0f, z, 1.0f);
        return glm::dot(nearPlane, p) >= 0.0f && glm::dot(farPlane, p) >= 0.0f;
    };
    EXPECT_FALSE(inside(-0.39f));
    EXPECT_TRUE(inside(-0.41f));
    EXPECT_TRUE(inside(-0.49f));
    EXPECT_FALSE(inside(-0.51f));
}
} // namespace
