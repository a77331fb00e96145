#pragma once

#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"

#include <string>
#include <vector>

namespace ZvTest
{
// A region box the test places and shows.
struct TestRegionBox final : ICountRegionBox
{
    glm::vec3 min{0.0f};
    glm::vec3 max{1.0f};
    bool shown = false;
    bool drawn = false;
    glm::vec3 GetMin() const override { return min; }
    glm::vec3 GetMax() const override { return max; }
    bool GetShowRoi() const override { return shown; }
    bool GetIsRoiDrawn() const override { return drawn; }
    void SetShowRoi(bool show) override { shown = show; }
};

struct TestLines final : ITextLineSink
{
    std::vector<std::string> lines;
    void PushTextline(const std::string& line) override { lines.push_back(line); }
};

// The application around a store as a test sees it: what it was sent, a shared state
// the test fills, one proofreader for both projects and an optional region box.
struct CountingTestHost final : ICountingHost
{
    bool clientActive = false;
    int pointSends = 0;
    int mapSends = 0;
    std::vector<CountingPointManager::ColorPoint> sentPoints;
    std::vector<int32_t> sentIDs;
    bool sharedChanged = false;
    std::string sharedPoints;
    std::string sharedCounts;
    int32_t sharedNextID = 0;
    CountProofreader proofreader;
    TestRegionBox region;
    bool hasRegion = false;
    glm::vec3 dataMin{-1.0f};
    glm::vec3 dataMax{1.0f};
    std::vector<std::pair<glm::vec3, glm::vec3>> shownBoxes;
    int wholeVolumeShown = 0;

    bool IsClientActive() const override { return clientActive; }
    void ShareCountingPoints(const std::vector<CountingPointManager::ColorPoint>& points) override
    {
        ++pointSends;
        sentPoints = points;
    }
    void ShareCountMap(const std::map<int, int>&) override { ++mapSends; }
    void ShareUniqueID(int32_t nextID) override { sentIDs.push_back(nextID); }
    bool GetChangedSharedCounts(std::string& points, std::string& counts, int32_t& nextID) const override
    {
        points = sharedPoints;
        counts = sharedCounts;
        nextID = sharedNextID;
        return sharedChanged;
    }
    CountProofreader* GetCurrentProofreader() override { return &proofreader; }
    CountProofreader* GetMainProofreader() override { return &proofreader; }
    ICountRegionBox* GetRegionBox() override { return hasRegion ? &region : nullptr; }
    bool GetDataBoundingBox(glm::vec3& a, glm::vec3& b) const override
    {
        a = dataMin;
        b = dataMax;
        return true;
    }
    void ShowOnlyBox(const glm::vec3& min, const glm::vec3& max) override { shownBoxes.emplace_back(min, max); }
    void ShowWholeVolume() override { ++wholeVolumeShown; }
};
} // namespace ZvTest
