#include "foundation/countingpointmanager/CountingPointManager.h"
#include "projectfileio/ProjectMeta.h"
#include "projectfileio/metadata/ColorPoint.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

#include <map>
#include <string>

namespace
{
constexpr const char* kCountingPointsName = CountingPointManager::kPointsName;
constexpr const char* kCountUniqueIDName = CountingPointManager::kUniqueIDName;
const char kImportedCountName[] = "m_count";
const char kImportedCountMapName[] = "m_countmap";
const char kImportedUniqueIDName[] = "m_uniqueID";
// The palette of counting points has seven colours.
constexpr size_t kColorCount = 7;
} // namespace

int ProjectMeta::GetNumberOfCounts(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kCountingPointsName, prefix))
        return 0;
    std::vector<std::pair<std::string, ProjectIO::ColorPoint>> points;
    m_dbAccessor.ReadAll(prefix, points);
    return static_cast<int>(points.size());
}

void ProjectMeta::DeleteCounts(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return;
    m_dbAccessor.DeleteAll(kCountingPointsName);
    std::string key;
    if (m_dbAccessor.MakeKey(kCountUniqueIDName, key))
        m_dbAccessor.WriteRawInt(key, 0);
}

bool ProjectMeta::ImportCountLists(const std::vector<std::vector<glm::vec3>>& lists)
{
    if (lists.empty())
        return false;
    LogMessage(LogInfo, "loading: countingPoints");

    const ProjectIO::CoordinateFrame frame = GetCoordinateFrame();
    int32_t nextID = 0;
    std::map<int32_t, int32_t> countPerColor;
    std::string key;
    for (size_t color = 0; color < lists.size(); ++color)
    {
        if (lists[color].empty())
            continue;
        if (color >= kColorCount)
        {
            NotificationMessage("Currently Zovista does not support more than 7 series of counting points.");
            break;
        }
        for (const glm::vec3& position : lists[color])
        {
            ProjectIO::ColorPoint point;
            point.position = frame.FromCustomFrame(position, ProjectIO::CoordinateFrame::Center,
                                                   ProjectIO::CoordinateFrame::Voxels);
            point.colorIndex = static_cast<int32_t>(color);
            point.id = nextID;
            ++countPerColor[point.colorIndex];
            if (m_dbAccessor.MakeKey(kImportedUniqueIDName, key))
                m_dbAccessor.WriteRawInt(key, nextID + 1);
            if (m_dbAccessor.MakeKey(kCountingPointsName + std::to_string(nextID), key))
                m_dbAccessor.Write(key, point);
            ++nextID;
        }
    }
    if (m_dbAccessor.MakeKey(kImportedCountName, key))
        m_dbAccessor.WriteRawInt(key, nextID);
    if (m_dbAccessor.MakeKey(kImportedCountMapName, key))
        m_dbAccessor.Write(key, countPerColor);
    return true;
}
