#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/oniontrackingmanager/IOnionTrackingHost.h"
#include "interactiveobject/ObjectScene.h"
#include "misc/SHA256.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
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

// The id of a record's key: a decimal int and nothing else.
bool ParseId(const std::string& text, int& id)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end != begin + text.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    return true;
}
} // namespace

OnionTrackingManager::OnionTrackingManager() : m_objectScene(std::make_shared<ObjectScene>()) {}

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

bool OnionTrackingManager::DeferToFrame(std::function<void()> call)
{
    if (m_frameThread.IsCurrent())
        return false;
    std::lock_guard<std::mutex> lock(m_deferredMutex);
    m_deferred.push_back(std::move(call));
    return true;
}

void OnionTrackingManager::RunDeferredCalls()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_deferredMutex);
        calls.swap(m_deferred);
    }
    for (const std::function<void()>& call : calls)
        call();
}

void OnionTrackingManager::InjectDB(ProjectIO::DBAccessor db)
{
    if (DeferToFrame([this, db]() mutable { InjectDB(std::move(db)); }))
        return;
    static_cast<ProjectIO::DBAccessor&>(*this) = std::move(db);
    // The old handles leave the scene at once, so that no tool finds or keeps
    // dragging a handle of a series that is gone.
    for (auto& entry : m_multiTrackingPoints)
        if (entry.second.m_grabHandle)
        {
            entry.second.m_grabHandle->m_enabled = false;
            m_objectScene->Remove(entry.second.m_grabHandle, kHandleKey);
        }
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        m_multiTrackingPoints.clear();
    }

    const glm::vec3 voxelSize = GetVoxelSize();
    std::string legacyPrefix, seriesPrefix;
    if (!MakeKey(kLegacyPrefix, legacyPrefix) || !MakeKey(kSeriesName, seriesPrefix))
        return;

    std::vector<std::pair<std::string, Series>> records;
    ReadAllDecodable(legacyPrefix, "tracking series", records);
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

    ReadAllDecodable(seriesPrefix, "tracking series", records);
    for (auto& [key, series] : records)
    {
        int id = 0;
        if (!ParseId(IdText(key), id))
        {
            LogMessage(LogError, "The tracking series under \"%s\" has no number; it is not loaded.", key.c_str());
            continue;
        }
        for (auto& entry : series.m_framePositions)
            entry.second *= voxelSize;
        series.m_grabHandle = AddHandle(0.0f);
        series.m_isGrabHandleDirty = true;
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        m_multiTrackingPoints[id] = std::move(series);
    }
}

void OnionTrackingManager::InjectCore(IOnionTrackingHost* host)
{
    m_core = host;
}

InteractiveObjectPtr OnionTrackingManager::AddHandle(float radius)
{
    auto handle = std::make_shared<InteractiveSphere>();
    handle->SetRadius(radius);
    m_objectScene->Add(handle, kHandleKey);
    return handle;
}

bool OnionTrackingManager::ShouldPersist() const
{
    return IsOpen() && !ConfigManager::GetBoolVariable("demoMode") && !(m_core && m_core->IsClientActive());
}

void OnionTrackingManager::SaveSeries(int id, const OnionPointSeries& series)
{
    if (!ShouldPersist())
        return;
    OnionPointSeries stored;
    stored.m_color = series.m_color;
    const glm::vec3 voxelSize = GetVoxelSize();
    for (const auto& [frame, position] : series.m_framePositions)
        stored.m_framePositions[frame] = position / voxelSize;
    PutSeriesRecord(std::to_string(id), stored);
}

OnionTrackingManager::MultiTrackingPoints::iterator OnionTrackingManager::FindSeries(const InteractiveObjectPtr& handle)
{
    if (!handle)
        return m_multiTrackingPoints.end();
    for (auto it = m_multiTrackingPoints.begin(); it != m_multiTrackingPoints.end(); ++it)
        if (it->second.m_grabHandle == handle)
            return it;
    return m_multiTrackingPoints.end();
}

