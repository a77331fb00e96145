#pragma once

#include "foundation/voxels/octree/OctreeTree.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RayCaster;

namespace TQ
{
class Texture;
}

// What the octree driver needs of the project's placement in the room.
class IVolumePlacement
{
public:
    virtual ~IVolumePlacement() = default;
    // The data bounding box in the volume's local coordinates: the root box.
    virtual OctreeBox GetBoundingBox() const = 0;
    // Local coordinates to the world, and back.
    virtual glm::mat4 GetCorrectedTransform() const = 0;
    virtual glm::mat4 GetCorrectedInverseTransform() const = 0;
    // World units per volume-local unit.
    virtual float GetScale() const { return 1.0f; }
};

// What the mask octree file needs of the region store: the record of node id,
// reserved at offset with payloadSize bytes of labels, is written there, and
// then the driver is asked to append the index (AppendMaskOctreeIndex).
class IMaskBlockWriter
{
public:
    virtual ~IMaskBlockWriter() = default;
    virtual void AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize) = 0;
};

// What the mask pyramid needs of the current project's region store: besides
// writing new records, it saves changed blocks and follows the mask preview
// (while masks are edited the region spans the whole volume and is locked).
class IMaskRegionStore : public IMaskBlockWriter
{
public:
    // Reads node id's mask texture back and writes it over its record, on the
    // store's worker or at once.
    virtual void SaveMaskBlock(int id, bool async) = 0;
    virtual void SetAreMenusDirty() = 0;
    virtual void SelectRoiByID(int id) = 0;
    virtual void SetIsRoiDrawn(bool drawn) = 0;
    virtual void SetRoiBB(const glm::vec3& min, const glm::vec3& max, bool notify) = 0;
    virtual void SetMaskEditMode(int mode) = 0;
    // 0 while the tools paint; other modes leave the paint program's
    // visibility settings alone.
    virtual int GetMaskEditMode() const = 0;
    virtual void SetEnableResizingForMaskOctree(bool enable) = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual void SetShowRoi(bool show) = 0;
};

// Where the octree driver hands its orthogonal patches to be shown in the room (the
// project's DataSliceRenderer, which lives above the octree): each patch is three
// corners of a square (near left, near right, far left), queued one by one, then
// the texture they show, then the commit.
class IDataSliceRenderer
{
public:
    virtual ~IDataSliceRenderer() = default;
    virtual void AddSlice(const glm::vec3& position, float value, const glm::ivec4& colour) = 0;
    virtual void SetSource(const std::shared_ptr<TQ::Texture>& texture) = 0;
    virtual void CommitSlices() = 0;
};

// Where the octree driver's analysis passes take their settings from and hand
// their results to: the current project's region store, masks and meshes, the
// menus, the narration player and the shared session.
class IVolumeAnalysisHost
{
public:
    virtual ~IVolumeAnalysisHost() = default;
    // The region store limits the passes to the current mask while it is locked.
    virtual bool IsRoiLocked() const = 0;
    // The two channels (0-based) that colocalisation compares.
    virtual glm::ivec2 GetColocChannels() const = 0;
    virtual void SetRoiMenusDirty() = 0;
    // The project's statistics of mask id from a plain histogram.
    virtual void UpdateMaskMVD(uint16_t maskId, const std::vector<glm::vec4>& histogram) = 0;
    // The project rebuilds its statistics stack from the masked volumes.
    virtual void CreateStackForMaskMVD() = 0;
    // The project builds one mesh per intensity of the driver's intensity list.
    virtual void CreateMeshByIntensity() = 0;
    // The volume-action menu rebuilds its channel controls when it is on top.
    virtual void RebuildChannelControls() = 0;
    virtual bool IsNarrationPlaying() const = 0;
    // The render's sliders as JSON text, for the attached or the current project.
    virtual void ShareShaderUniforms(const std::string& json, bool attached) = 0;
};

// What the octree driver needs of the application around it.
class IOctreeHost
{
public:
    virtual ~IOctreeHost() = default;
    // The tracked head in world space.
    virtual glm::vec3 GetHeadPosition() const = 0;
    // Free video memory in KiB as the GL query writes it (four values, the first used).
    virtual std::array<int, 4> QueryFreeVideoMemory() = 0;
    // Whether that video memory is the system's own memory (a software renderer or an
    // integrated GPU), so that bricks on the GPU take from the same RAM as the cache.
    virtual bool VideoMemoryIsSystemMemory() const { return false; }
    // The tablet wants a fresh histogram after uploads.
    virtual bool IsTabletEnabled() const = 0;
    // A debug outline in the geometry renderer of the current (or attached) project.
    virtual void AddWireBox(bool attached, const OctreeBox& box, const glm::ivec4& colour) = 0;
    // The writer of mask records of the current project's region store; none
    // until a region store writes them.
    virtual IMaskBlockWriter* GetMaskBlockWriter() { return GetMaskRegionStore(); }
    // The current project's region store; none until one is built.
    virtual IMaskRegionStore* GetMaskRegionStore() { return nullptr; }
    // The data slice renderer of the project this driver draws; none while the
    // project has none.
    virtual IDataSliceRenderer* GetDataSliceRenderer() { return nullptr; }
    // Where the analysis passes report: the project whose masks and plots they serve.
    virtual IVolumeAnalysisHost* GetAnalysisHost() { return nullptr; }
    // The ray caster of the project this driver draws, which the intensity-versus-
    // distance pass samples for; none for a project without one.
    virtual RayCaster* GetRayCaster() { return nullptr; }
    // Tells the session's peers the shader variant this driver's render switched to
    // (the voxel project sends it through its sharing); nothing without a session.
    virtual void ShareShaderVariant(int /*variant*/) {}
};

// What the octree driver needs of the project's GPU renderer.
class IOctreeRenderer
{
public:
    virtual ~IOctreeRenderer() = default;
    virtual bool GetShowMaskPreview() const = 0;
    // The preview switch, and the flag that tells the region tools that masks changed.
    virtual void SetMaskPreviewMode(bool on) = 0;
    virtual void SetMaskModified(bool modified) = 0;
    // Whether the current brush can reach no voxel of the box (volume space).
    virtual bool IsBoxOutsideBrush(const OctreeBox& box) const = 0;
};
