#include "foundation/countingpointmanager/CountingPointManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/AnnotationPalette.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "tqframework/logging/Logging.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>

namespace
{
// Records of older projects: the same layout, positions in project-local units.
const char kLegacyPointsName[] = "points::";
const char kVoxelSizeKey[] = "voxelSize";

std::string PointName(uint32_t uniqueID)
{
    return CountingPointManager::kPointsName + std::to_string(static_cast<int32_t>(uniqueID));
}

// The id a point key ends with, when it is a decimal number.
bool IDFromKey(const std::string& key, int64_t& id)
{
    const size_t colon = key.rfind(':');
    const std::string digits = colon == std::string::npos ? key : key.substr(colon + 1);
    if (digits.empty() || digits.size() > 11)
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (end != digits.c_str() + digits.size())
        return false;
    id = value;
    return true;
}
} // namespace

CountingPointManager::CountingPointManager()
{
    ResetCountMap();
    for (int color = 0; color < AnnotationPalette::kColorCount; ++color)
        m_colorVisibility[color] = true;
    // A new store starts the automated counter on the first channel again.
    ConfigManager::SetIntVariable("autoCountChn", 0);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

CountingPointManager::~CountingPointManager() = default;

glm::ivec3 CountingPointManager::GetColorByID(int id)
{
    return AnnotationPalette::GetColorByID(id);
}

std::string CountingPointManager::GetColorNameByID(int id)
{
    return AnnotationPalette::GetColorNameByID(id);
}

bool CountingPointManager::CanWrite() const
{
    return !ConfigManager::GetBoolVariable("demoMode") && !(m_host && m_host->IsClientActive());
}

glm::vec3 CountingPointManager::GetVoxelSize() const
{
    return m_db.GetVec3(kVoxelSizeKey, glm::vec3(1.0f));
}

std::string CountingPointManager::ExperimentKey(const std::string& name) const
{
    std::string key;
    m_db.MakeKey(name, key);
    return key;
}

void CountingPointManager::PutPoint(glm::vec3 voxelPosition, int32_t color, uint32_t uniqueID)
{
    const std::string key = ExperimentKey(PointName(uniqueID));
    if (!key.empty())
        m_db.Write(key, ProjectIO::ColorPoint{voxelPosition, color, static_cast<int32_t>(uniqueID)});
}

void CountingPointManager::PutNextUniqueID()
{
    const std::string key = ExperimentKey(kUniqueIDName);
    if (!key.empty())
        m_db.WriteRawInt(key, static_cast<int32_t>(m_nextUniqueID));
}

bool CountingPointManager::DiscardProofSession()
{
    // The session of the project the tools work on; a store on its own discards the
    // one stored beside its points.
    CountProofreader* proofreader = m_host ? m_host->GetCurrentProofreader() : nullptr;
    if (proofreader && m_frameThread.IsCurrent())
        return proofreader->DiscardSession();
    ProjectIO::DBAccessor db;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        db = m_db;
    }
    // The proofreader's record in memory belongs to the frame: the stored one goes now.
    if (proofreader)
        CallOnFrameThread([this] {
            if (CountProofreader* current = m_host ? m_host->GetCurrentProofreader() : nullptr)
                current->DiscardSession();
        });
    return CountProofreader::DeleteProofSession(db);
}

void CountingPointManager::CallOnFrameThread(std::function<void()> call)
{
    if (m_frameThread.IsCurrent())
    {
        call();
        return;
    }
    std::lock_guard<std::mutex> lock(m_frameCallsMutex);
    m_frameCalls.push_back(std::move(call));
}

void CountingPointManager::RunDeferredWork()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_frameCallsMutex);
        calls.swap(m_frameCalls);
    }
    for (const std::function<void()>& call : calls)
        call();
    if (m_sendDue.exchange(false))
        SendPoints();
}

void CountingPointManager::ResetCountMap()
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    for (int color = 0; color < AnnotationPalette::kColorCount; ++color)
        m_countMap[color] = 0;
}

