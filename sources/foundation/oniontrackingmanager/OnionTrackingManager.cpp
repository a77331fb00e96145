#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// Records of older projects: the same layout, positions in model units.
const char kLegacyPrefix[] = "onion_series::";

using Series = OnionTrackingManager::OnionPointSeries;

// The id text of a record: what follows the last ':' of its key.
std::string IdText(const std::string& key)
{
    const size_t colon = key.rfind(':');
    return colon == std::string::npos ? key : key.substr(colon + 1);
}
} // namespace

OnionTrackingManager::OnionTrackingManager() = default;

OnionTrackingManager::~OnionTrackingManager() = default;

glm::vec3 OnionTrackingManager::GetVoxelSize() const
{
    return Read("voxelSize", glm::vec3(1.0f));
}

void OnionTrackingManager::PutSeriesRecord(const std::string& idText, const OnionPointSeries& series)
{
    std::string key;
    if (MakeKey(kSeriesName + idText, key))
        Write(key, series);
}

void OnionTrackingManager::InjectDB(ProjectIO::DBAccessor db)
{
    static_cast<ProjectIO::DBAccessor&>(*this) = std::move(db);
    m_multiTrackingPoints.clear();

    const glm::vec3 voxelSize = GetVoxelSize();
    std::string legacyPrefix, seriesPrefix;
    if (!MakeKey(kLegacyPrefix, legacyPrefix) || !MakeKey(kSeriesName, seriesPrefix))
        return;

    std::vector<std::pair<std::string, Series>> records;
    ReadAll(legacyPrefix, records);
    if (!records.empty())
    {
        for (auto& [key, series] : records)
        {
            for (auto& entry : series.m_framePositions)
                entry.second /= voxelSize;
            PutSeriesRecord(IdText(key), series);
        }
        DeleteAll(kLegacyPrefix);
    }

    ReadAll(seriesPrefix, records);
    for (auto& [key, series] : records)
    {
        const int id = std::stoi(IdText(key));
        for (auto& entry : series.m_framePositions)
            entry.second *= voxelSize;
        series.m_isGrabHandleDirty = true;
        m_multiTrackingPoints[id] = std::move(series);
    }
}
