#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/Raster.h"
#include "statesync/StateRecords.h"
#include "statesync/WorldState.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ZvTest
{
// A renderer that keeps an overlap mask raster on the CPU and records the calls.
struct RecordingRoiRenderer : IRoiRenderer
{
    bool preview = false;
    bool modified = false;
    uint16_t maskID = 0;
    int idPairResets = 0;
    std::vector<std::tuple<glm::vec3, glm::vec3, bool>> boxes;
    std::vector<bool> resets;
    glm::ivec3 size{4, 4, 4};
    std::shared_ptr<Raster> raster = std::make_shared<Raster>(Raster::ConstructEmpty(Raster::R16, size));

    void SetMaskPreviewMode(bool on) override { preview = on; }
    bool GetMaskModified() const override { return modified; }
    void SetMaskModified(bool value) override { modified = value; }
    void SetMaskID(uint16_t id) override { maskID = id; }
    void ResetIdPair() override { ++idPairResets; }
    void SetOverlapMaskBox(const glm::vec3& min, const glm::vec3& max, bool identity) override
    {
        boxes.emplace_back(min, max, identity);
    }
    void ResetOverlapMask(bool keepRaster) override
    {
        resets.push_back(keepRaster);
        if (!keepRaster)
            *raster = Raster::ConstructEmpty(Raster::R16, size);
    }
    std::shared_ptr<Raster> GetOverlapMaskRaster() const override { return raster; }
    glm::ivec3 GetOverlapMaskSize() const override { return size; }
    void SetShowMaskedVoxels(bool show) override { display.x = show; }
    void SetShowUnmaskedVoxels(bool show) override { display.y = show; }
    void SetShowMaskLayer(bool show) override { display.z = show; }
    void PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> stroke) override { strokes.push_back(*stroke); }
    void ClearMaskStrokes() override { ++strokeClears; }

    // Masked voxels, unmasked voxels, mask layer: as a session last set them.
    glm::bvec3 display{false, false, false};
    std::vector<StateSync::MaskStroke> strokes;
    int strokeClears = 0;

    uint16_t At(int x, int y, int z) const
    {
        uint16_t value = 0;
        std::memcpy(&value, raster->GetScanLinePtr(y, z, true) + 2 * x, 2);
        return value;
    }
};

// A project with a volume box and voxel size of the test's choosing that records
// what the region store asks of it.
struct RecordingRoiProject : IRoiProject
{
    std::pair<glm::vec3, glm::vec3> volume{glm::vec3(0.0f), glm::vec3(10.0f)};
    glm::vec3 voxelSize{1.0f};
    uint64_t bytesPerChannel = 2;
    int frames = 1;
    std::shared_ptr<RecordingRoiRenderer> renderer = std::make_shared<RecordingRoiRenderer>();
    std::vector<std::string> calls;
    std::vector<std::pair<glm::vec3, glm::vec3>> octreeRois;
    std::vector<bool> roiOption;
    int resolutionMode = -1;

    std::pair<glm::vec3, glm::vec3> GetVolumeBox() const override { return volume; }
    glm::vec3 GetVoxelSize() const override { return voxelSize; }
    uint64_t GetBytesPerVoxel(int channelCount) const override { return bytesPerChannel * uint64_t(channelCount); }
    int GetFrameCount() const override { return frames; }
    std::shared_ptr<IRoiRenderer> GetRenderer() override { return renderer; }
    void EnableRoiOption(bool on) override { roiOption.push_back(on); }
    void SetOctreeRoi(const glm::vec3& min, const glm::vec3& max) override { octreeRois.emplace_back(min, max); }
    void ClearOctreeCache() override { calls.push_back("ClearCache"); }
    void ResetMaskedVolume() override { calls.push_back("ResetMaskedVolume"); }
    void SetResolutionMode(int mode) override { resolutionMode = mode; }
    void NotifyCounting() override { calls.push_back("NotifyCounting"); }
    void MarkMeshesInsideRoi(const glm::vec3&, const glm::vec3&) override { calls.push_back("MarkMeshes"); }
    void CreateHistogram() override { calls.push_back("CreateHistogram"); }
    void CalculateColoc() override { calls.push_back("CalculateColoc"); }
    void ClearRegionPlot() override { calls.push_back("ClearRegionPlot"); }
    IMaskBlockFile* GetMaskBlockFile() override { return maskFile; }
    std::string GetUnit() const override { return unit; }
    bool IsAttachedProject() const override { return attached; }
    int GetActiveShaderVariant() const override { return variant; }

    IMaskBlockFile* maskFile = nullptr;
    std::string unit = "um";
    bool attached = false;
    int variant = 3;

    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

// The peers' side: every box announcement.
struct RecordingRoiHost : IRoiHost
{
    RecordingRoiProject project;
    struct Announcement
    {
        std::pair<glm::vec3, glm::vec3> box;
        bool locked;
        bool overlapMasks;
    };
    std::vector<Announcement> announced;
    std::vector<std::pair<bool, int>> variants;
    StateSync::WorldState* worldState = nullptr;
    bool connected = false;
    bool narrating = false;
    bool capturing = false;
    ILabelTextureFactory* labels = nullptr;
    int keyFrameRefreshes = 0;

    IRoiProject* GetOwnProject() override { return &project; }
    void UpdateROI(const std::pair<glm::vec3, glm::vec3>& box, bool locked, bool overlapMasks) override
    {
        announced.push_back({box, locked, overlapMasks});
    }
    void UpdateShaderVariant(bool attached, int variant) override { variants.emplace_back(attached, variant); }
    StateSync::WorldState* GetWorldState() override { return worldState; }
    bool IsSessionConnected() const override { return connected; }
    bool IsNarrationPlaying() const override { return narrating; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return labels; }
    void RefreshWorldStateKeyFrame() override { ++keyFrameRefreshes; }
};

// A region store over a real database in a temporary folder, with "demoMode" off
// and no 2-D segmentation axis.
struct RoiFixture : StoreDatabase
{
    ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
    bool configSet = (ConfigManager::SetBoolVariable("demoMode", false),
                      ConfigManager::SetIntVariable("imagingPlaneFor2DSegmentation", -1), true);
    RecordingRoiHost host;
    std::unique_ptr<ROIManager> store = std::make_unique<ROIManager>(&host, false);

    ~RoiFixture()
    {
        store.reset();
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetIntVariable("imagingPlaneFor2DSegmentation", 2);
    }

    void PutRegion(int id, glm::vec3 min, glm::vec3 max)
    {
        ROIManager::RoiMeta region;
        region.id = id;
        region.bb = {min, max};
        db.Write("default::roiMeta::" + std::to_string(id), region);
    }

    bool Has(const std::string& name) const
    {
        std::string bytes;
        return db.Get("default::" + name, &bytes);
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const auto& region : store->GetRoiList())
            ids.push_back(region.id);
        return ids;
    }
};
} // namespace ZvTest
