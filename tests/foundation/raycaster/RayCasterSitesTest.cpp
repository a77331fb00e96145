#include "FakeRayCasterHost.h"

#include "foundation/raycaster/BoundingBox.h"
#include "foundation/raycaster/RayCaster.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>

using ZvTest::FakeRayCasterHost;

namespace
{
glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

TEST(RayCasterSites, AreasConvertToSquareMetresByUnit)
{
    const std::vector<std::pair<std::string, double>> cases = {
        {"nm", 1e-18}, {"\xCE\xBCm", 1e-12}, {"mm", 1e-6}, {"cm", 1e-4}, {"m", 1.0}, {"", 1.0}, {"\xB5m", 1.0}};
    for (const auto& [unit, factor] : cases)
        EXPECT_EQ(RayCaster::AreaUnitFactor(unit), factor) << unit;
}

TEST(RayCasterSites, TheLaunchBoxHangsFromTheTopOfACentredVolume)
{
    RayCasterLaunchFrame frame;
    frame.boundsMin = glm::vec3(-2.0f, -3.0f, -4.0f);
    frame.boundsMax = glm::vec3(2.0f, 3.0f, 4.0f);
    const glm::mat4 box = RayCaster::ComputeLaunchPlacement(frame);

    // The top face's centre is the top of the volume, the bottom face's its
    // bottom.
    ExpectNear(Apply(box, {0.0f, 1.0f, 0.0f}), {0.0f, 0.0f, 4.0f});
    ExpectNear(Apply(box, {0.0f, -1.0f, 0.0f}), {0.0f, 0.0f, -4.0f});
    // Its width is the narrower side of the volume, across x and y.
    ExpectNear(Apply(box, {1.0f, 1.0f, 0.0f}), {2.0f, 0.0f, 4.0f});
    ExpectNear(Apply(box, {0.0f, 1.0f, 1.0f}), {0.0f, -2.0f, 4.0f});

    // The dimensions and scale widen it.
    frame.dimensions = glm::vec3(2.0f, 1.0f, 1.0f);
    frame.scale = 0.5f;
    ExpectNear(Apply(RayCaster::ComputeLaunchPlacement(frame), {1.0f, 1.0f, 0.0f}), {1.5f, 0.0f, 4.0f});
}

TEST(RayCasterSites, SavedSitesAreKeyedInOrderAndRestartAfterDeletion)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    // Nothing is saved without a cast.
    rays.SaveSite();
    EXPECT_TRUE(rays.GetSavedSites().empty());

    for (int i = 0; i < 3; ++i)
    {
        rays.SetModelMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(i))));
        rays.SetCasting(true);
        rays.SetModeFlags({false, false});
        rays.CommitActiveSite();
        EXPECT_FALSE(rays.GetCasting());
        EXPECT_EQ(rays.GetModeFlags(), (RayCaster::ModeFlags{true, true}));
        // Saving returns to idle with an empty placement.
        EXPECT_EQ(rays.GetModelMatrix(), glm::mat4(0.0f));
    }
    ASSERT_EQ(rays.GetSavedSites().size(), 3u);
    EXPECT_EQ(rays.GetSavedSites().begin()->first, 0);
    EXPECT_EQ(rays.GetSavedSites().at(2).placement, glm::translate(glm::mat4(1.0f), glm::vec3(2.0f)));

    rays.GetResultLabels().push_back({});
    rays.GetNumberLabels().push_back({});
    rays.DeleteSavedSites();
    ASSERT_EQ(host.sharing.transforms.size(), 1u);
    EXPECT_EQ(host.sharing.transforms[0], glm::mat4(1.0f));
    EXPECT_TRUE(rays.GetSavedSites().empty());
    EXPECT_EQ(rays.GetResultLabels().size(), 1u);
    rays.ClearSiteLabels();
    EXPECT_TRUE(rays.GetResultLabels().empty());
    EXPECT_TRUE(rays.GetNumberLabels().empty());

    rays.SetCasting(true);
    rays.SaveSite();
    EXPECT_EQ(rays.GetSavedSites().begin()->first, 0);
    EXPECT_EQ(rays.GetNextSiteKey(), 1);

    // A site under a key never saved reads as all zero with an identity
    // placement.
    const RayCaster::SavedSite& absent = rays.GetSavedSite(7);
    EXPECT_EQ(absent.placement, glm::mat4(1.0f));
    EXPECT_EQ(absent.avgThickness, 0.0f);
    EXPECT_EQ(absent.boxGraySum, 0.0);
}

TEST(RayCasterSites, SamplesKeepTheRayCasterBusyUntilTheSiteIsReset)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    EXPECT_FALSE(rays.IsBusy());
    rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(rays.GetBoxSize(), glm::vec3(2.0f, 4.0f, 6.0f));

    rays.SetBlockRanges({{1.0f, 2.0f}}, {}, {{1.0f, 1.0f}});
    EXPECT_TRUE(rays.IsBusy());
    rays.ResetSites();
    EXPECT_FALSE(rays.IsBusy());
    EXPECT_EQ(rays.GetModelMatrix(), glm::mat4(0.0f));
    EXPECT_EQ(rays.GetIntensityProfile(), std::vector<glm::vec4>(256, glm::vec4(0.0f)));
}

TEST(RayCasterSites, BoundingBoxesGrowToTheirPoints)
{
    BoundingBox box;
    box.Extend({1.0f, -2.0f, 3.0f});
    EXPECT_EQ(box.min, box.max);
    box.Extend({-1.0f, 5.0f, 3.0f});
    EXPECT_EQ(box.min, glm::vec3(-1.0f, -2.0f, 3.0f));
    EXPECT_EQ(box.max, glm::vec3(1.0f, 5.0f, 3.0f));
}

TEST(RayCasterSites, TheGridHasAboutEightRaysPerTenVoxelsAcrossTheBox)
{
    FakeRayCasterHost host;
    RayCaster rays(&host);
    struct Case
    {
        float halfWidth;
        glm::vec3 voxelSize;
        float count;
    };
    // Half widths: 10 voxels give 16 rays; a box narrower than a voxel still gets
    // one; a very wide box stops at 256; a zero voxel size gives one.
    for (const Case& c : std::vector<Case>{{10.0f, glm::vec3(1.0f), 16.0f},
                                           {5.0f, glm::vec3(2.0f, 1.0f, 1.0f), 4.0f},
                                           {0.1f, glm::vec3(1.0f), 1.0f},
                                           {1000.0f, glm::vec3(1.0f), 256.0f},
                                           {10.0f, glm::vec3(0.0f), 1.0f}})
    {
        rays.SetModelMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(c.halfWidth, 1.0f, 1.0f)));
        rays.ComputeSampleCount(c.voxelSize);
        EXPECT_EQ(rays.GetSampleCount(), glm::vec2(c.count)) << c.halfWidth;
    }
}
