#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "foundation/measuringtoolmanager/MeasurementKeys.h"
#include "interactiveobject/InteractivePointDualTransformation.h"

#include <glm/geometric.hpp>

namespace
{
size_t HandIndex(uint8_t hand)
{
    return hand ? 1 : 0;
}

bool IsSet(const MeasuringToolManager::HighlightSlot& slot)
{
    return slot.kind != 0 || slot.point != 0;
}
} // namespace

const MeasuringToolManager::HighlightSlot* MeasuringToolManager::UpdateHighlight(glm::vec3 roomPoint, uint8_t hand)
{
    MeasurementPlacement placement;
    if (m_host)
        m_host->GetPlacement(placement);
    const auto toRoom = [&](const glm::vec3& local) { return glm::vec3(placement.toRoom * glm::vec4(local, 1.0f)); };

    // Only a strictly nearer point replaces the candidate: ties keep the earlier one,
    // and an anchor keeps a tie against an angle point.
    float best = 0.01f;
    HighlightSlot slot;
    for (size_t m = 0; m < m_distances.size(); ++m)
        for (size_t a = 0; a < m_distances[m].size(); ++a)
        {
            const float distance = glm::distance(roomPoint, toRoom(m_distances[m][a].position));
            if (distance < best)
            {
                slot = {1, static_cast<int32_t>(m), static_cast<int32_t>(a), 0};
                best = distance;
            }
        }
    for (size_t i = 0; i < m_angles.size(); ++i)
    {
        const glm::vec3 points[3] = {m_angles[i].position, m_angles[i].ref1, m_angles[i].ref2};
        for (int32_t p = 0; p < 3; ++p)
        {
            const float distance = glm::distance(roomPoint, toRoom(points[p]));
            if (distance < best)
            {
                slot = {2, -1, static_cast<int32_t>(i), p + 1};
                best = distance;
            }
        }
    }

    HighlightSlot& stored = m_highlights[HandIndex(hand)];
    stored = slot;
    m_anyHighlight = IsSet(m_highlights[0]) || IsSet(m_highlights[1]);
    return &stored;
}

void MeasuringToolManager::ClearHighlight(uint8_t hand)
{
    m_highlights[HandIndex(hand)] = HighlightSlot{};
}

void MeasuringToolManager::ClearHighlights()
{
    m_highlights = {};
    m_anyHighlight = false;
    BumpListGeneration();
}

void MeasuringToolManager::DeleteHighlighted(uint8_t hand)
{
    using namespace MeasurementKeys;
    const HighlightSlot slot = m_highlights[HandIndex(hand)];
    BringStoredNumbersInStep();
    if (slot.kind == 1 && slot.measurement >= 0 && static_cast<size_t>(slot.measurement) < m_distances.size())
    {
        const size_t index = static_cast<size_t>(slot.measurement);
        m_distances.erase(m_distances.begin() + static_cast<std::ptrdiff_t>(index));
        ClearHighlights();
        const int32_t k = static_cast<int32_t>(index) + 1;
        if (static_cast<size_t>(k) <= m_labels.size())
        {
            RemoveLabel(m_labels[index]);
            m_labels.erase(m_labels.begin() + static_cast<std::ptrdiff_t>(index));
            for (size_t i = index; i < m_labels.size(); ++i)
                m_labels[i]->SetNumber(static_cast<int32_t>(i) + 1);
            if (CanWrite())
            {
                for (int32_t number = k; number <= static_cast<int32_t>(m_labels.size()) + 1; ++number)
                    DeleteName(kLabelPrefix + std::to_string(number));
                const glm::vec3 voxelSize = GetVoxelSize();
                for (size_t i = index; i < m_labels.size(); ++i)
                {
                    std::string key;
                    if (m_db.MakeKey(kLabelPrefix + std::to_string(i + 1), key))
                        m_db.PutVec3(key, m_labels[i]->GetSecondPosition() / voxelSize);
                }
            }
        }
        RewriteDB();
    }
    else if (slot.kind == 2 && slot.item >= 0 && static_cast<size_t>(slot.item) < m_angles.size())
    {
        m_angles.erase(m_angles.begin() + slot.item);
        ClearHighlights();
        RewriteDB();
    }
}
