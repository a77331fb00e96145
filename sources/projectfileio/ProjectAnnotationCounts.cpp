#include "projectfileio/ProjectMeta.h"

#include "foundation/measuringtoolmanager/MeasurementKeys.h"
#include "foundation/oniontrackingmanager/OnionTrackingManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"

#include <json/value.h>

#include <algorithm>
#include <climits>
#include <string>

namespace
{
using namespace MeasurementKeys;
constexpr const char* kTracesName = PointTraceManager::kTracePrefix;
constexpr const char* kSeriesName = OnionTrackingManager::kSeriesName;
const char kCutPlanesName[] = "cutPlaneList";

int ClampToInt(int64_t value)
{
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}
} // namespace

int ProjectMeta::GetNumberOfMeasurements(const std::string& experiment)
{
    std::string distanceKey, angleKey;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeasurementCount, distanceKey) ||
        !m_dbAccessor.MakeKey(kAngleCount, angleKey))
        return 0;
    return ClampToInt(int64_t(m_dbAccessor.ReadRawInt(angleKey, 0)) + m_dbAccessor.ReadRawInt(distanceKey, 0));
}

void ProjectMeta::DeleteMeasurements(const std::string& experiment)
{
    if (!SelectExperiment(experiment))
        return;
    m_dbAccessor.DeleteAll(kDistancePrefix);
    m_dbAccessor.DeleteAll(kLabelPrefix);
    m_dbAccessor.DeleteAll(kAnglePrefix);
    std::string key;
    if (m_dbAccessor.MakeKey(kMeasurementCount, key))
        m_dbAccessor.WriteRawInt(key, 0);
    if (m_dbAccessor.MakeKey(kAngleCount, key))
        m_dbAccessor.WriteRawInt(key, 0);
}

int ProjectMeta::GetNumberOfTraces(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kTracesName, prefix))
        return 0;
    std::vector<std::pair<std::string, PointTraceManager::Trace>> traces;
    m_dbAccessor.ReadAll(prefix, traces);
    int64_t points = 0;
    for (const auto& entry : traces)
        points += static_cast<int64_t>(entry.second.pointMap.size());
    return ClampToInt(points);
}

bool ProjectMeta::DeleteTraces(const std::string& experiment)
{
    return SelectExperiment(experiment) && m_dbAccessor.DeleteAll(kTracesName);
}

int ProjectMeta::GetNumberOfOnionSeries(const std::string& experiment)
{
    std::string prefix;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kSeriesName, prefix))
        return 0;
    int64_t series = 0;
    m_dbAccessor.ForEachWithPrefix(prefix, [&series](const std::string&, const char*, size_t size) {
        if (size > 0)
            ++series;
    });
    return ClampToInt(series);
}

bool ProjectMeta::DeleteOnionSeries(const std::string& experiment)
{
    return SelectExperiment(experiment) && m_dbAccessor.DeleteAll(kSeriesName);
}

int ProjectMeta::GetNumberOfReviewedMeshes(const std::string& experiment)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kMeshReviewName, key))
        return 0;
    Json::Value document;
    m_dbAccessor.ReadJson(key, document);
    if (!document.isObject() || !document.isMember(kMeshReviewName))
        return 0;
    const Json::Value& review = document[kMeshReviewName];
    if (!review.isArray() && !review.isObject())
        return 0;
    int graded = 0;
    for (const Json::Value& point : review)
    {
        if (!point.isObject() || !point.isMember("grade") || !point["grade"].isString())
            continue;
        const std::string grade = point["grade"].asString();
        if (grade == "Good" || grade == "Bad")
            ++graded;
    }
    return graded;
}

bool ProjectMeta::DeleteMeshReview(const std::string& experiment)
{
    return SelectExperiment(experiment) && m_dbAccessor.Delete(kMeshReviewName);
}

std::vector<glm::vec4> ProjectMeta::GetCutplanes(const std::string& experiment)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(kCutPlanesName, key))
        return {};
    return m_dbAccessor.Read(key, std::vector<glm::vec4>());
}
