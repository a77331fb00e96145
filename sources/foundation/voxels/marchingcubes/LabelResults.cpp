#include "foundation/voxels/marchingcubes/LabelResults.h"

#include "tqframework/tqassert.h"

namespace MarchingCubes
{
void LabelResults::Reset(bool labelMode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.clear();
    m_labelMode = labelMode ? 1 : 0;
    m_slots.resize(labelMode ? s_labelSlotCount : 1);
}

void LabelResults::Deposit(int32_t label, VertexMap&& vertices, TriangleList&& triangles)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (label >= 1 && label <= static_cast<int32_t>(m_slots.size()))
        {
            LabelSlot& slot = m_slots[static_cast<size_t>(label - 1)];
            slot.triangleLists.push_back(std::move(triangles));
            slot.vertexMaps.push_back(std::move(vertices));
            ++slot.depositCount;
            return;
        }
    }
    // Reported outside the lock: the report may wait for an answer.
    ZVASSERT(false, "No result slot for label %d", label);
}

bool LabelResults::HasSlot(int32_t label) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return label >= 1 && label <= static_cast<int32_t>(m_slots.size());
}

bool LabelResults::GetLabelMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_labelMode != 0;
}

int32_t LabelResults::GetSlotCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_slots.size());
}

const LabelSlot* LabelResults::GetSlot(int32_t label) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (label < 1 || label > static_cast<int32_t>(m_slots.size()))
        return nullptr;
    return &m_slots[static_cast<size_t>(label - 1)];
}
} // namespace MarchingCubes
