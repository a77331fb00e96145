#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"

class ROIManager;

// A project's region store as the mask pyramid drives it.
class RegionMaskStore final : public IMaskRegionStore
{
public:
    explicit RegionMaskStore(ROIManager& store) : m_store(store) {}

    void AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize) override;
    void SaveMaskBlock(int id, bool async) override;
    void SetAreMenusDirty() override;
    void SelectRoiByID(int id) override;
    void SetIsRoiDrawn(bool drawn) override;
    void SetRoiBB(const glm::vec3& min, const glm::vec3& max, bool notify) override;
    void SetMaskEditMode(int mode) override;
    int GetMaskEditMode() const override;
    void SetEnableResizingForMaskOctree(bool enable) override;
    void SetLocked(bool locked) override;
    void SetShowRoi(bool show) override;

private:
    ROIManager& m_store;
};
