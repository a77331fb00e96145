#include "foundation/voxels/octree/RegionMaskStore.h"

#include "foundation/roimanager/ROIManager.h"

void RegionMaskStore::AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize)
{
    m_store.AppendMaskBlock(id, offset, payloadSize);
}

void RegionMaskStore::SaveMaskBlock(int id, bool async)
{
    m_store.SaveMaskBlock(id, async);
}

void RegionMaskStore::SetAreMenusDirty()
{
    m_store.SetAreMenusDirty({true, true});
}

void RegionMaskStore::SelectRoiByID(int id)
{
    m_store.SelectRoiByID(id);
}

void RegionMaskStore::SetIsRoiDrawn(bool drawn)
{
    m_store.SetIsRoiDrawn(drawn);
}

void RegionMaskStore::SetRoiBB(const glm::vec3& min, const glm::vec3& max, bool notify)
{
    m_store.SetRoiBB(min, max, notify);
}

void RegionMaskStore::SetMaskEditMode(int mode)
{
    m_store.SetMaskEditMode(mode);
}

int RegionMaskStore::GetMaskEditMode() const
{
    return m_store.GetMaskEditMode();
}

void RegionMaskStore::SetEnableResizingForMaskOctree(bool enable)
{
    m_store.SetEnableResizingForMaskOctree(enable);
}

void RegionMaskStore::SetLocked(bool locked)
{
    m_store.SetLocked(locked);
}

void RegionMaskStore::SetShowRoi(bool show)
{
    m_store.SetShowRoi(show);
}
