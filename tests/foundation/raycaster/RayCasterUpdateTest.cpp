#include "FakeRayCasterHost.h"

#include "configsettings/ConfigManager.h"
#include "foundation/raycaster/RayCaster.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <optional>

using ZvTest::FakeRayCasterHost;

namespace
{
constexpr int kConnected = 2;
constexpr int kRecording = 3;
constexpr int kPlaying = 2;

// Samples of a slab filling the middle half of every ray: rays of n samples on a
// side x side grid, weight 1 everywhere.
void DeliverSlab(RayCaster& rays, int side, int n)
{
    std::vector<std::vector<float>> values(size_t(side * side), std::vector<float>(size_t(n), 0.0f));
    for (auto& ray : values)
        for (int j = n / 4; j < 3 * n / 4; ++j)
            ray[size_t(j)] = 100.0f;
    rays.SetBlockRanges(values, {}, std::vector<std::vector<float>>(values.size(), std::vector<float>(size_t(n), 1.0f)));
}

glm::mat4 Box(float x)
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)) * glm::scale(glm::mat4(1.0f), glm::vec3(4.0f));
}
} // namespace

class RayCasterUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_documents.emplace("XDG_DOCUMENTS_DIR", (m_dir / "Documents").string());
        ConfigManager::SetIntVariable("maxLevel", 7);
        ConfigManager::SetBoolVariable("rayCastOnLaunch", false);
        m_host.sample.unit = "mm";
        m_host.sample.totalGrayLevel = 1000;
        m_host.sample.dimensions = glm::ivec3(8);
        m_host.volume.stackSize = glm::vec3(64.0f);
    }
    void TearDown() override
    {
        ConfigManager::SetBoolVariable("rayCastOnLaunch", false);
        m_data.reset();
        m_documents.reset();
    }

    // The octree delivers the samples of the current placement on the given step.
    void DeliverOnStep(RayCaster& rays, int step)
    {
        m_host.onSamplingStep = [this, &rays, step](int current)
        {
            EXPECT_EQ(ConfigManager::GetIntVariable("maxLevel"), 1) << "the pass runs at level 1";
            if (current == step)
            {
                DeliverSlab(rays, 4, 16);
                m_host.pending = false;
            }
        };
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data, m_documents;
    FakeRayCasterHost m_host;
};

TEST_F(RayCasterUpdateTest, AMeasuredPlacementIsSavedAtOnceAndAnnouncedWhileRecording)
{
    RayCaster rays(&m_host);
    m_host.clientState = kRecording;
    rays.SetModelMatrix(Box(0.0f));
    rays.SetCasting(true);
    DeliverSlab(rays, 4, 16);
    rays.Update(0.016f);

    ASSERT_EQ(rays.GetSavedSites().size(), 1u);
    EXPECT_EQ(rays.GetSavedSite(0).placement, Box(0.0f));
    EXPECT_FALSE(rays.IsBusy());
    EXPECT_EQ(rays.GetResultLabels().size(), 1u);
    EXPECT_EQ(m_host.sharing.saves, std::vector<bool>{true});
    EXPECT_EQ(rays.GetModeFlags(), RayCaster::ModeFlags(true, true));

    // With the preview kept, or while connected, the measurement waits for a save.
    for (const auto& [skip, client] : {std::pair{false, 0}, std::pair{true, kConnected}})
    {
        RayCaster preview(&m_host);
        preview.SetSkipPreview(skip);
        m_host.clientState = client;
        preview.SetModelMatrix(Box(1.0f));
        preview.SetCasting(true);
        DeliverSlab(preview, 4, 16);
        preview.Update(0.016f);
        EXPECT_TRUE(preview.IsBusy());
        EXPECT_TRUE(preview.GetSavedSites().empty());
        // The measured rays are drawn.
        EXPECT_FALSE(m_host.front.GetLineIndices().empty());
        m_host.front.Clear(false);
    }
}

TEST_F(RayCasterUpdateTest, AnExportOrAMissingProjectDropsThePreview)
{
    for (bool exporting : {true, false})
    {
        RayCaster rays(&m_host);
        rays.SetSkipPreview(false);
        rays.SetModelMatrix(Box(0.0f));
        rays.SetCasting(true);
        DeliverSlab(rays, 4, 16);
        m_host.currentProject = exporting;
        if (exporting)
            rays.RequestExport();
        rays.Update(0.016f);
        EXPECT_FALSE(rays.IsBusy()) << exporting;
        EXPECT_TRUE(rays.GetSavedSites().empty()) << exporting;
        EXPECT_EQ(rays.GetModelMatrix(), glm::mat4(0.0f)) << exporting;
    }
}

