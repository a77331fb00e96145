#pragma once

#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectImplInterface.h"
#include "tqframework/camera/Camera.h"

#include <glm/matrix.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace ZvTest
{
// A project whose blocks are ready, pending or absent as the test says, recording
// every request with its still-wanted predicate.
class FakeOctreeProject final : public ProjectIO::ProjectImplInterface
{
public:
    struct Request
    {
        int frame;
        int path;
        bool queued;
        std::function<bool()> stillWanted;
        // Requests for a block with its mask name the node's mask record.
        bool withMask = false;
        uint64_t maskReference = 0;
    };

    FakeOctreeProject(int k, int height, glm::ivec3 blockSize, ProjectIO::DataType type = ProjectIO::UINT8,
                      int frames = 1)
        : m_k(k), m_height(height), m_blockSize(blockSize), m_type(type), m_frames(frames)
    {
    }

    // The raster every ready block returns; by default one of the block size.
    void SetBlockRaster(Raster raster) { m_raster = std::move(raster); }
    void SetBlock(int path, Raster raster) { m_perBlock[path] = std::move(raster); }
    void SetPending(int path, bool pending)
    {
        if (pending)
            m_pending.insert(path);
        else
            m_pending.erase(path);
    }
    void SetAllPending(bool pending) { m_allPending = pending; }
    void SetAbsent(int path, bool absent = true)
    {
        if (absent)
            m_absent.insert(path);
        else
            m_absent.erase(path);
    }

    // The block exists until its first read is asked for, which finds its record
    // damaged: from then on it is absent.
    void SetDamaged(int path) { m_damaged.insert(path); }

    std::vector<Request> TakeRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Request> requests;
        requests.swap(m_requests);
        return requests;
    }

    Raster GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back({frame, path, request, std::move(stillWanted)});
        }
        if (request && m_damaged.count(path) != 0)
            m_absent.insert(path);
        if (m_allPending || m_pending.count(path) != 0 || m_absent.count(path) != 0)
            return Raster();
        const auto it = m_perBlock.find(path);
        if (it != m_perBlock.end())
            return it->second;
        if (!m_raster.Valid())
            m_raster = Raster::ConstructEmpty(RasterTypes::Compose(m_type, 1), m_blockSize);
        return m_raster;
    }
    Raster GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                            std::function<bool()> stillWanted) override
    {
        Raster raster = GetBlock(frame, path, request, std::move(stillWanted));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.back().withMask = true;
        m_requests.back().maskReference = maskReference;
        return raster;
    }
    // The node's mask as the project's masked reads left it: set per node, else
    // zeros of the mask block size.
    void SetMaskRaster(int path, Raster raster) { m_masks[path] = std::move(raster); }
    Raster GetMaskBlockRaster(int path) override
    {
        const auto it = m_masks.find(path);
        if (it != m_masks.end())
            return it->second;
        return Raster::ConstructEmpty(Raster::R16, (m_blockSize + 3) / 4 * 4);
    }
    void DeleteAllMaskBlocks() override { ++maskCacheResets; }
    int maskCacheResets = 0;
    bool DoesBlockExist(int, int path) override { return m_absent.count(path) == 0; }
    boost::filesystem::path GetPathToZvkFile() const override { return maskPath; }

    ProjectIO::Channels channels = ProjectIO::SingleChannel;

    // Where the driver keeps the project's masks; none by default.
    boost::filesystem::path maskPath;

    void InitMemoryReservation() override {}
    void Init(ProjectIO::DataType, ProjectIO::Channels, glm::ivec3, int, int) override {}
    void Terminate() override {}
    void Wait() override {}
    bool AddBlock(Raster, int, int, MemoryReservation, bool) override { return false; }
    Raster GetBlockSynchronous(int, int, MemoryReservation, bool) override { return Raster(); }
    void FinalizeConversion() override {}
    bool FreeBlock() override { return false; }
    void UpdateCacheSize() override {}
    ProjectIO::ProjectStatus GetStatus() const override { return ProjectIO::PS_VALID; }
    MemoryReserver GetReserver() override { return MemoryReserver(); }
    int GetFrameCount() const override { return m_frames; }
    int GetPyramidHeight() const override { return m_height; }
    int GetTreeK() const override { return m_k; }
    glm::ivec3 GetBlockSize() override { return m_blockSize; }
    ProjectIO::Channels GetChannelCount() const override { return channels; }
    ProjectIO::DataType GetDataType() const override { return m_type; }
    boost::filesystem::path GetPathToZvgFile() override { return "fake.zvg"; }
    uint64_t GetCacheSize() override { return 0; }
    void SetMinCacheSize(uint64_t) override {}
    void SetMaxCacheSize(uint64_t) override {}
    uint64_t GetMaxCacheSize() override { return 0; }
    glm::mat4 GetSWCTransform() override { return glm::mat4(1.0f); }
    glm::vec3 GetVoxelSize() override { return glm::vec3(1.0f); }
    void CreateIndex() override {}
    std::string GetProjectName() override { return "fake"; }

