#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"

#include <array>
#include <string>
#include <vector>

namespace ZvTest
{
// Records what the analysis passes hand to the project, the menus and the session.
class FakeAnalysisHost final : public IVolumeAnalysisHost
{
public:
    bool IsRoiLocked() const override { return roiLocked; }
    glm::ivec2 GetColocChannels() const override { return colocChannels; }
    void SetRoiMenusDirty() override { ++menusDirty; }
    void UpdateMaskMVD(uint16_t maskId, const std::vector<glm::vec4>& histogram) override
    {
        statisticsMaskIds.push_back(maskId);
        statisticsBins = histogram.size();
    }
    void CreateStackForMaskMVD() override { ++statisticsStacks; }
    void CreateMeshByIntensity() override { ++meshBuilds; }
    void RebuildChannelControls() override { ++channelControlRebuilds; }
    bool IsNarrationPlaying() const override { return narrationPlaying; }
    void ShareShaderUniforms(const std::string& json, bool attached) override
    {
        shared.push_back(json);
        sharedAttached = attached;
    }

    bool roiLocked = false;
    glm::ivec2 colocChannels{0, 1};
    bool narrationPlaying = false;
    int menusDirty = 0;
    std::vector<uint16_t> statisticsMaskIds;
    size_t statisticsBins = 0;
    int statisticsStacks = 0;
    int meshBuilds = 0;
    int channelControlRebuilds = 0;
    std::vector<std::string> shared;
    bool sharedAttached = false;
};

} // namespace ZvTest