std::map<int, int> CountingPointManager::GetCountMap() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_countMap;
}

std::vector<CountingPointManager::ColorPoint> CountingPointManager::GetCountPointList() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_points;
}

int32_t CountingPointManager::GetTotalCount() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_totalCount;
}

uint32_t CountingPointManager::GetNextUniqueID() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_nextUniqueID;
}

void CountingPointManager::SetColorVisibility(int color, bool visible)
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    m_colorVisibility[color] = visible;
}

bool CountingPointManager::GetColorVisibility(int color)
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return IsVisibleLocked(color);
}

bool CountingPointManager::IsVisibleLocked(int color)
{
    return m_colorVisibility[color];
}

void CountingPointManager::SetAreMenusDirty(std::pair<bool, bool> dirty)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_menusDirty = dirty;
}

std::pair<bool, bool> CountingPointManager::GetAreMenusDirty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_menusDirty;
}

std::vector<ProjectIO::ColorPoint> CountingPointManager::ReadPointRecords(const std::string& prefix,
                                                                          std::vector<int64_t>& skippedIDs) const
{
    std::vector<ProjectIO::ColorPoint> points;
    m_db.ForEachWithPrefix(prefix, [&](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        ProjectIO::ColorPoint point;
        try
        {
            ProjectIO::DBValueCodec::Decode(value, size, point);
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "The counting point record \"%s\" is damaged (%s); it is not loaded", key.c_str(), e.what());
            int64_t id = 0;
            if (IDFromKey(key, id))
                skippedIDs.push_back(id);
            return;
        }
        points.push_back(point);
    });
    return points;
}

void CountingPointManager::BringLegacyPointsForward(glm::vec3 voxelSize)
{
    std::vector<int64_t> skipped;
    const std::vector<ProjectIO::ColorPoint> legacy = ReadPointRecords(ExperimentKey(kLegacyPointsName), skipped);
    for (const ProjectIO::ColorPoint& point : legacy)
        PutPoint(point.position / voxelSize, point.colorIndex, static_cast<uint32_t>(point.id));
    // Damaged older records stay where they are: a delete would lose them.
    if (!legacy.empty() && skipped.empty())
        m_db.DeleteAll(kLegacyPointsName);
}

void CountingPointManager::InjectDB(ProjectIO::DBAccessor db)
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    LoadLocked(std::move(db));
}

void CountingPointManager::LoadLocked(ProjectIO::DBAccessor db)
{
    m_db = std::move(db);
    // The counts are those of the loaded points alone: a class outside 0..6 must not
    // keep the count of an earlier load.
    m_countMap.clear();
    for (int color = 0; color < AnnotationPalette::kColorCount; ++color)
        m_countMap[color] = 0;
    m_points.clear();
    m_totalCount = 0;
    m_nextUniqueID = 0;
    const std::string prefix = ExperimentKey(kPointsName);
    if (!m_db.IsOpen() || prefix.empty())
        return;

    const glm::vec3 voxelSize = GetVoxelSize();
    BringLegacyPointsForward(voxelSize);

    std::vector<int64_t> skipped;
    const std::vector<ProjectIO::ColorPoint> stored = ReadPointRecords(prefix, skipped);
    int64_t largestID = -1;
    for (const ProjectIO::ColorPoint& point : stored)
    {
        m_points.push_back({point.position * voxelSize, point.colorIndex, static_cast<uint32_t>(point.id)});
        ++m_countMap[point.colorIndex];
        ++m_totalCount;
        largestID = std::max<int64_t>(largestID, point.id);
    }
    // A damaged record keeps its key: a new point must not take it over.
    for (int64_t id : skipped)
        largestID = std::max(largestID, id);

    // Ids continue after the largest stored one even when the stored counter lags
    // behind it (lists imported through the project handle leave it as it was), so
    // that a new point never takes the key of a stored one.
    const int32_t storedNext = m_db.ReadRawInt(ExperimentKey(kUniqueIDName), -1);
    const int64_t next = std::max<int64_t>(storedNext == -1 ? 0 : storedNext, largestID + 1);
    m_nextUniqueID = static_cast<uint32_t>(next);

    std::vector<glm::vec3> last;
    try
    {
        last = m_db.Read(ExperimentKey(kLastTempPointsName), std::vector<glm::vec3>());
    }
    catch (const std::exception& e)
    {
        LogMessage(2, "The last automated count is damaged (%s); it is not loaded", e.what());
        last.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastTempPoints = std::move(last);
        m_menusDirty = {true, true};
    }
    m_showCount = true;
}