private:
    int m_k;
    int m_height;
    glm::ivec3 m_blockSize;
    ProjectIO::DataType m_type;
    int m_frames;
    Raster m_raster;
    std::map<int, Raster> m_perBlock;
    std::map<int, Raster> m_masks;
    std::set<int> m_pending;
    std::set<int> m_absent;
    std::set<int> m_damaged;
    bool m_allPending = false;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
};

// The volume placed at the world origin without scaling, unless a test places it:
// model space is world space.
class FakePlacement final : public IVolumePlacement
{
public:
    explicit FakePlacement(OctreeBox box) : m_box(box) {}
    OctreeBox GetBoundingBox() const override { return m_box; }
    glm::mat4 GetCorrectedTransform() const override { return transform; }
    glm::mat4 GetCorrectedInverseTransform() const override { return glm::inverse(transform); }

    glm::mat4 transform{1.0f};

private:
    OctreeBox m_box;
};

class FakeHost final : public IOctreeHost
{
public:
    glm::vec3 GetHeadPosition() const override { return head; }
    std::array<int, 4> QueryFreeVideoMemory() override { return {freeKiB, 0, 0, 0}; }
    bool IsTabletEnabled() const override { return tablet; }
    void AddWireBox(bool, const OctreeBox&, const glm::ivec4&) override { ++wireBoxes; }
    IMaskBlockWriter* GetMaskBlockWriter() override
    {
        return writer != nullptr ? writer : static_cast<IMaskBlockWriter*>(store);
    }
    IMaskRegionStore* GetMaskRegionStore() override { return store; }
    IDataSliceRenderer* GetDataSliceRenderer() override { return slices; }
    IVolumeAnalysisHost* GetAnalysisHost() override { return analysis; }
    RayCaster* GetRayCaster() override { return rays; }
    void ShareShaderVariant(int variant) override { sharedVariants.push_back(variant); }

    glm::vec3 head{0.0f};
    std::vector<int> sharedVariants;
    bool tablet = false;
    int freeKiB = 4 * 1024 * 1024;
    int wireBoxes = 0;
    IMaskBlockWriter* writer = nullptr;
    IMaskRegionStore* store = nullptr;
    IDataSliceRenderer* slices = nullptr;
    IVolumeAnalysisHost* analysis = nullptr;
    RayCaster* rays = nullptr;
};

class FakeRenderer final : public IOctreeRenderer
{
public:
    bool GetShowMaskPreview() const override { return maskPreview; }
    void SetMaskPreviewMode(bool on) override { maskPreview = on; }
    void SetMaskModified(bool modified) override { maskModified = modified; }
    // The brush is the box brushMin..brushMax: a box that does not meet it is outside.
    bool IsBoxOutsideBrush(const OctreeBox& box) const override
    {
        for (int axis = 0; axis < 3; ++axis)
            if (box.max[axis] <= brushMin[axis] || box.min[axis] >= brushMax[axis])
                return true;
        return false;
    }
    bool maskPreview = false;
    bool maskModified = false;
    glm::vec3 brushMin{-1e30f};
    glm::vec3 brushMax{1e30f};
};

// Draws the driver from an eye at `head` that looks at the origin with y up and one
// pixel per radian.
inline void SetEyeLookingAtOrigin(OctreeDriver& driver, const glm::vec3& head)
{
    TQ::Camera eye;
    eye.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    eye.SetPosition(head);
    eye.LookAt(glm::vec3(0.0f));
    eye.SetPixelsPerRadian(1.0f);
    eye.UpdateMatrices();
    driver.SetDrawnEye(eye, head);
}
} // namespace ZvTest