TEST_F(RayCasterUpdateTest, ASharedPlacementIsSampledWithinTheFrameAndSavedWhenShared)
{
    RayCaster rays(&m_host);
    m_host.clientState = kConnected;
    m_host.shared.transform = Box(2.0f);
    DeliverOnStep(rays, 3);
    rays.Update(0.016f);

    // One followed pass, three steps of the octree, and the surfaces are found.
    EXPECT_EQ(m_host.followedRequests, 1);
    EXPECT_EQ(m_host.samplingSteps, 3);
    EXPECT_EQ(ConfigManager::GetIntVariable("maxLevel"), 7);
    EXPECT_TRUE(rays.IsBusy());
    EXPECT_TRUE(rays.GetCasting());
    EXPECT_EQ(rays.GetRayHits().size(), 16u);
    EXPECT_TRUE(rays.GetSavedSites().empty());

    // The same placement is not sampled again; the peer's save stores it.
    m_host.shared.saved = true;
    rays.Update(0.016f);
    EXPECT_EQ(m_host.followedRequests, 1);
    ASSERT_EQ(rays.GetSavedSites().size(), 1u);
    EXPECT_EQ(rays.GetSavedSite(0).placement, Box(2.0f));
    EXPECT_EQ(rays.GetNumberLabels().size(), 1u);
    // Nor after it was saved.
    rays.Update(0.016f);
    EXPECT_EQ(m_host.followedRequests, 1);
    EXPECT_EQ(rays.GetSavedSites().size(), 1u);

    // The identity is "no sites" for everyone.
    m_host.shared.transform = glm::mat4(1.0f);
    rays.Update(0.016f);
    EXPECT_TRUE(rays.GetSavedSites().empty());
    EXPECT_TRUE(rays.GetResultLabels().empty());
    EXPECT_TRUE(rays.GetNumberLabels().empty());
    EXPECT_EQ(rays.GetNextSiteKey(), 0);
}

TEST_F(RayCasterUpdateTest, APlacementWhoseSamplesNeverComeIsDroppedOnce)
{
    ZvTest::LogCapture log;
    RayCaster rays(&m_host);
    m_host.narrationState = kPlaying;
    m_host.shared.transform = Box(3.0f);
    rays.Update(0.016f);

    EXPECT_EQ(m_host.samplingSteps, RayCaster::kFollowPassLimit);
    EXPECT_FALSE(m_host.pending);
    EXPECT_FALSE(rays.GetCasting());
    EXPECT_FALSE(rays.IsBusy());
    EXPECT_EQ(ConfigManager::GetIntVariable("maxLevel"), 7);
    EXPECT_TRUE(log.Contains("dropped")) << log.Text();
    rays.Update(0.016f);
    EXPECT_EQ(m_host.followedRequests, 1);

    // Nothing is followed without a current project, outside a session, or while
    // an attached project is shown.
    for (int setup = 0; setup < 3; ++setup)
    {
        FakeRayCasterHost host;
        host.narrationState = kPlaying;
        host.shared.transform = Box(4.0f);
        host.currentProject = setup != 0;
        host.narrationState = setup == 1 ? 0 : kPlaying;
        host.attachedShown = setup == 2;
        RayCaster other(&host);
        other.Update(0.016f);
        EXPECT_EQ(host.samplingSteps, 0) << setup;
        EXPECT_FALSE(other.GetCasting()) << setup;
    }
}

TEST_F(RayCasterUpdateTest, CastOnLaunchIsDecidedOnTheFirstUpdateOnly)
{
    m_host.launchFrame.boundsMin = glm::vec3(-2.0f);
    m_host.launchFrame.boundsMax = glm::vec3(2.0f);
    RayCaster rays(&m_host);
    rays.Update(0.016f);
    ConfigManager::SetBoolVariable("rayCastOnLaunch", true);
    rays.Update(0.016f);
    EXPECT_EQ(m_host.samplingRequests, 0);
    EXPECT_FALSE(rays.GetCasting());

    RayCaster next(&m_host);
    next.Update(0.016f);
    EXPECT_EQ(m_host.samplingRequests, 1);
    EXPECT_TRUE(next.GetCasting());
    EXPECT_EQ(next.GetModelMatrix(), RayCaster::ComputeLaunchPlacement(m_host.launchFrame));
    next.Update(0.016f);
    EXPECT_EQ(m_host.samplingRequests, 1);
}