void CountingPointManager::SendPoints()
{
    if (!m_host)
        return;
    // The session and the world state belong to the frame.
    if (!m_frameThread.IsCurrent())
    {
        m_sendDue = true;
        return;
    }
    std::vector<ColorPoint> points;
    std::map<int, int> counts;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        points = m_points;
        counts = m_countMap;
    }
    m_host->ShareCountingPoints(points);
    m_host->ShareCountMap(counts);
}

void CountingPointManager::SyncCountingPoints()
{
    SendPoints();
}

void CountingPointManager::InsertPoint(glm::vec3 position, int32_t color)
{
    const bool write = CanWrite();
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        const uint32_t id = m_nextUniqueID++;
        m_points.push_back({position, color, id});
        ++m_countMap[color];
        ++m_totalCount;
        if (write && m_db.IsOpen())
        {
            PutPoint(position / GetVoxelSize(), color, id);
            PutNextUniqueID();
        }
    }
    SendPoints();
    // The stored proofreading statistics no longer describe the points.
    DiscardProofSession();
    m_showCount = true;
    SetAreMenusDirty({true, true});
}

void CountingPointManager::ErasePoint(ColorPoint point)
{
    if (static_cast<uint32_t>(point.color) > 8)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        const auto found = std::find_if(m_points.begin(), m_points.end(),
                                        [&point](const ColorPoint& p) { return p.uniqueID == point.uniqueID; });
        if (found != m_points.end())
            RemovePointLocked(found);
    }
    SendPoints();
    DiscardProofSession();
    SetAreMenusDirty({true, true});
}

void CountingPointManager::RemovePointLocked(std::vector<ColorPoint>::iterator point)
{
    // The stored point's own class loses it, whatever class the caller passed.
    --m_countMap[point->color];
    --m_totalCount;
    const uint32_t id = point->uniqueID;
    m_points.erase(point);
    if (CanWrite() && m_db.IsOpen())
        m_db.Delete(PointName(id));
}

bool CountingPointManager::EraseAllPoints()
{
    const bool write = CanWrite();
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        if (write && m_db.IsOpen())
            m_db.DeleteAll(kPointsName);
        for (int color = 0; color < AnnotationPalette::kColorCount; ++color)
            m_countMap[color] = 0;
        m_points.clear();
        m_totalCount = 0;
        m_nextUniqueID = 0;
    }
    SendPoints();
    const bool discarded = DiscardProofSession();
    SetAreMenusDirty({true, true});
    return discarded;
}

CountingPointManager::ColorPoint CountingPointManager::GetNearestPoint(glm::vec3 position) const
{
    ColorPoint nearest{glm::vec3(0.0f), 9, std::numeric_limits<uint32_t>::max()};
    float best = 1e12f;
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    for (const ColorPoint& point : m_points)
    {
        const float distance = glm::distance(point.position, position);
        if (distance < best)
        {
            best = distance;
            nearest = point;
        }
    }
    return nearest;
}

void CountingPointManager::SetShowCount(bool show, std::pair<bool, bool> menusDirty)
{
    m_showCount = show;
    SetAreMenusDirty(menusDirty);
}

void CountingPointManager::SetShowOutsideROI(bool show, std::pair<bool, bool> menusDirty)
{
    m_showOutsideROI = show;
    SetAreMenusDirty(menusDirty);
}
