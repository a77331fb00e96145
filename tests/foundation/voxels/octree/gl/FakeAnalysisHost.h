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

// A ray caster whose plane of rays covers the volume box `extent` wide, with the
// sample counts it is given.
class FakeRayCaster final : public IRayCasterProfiles
{
public:
    void ComputeSampleCount(const glm::vec3& voxelSize) override { computedFor.push_back(voxelSize); }
    glm::ivec2 GetSampleCount() const override { return sampleCount; }
    int GetMaxSampleCount() const override { return 256; }
    glm::mat4 GetModelMatrix() const override { return model; }
    void SetWidenedPass(const glm::mat4& modelMatrix, const glm::ivec2& samples) override
    {
        widenedModel = modelMatrix;
        widenedSamples = samples;
    }
    int GetMedianFilterSize() const override { return 3; }
    void SetBlockRanges(std::vector<std::vector<float>> a, std::vector<std::vector<float>> b,
                        std::vector<std::vector<float>> c) override
    {
        ranges = {std::move(a), std::move(b), std::move(c)};
        ++deliveries;
    }

    glm::ivec2 sampleCount{4, 4};
    glm::mat4 model{1.0f};
    std::vector<glm::vec3> computedFor;
    glm::mat4 widenedModel{0.0f};
    glm::ivec2 widenedSamples{0};
    std::array<std::vector<std::vector<float>>, 3> ranges;
    int deliveries = 0;
};
} // namespace ZvTest
