#include "foundation/pointtracemanager/PointTraceManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/AnnotationPalette.h"

#include <glm/geometric.hpp>

namespace
{
// Records of older projects: the same layout, positions in project-local units.
const char kLegacyPrefix[] = "traces::";
} // namespace

PointTraceManager::PointTraceManager()
{
    m_traces.resize(kTraceCount);
    for (int i = 0; i < kTraceCount; ++i)
        m_traces[size_t(i)].name = GetColorNameByID(i);
}

PointTraceManager::~PointTraceManager() = default;

bool PointTraceManager::GetShowPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_showPoints;
}

void PointTraceManager::SetShowPoints(bool show)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_showPoints = show;
}

int PointTraceManager::GetIDNameByColor(std::string name)
{
    return AnnotationPalette::GetIDByColorName(name);
}

glm::ivec3 PointTraceManager::GetColorByID(int id)
{
    return AnnotationPalette::GetColorByID(id);
}

std::string PointTraceManager::GetColorNameByID(int id)
{
    return AnnotationPalette::GetColorNameByID(id);
}

glm::vec3 PointTraceManager::GetVoxelSize() const
{
    return m_db.Read("voxelSize", glm::vec3(1.0f));
}

std::vector<PointTraceManager::Trace> PointTraceManager::LoadTracesWithPrefix(const std::string& prefix) const
{
    std::vector<std::pair<std::string, Trace>> records;
    m_db.ReadAllDecodable(prefix, "point trace", records);
    std::vector<Trace> traces;
    traces.reserve(records.size());
    for (auto& record : records)
        traces.push_back(std::move(record.second));
    return traces;
}

void PointTraceManager::InjectDB(ProjectIO::DBAccessor db)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_db = std::move(db);
    std::string legacyPrefix, tracePrefix;
    if (!m_db.MakeKey(kLegacyPrefix, legacyPrefix) || !m_db.MakeKey(kTracePrefix, tracePrefix))
        return;

    const glm::vec3 voxelSize = GetVoxelSize();
    std::vector<Trace> legacy = LoadTracesWithPrefix(legacyPrefix);
    if (!legacy.empty())
    {
        for (Trace& trace : legacy)
        {
            for (auto& entry : trace.pointMap)
                entry.second /= voxelSize;
            std::string key;
            if (m_db.MakeKey(kTracePrefix + trace.name, key))
                m_db.Write(key, trace);
        }
        m_db.DeleteAll(kLegacyPrefix);
    }

    for (Trace& trace : LoadTracesWithPrefix(tracePrefix))
    {
        // The stored name, not the key, says which trace a record belongs to;
        // traces under other names (imported ones, "Eraser") are kept but not shown.
        const int id = GetIDNameByColor(trace.name);
        if (!IsTrace(id))
            continue;
        for (auto& entry : trace.pointMap)
            entry.second *= voxelSize;
        m_traces[size_t(id)] = std::move(trace);
    }
}

void PointTraceManager::SaveTrace(int color)
{
    if (ConfigManager::GetBoolVariable("demoMode") || !m_db.IsOpen())
        return;
    Trace stored = m_traces[size_t(color)];
    const glm::vec3 voxelSize = GetVoxelSize();
    for (auto& entry : stored.pointMap)
        entry.second /= voxelSize;
    std::string key;
    if (m_db.MakeKey(kTracePrefix + GetColorNameByID(color), key))
        m_db.Write(key, stored);
}

void PointTraceManager::InsertPoint(int color, key_type frame, glm::vec3 position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsTrace(color))
        return;
    m_traces[size_t(color)].pointMap[frame] = position;
    SaveTrace(color);
}

void PointTraceManager::ErasePoint(int color, key_type frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsTrace(color))
        return;
    m_traces[size_t(color)].pointMap.erase(frame);
    SaveTrace(color);
}

void PointTraceManager::ClearAllTrace()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Trace& trace : m_traces)
        trace.pointMap.clear();
}

PointTraceManager::NearestPoint PointTraceManager::GetNearestPoint(glm::vec3 position) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    NearestPoint nearest;
    float best = 1e12f;
    for (int i = 0; i < kTraceCount; ++i)
        for (const auto& [frame, point] : m_traces[size_t(i)].pointMap)
        {
            const float distance = glm::distance(point, position);
            if (distance < best)
            {
                best = distance;
                nearest = {static_cast<int>(frame), i, point};
            }
        }
    return nearest;
}

std::pair<bool, glm::vec3> PointTraceManager::GetPositionAtFrame(int color, key_type frame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PositionAtFrame(color, frame);
}

std::pair<bool, glm::vec3> PointTraceManager::PositionAtFrame(int color, key_type frame) const
{
    if (!IsTrace(color) || m_traces[size_t(color)].pointMap.empty())
        return {false, glm::vec3(0.0f)};
    const PointMap& points = m_traces[size_t(color)].pointMap;
    const auto upper = points.upper_bound(frame);
    if (upper == points.begin())
        return {true, upper->second};
    const auto lower = std::prev(upper);
    if (upper == points.end() || lower->first == frame)
        return {true, lower->second};
    const float t = float(frame - lower->first) / float(upper->first - lower->first);
    return {false, lower->second + (upper->second - lower->second) * t};
}

std::pair<bool, glm::vec3> PointTraceManager::GetPositionLowerBoundAtFrame(int color, key_type frame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsTrace(color) || m_traces[size_t(color)].pointMap.empty())
        return {false, glm::vec3(0.0f)};
    const PointMap& points = m_traces[size_t(color)].pointMap;
    auto it = points.upper_bound(frame);
    if (it == points.begin())
        return {true, it->second};
    --it;
    if (it->first == frame)
    {
        if (it == points.begin())
            return {false, glm::vec3(0.0f)};
        --it;
    }
    return {true, it->second};
}

std::pair<bool, glm::vec3> PointTraceManager::GetPositionUpperBoundAtFrame(int color, key_type frame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!IsTrace(color))
        return {false, glm::vec3(0.0f)};
    const PointMap& points = m_traces[size_t(color)].pointMap;
    const auto it = points.upper_bound(frame);
    if (it == points.end())
        return {false, glm::vec3(0.0f)};
    return {true, it->second};
}

void PointTraceManager::ReplaceStoredTraces(const std::vector<Trace>& traces)
{
    m_db.DeleteAll(kTracePrefix);
    for (const Trace& trace : traces)
    {
        std::string key;
        if (m_db.MakeKey(kTracePrefix + trace.name, key))
            m_db.Write(key, trace);
    }
}
