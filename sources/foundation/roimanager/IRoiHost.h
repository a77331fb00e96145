#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class IMaskBlockFile;
class ILabelTextureFactory;
class Raster;

namespace StateSync
{
struct MaskStroke;
class WorldState;
} // namespace StateSync

// The volume renderer as the region store drives it: the mask preview, the mask
// id and its picked pair, and the overlap mask laid over the region box.
class IRoiRenderer
{
public:
    virtual ~IRoiRenderer() = default;
    virtual void SetMaskPreviewMode(bool on) = 0;
    virtual bool GetMaskModified() const = 0;
    virtual void SetMaskModified(bool modified) = 0;
    virtual void SetMaskID(uint16_t id) = 0;
    virtual void ResetIdPair() = 0;
    // The box in the unit cube of the volume box; identity gives the whole volume.
    virtual void SetOverlapMaskBox(const glm::vec3& min, const glm::vec3& max, bool identity) = 0;
    // Clears the mask; keepRaster uploads what the raster holds instead.
    virtual void ResetOverlapMask(bool keepRaster) = 0;
    virtual std::shared_ptr<Raster> GetOverlapMaskRaster() const = 0;
    virtual glm::ivec3 GetOverlapMaskSize() const = 0;
    // The mask display switches that a followed session sets.
    virtual void SetShowMaskedVoxels(bool /*show*/) {}
    virtual void SetShowUnmaskedVoxels(bool /*show*/) {}
    virtual void SetShowMaskLayer(bool /*show*/) {}
    // A peer's painting stroke, applied by the renderer on a coming frame; and
    // dropping the strokes still queued.
    virtual void PushMaskStroke(std::shared_ptr<const StateSync::MaskStroke> /*stroke*/) {}
    virtual void ClearMaskStrokes() {}
};

// One project as the region store sees it: its volume box and data, its renderer,
// its octree and render, and the project-side work a region change starts.
class IRoiProject
{
public:
    virtual ~IRoiProject() = default;
    // The data bounds in world units: voxel coordinates times the voxel size.
    virtual std::pair<glm::vec3, glm::vec3> GetVolumeBox() const = 0;
    virtual glm::vec3 GetVoxelSize() const { return glm::vec3(1.0f); }
    // Bytes of one voxel with that many channels of the project's data type.
    virtual uint64_t GetBytesPerVoxel(int /*channelCount*/) const { return 0; }
    virtual int GetFrameCount() const { return 1; }
    // The renderer, or null when the project has none (or it is gone).
    virtual std::shared_ptr<IRoiRenderer> GetRenderer() { return nullptr; }
    // The render's "ROI" option.
    virtual void EnableRoiOption(bool /*on*/) {}
    // The octree's region, its cache, its masked volume and its resolution mode.
    virtual void SetOctreeRoi(const glm::vec3& /*min*/, const glm::vec3& /*max*/) {}
    virtual void ClearOctreeCache() {}
    virtual void ResetMaskedVolume() {}
    virtual void SetResolutionMode(int /*mode*/) {}
    // The counting store is told the box changed (proofreader reset, menus dirty)
    // while it is idle.
    virtual void NotifyCounting() {}
    virtual void MarkMeshesInsideRoi(const glm::vec3& /*min*/, const glm::vec3& /*max*/) {}
    virtual void CreateHistogram() {}
    virtual void CalculateColoc() {}
    // Clears the multivariate plot of the region data.
    virtual void ClearRegionPlot() {}
    // The project's mask file and mask octree, or null when it has none.
    virtual IMaskBlockFile* GetMaskBlockFile() { return nullptr; }
    // The unit that dimension labels read, and whether this is the attached project.
    virtual std::string GetUnit() const { return {}; }
    virtual bool IsAttachedProject() const { return false; }
    // The active shader variant of the current render, or -1 without one.
    virtual int GetActiveShaderVariant() const { return -1; }
};

// What the region store reaches around its project: its own project, the project
// the tools work on, and the session's peers.
class IRoiHost
{
public:
    virtual ~IRoiHost() = default;
    virtual IRoiProject* GetOwnProject() = 0;
    virtual IRoiProject* GetCurrentProject() { return GetOwnProject(); }
    // The main project, whose counting store follows the box.
    virtual IRoiProject* GetMainProject() { return GetOwnProject(); }
    // The box (all zero for none), whether it is locked and whether it is an
    // overlap-mask region.
    virtual void UpdateROI(const std::pair<glm::vec3, glm::vec3>& /*box*/, bool /*locked*/, bool /*overlapMasks*/) {}
    // The render's active shader variant, for the attached or the main project.
    virtual void UpdateShaderVariant(bool /*attached*/, int /*variant*/) {}
    // The shared state this store follows while a session is connected or a
    // narration plays; null without one.
    virtual StateSync::WorldState* GetWorldState() { return nullptr; }
    virtual bool IsSessionConnected() const { return false; }
    virtual bool IsNarrationPlaying() const { return false; }
    // A key-frame video capture runs: the box is not drawn.
    virtual bool IsKeyFrameCapturing() const { return false; }
    virtual ILabelTextureFactory* GetLabelTextureFactory() { return nullptr; }
    // Records the current shared state again into the world-state key frame at the
    // current time, when key frames are active and one lies there.
    virtual void RefreshWorldStateKeyFrame() {}
};