void OnionTrackingManager::CreatePointSeries(int frame, glm::vec3 position, glm::ivec3 color)
{
    if (DeferToFrame([=, this] { CreatePointSeries(frame, position, color); }))
        return;
    // Ids come from peers and files too; the largest possible one leaves no next id.
    if (!m_multiTrackingPoints.empty() && m_multiTrackingPoints.rbegin()->first == INT_MAX)
    {
        LogMessage(LogError, "No tracking series can be added: the series ids are used up.");
        return;
    }
    OnionPointSeries series;
    series.m_grabHandle = AddHandle(0.0f);
    series.m_grabHandle->m_position = position;
    series.m_grabHandle->m_rotation = glm::mat4(1.0f);
    series.m_framePositions[frame] = position;
    series.m_color = color;
    const int id = m_multiTrackingPoints.empty() ? 1 : m_multiTrackingPoints.rbegin()->first + 1;
    OnionPointSeries* stored = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        stored = &(m_multiTrackingPoints[id] = std::move(series));
    }
    SaveSeries(id, *stored);
    UpdateWorldState();
}

void OnionTrackingManager::ChangeSeriesColor(glm::ivec3 color, InteractiveObjectPtr handle)
{
    if (DeferToFrame([this, color, handle] { ChangeSeriesColor(color, handle); }))
        return;
    const auto found = FindSeries(handle);
    if (found == m_multiTrackingPoints.end())
        return;
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        found->second.m_color = color;
    }
    SaveSeries(found->first, found->second);
    UpdateWorldState();
}

void OnionTrackingManager::DeleteSeries(InteractiveObjectPtr handle)
{
    if (DeferToFrame([this, handle] { DeleteSeries(handle); }))
        return;
    const auto found = FindSeries(handle);
    if (found == m_multiTrackingPoints.end())
        return;
    if (ShouldPersist())
        Delete(kSeriesName + std::to_string(found->first));
    handle->m_enabled = false;
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        m_multiTrackingPoints.erase(found);
    }
    UpdateWorldState();
}

void OnionTrackingManager::RemovePointFromSeries(int frame, InteractiveObjectPtr handle)
{
    if (DeferToFrame([this, frame, handle] { RemovePointFromSeries(frame, handle); }))
        return;
    const auto found = FindSeries(handle);
    if (found == m_multiTrackingPoints.end())
        return;
    {
        std::lock_guard<std::mutex> lock(m_seriesMutex);
        if (found->second.m_framePositions.erase(frame) == 0)
            return;
    }
    if (found->second.m_framePositions.empty())
    {
        DeleteSeries(handle);
        return;
    }
    SaveSeries(found->first, found->second);
    UpdateWorldState();
}

void OnionTrackingManager::UpdateWorldState()
{
    if (DeferToFrame([this] { UpdateWorldState(); }))
        return;
    if (!m_core || m_core->IsNarrationPlaying())
        return;
    TQ::FileHandle payload(std::make_shared<TQ::MemoryFileAppenable>(), {});
    TQSerialisation::Serialise(payload, m_multiTrackingPoints);
    m_core->PublishSeries(sha256(payload.GetPointerConst(), payload.GetSize()), *this);
}

OnionTrackingManager::MultiTrackingPoints OnionTrackingManager::CopyMultiTrackingPoints() const
{
    MultiTrackingPoints copy;
    std::lock_guard<std::mutex> lock(m_seriesMutex);
    for (const auto& [id, series] : m_multiTrackingPoints)
    {
        // The handle is shared, not touched: the host only hands it back to the edits.
        copy[id] = series;
    }
    return copy;
}

void OnionTrackingManager::SetIsDragging(bool dragging, bool hand)
{
    (hand ? m_isDragging.first : m_isDragging.second) = dragging;
}
