#include "foundation/countingpointmanager/CountingPointManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingHost.h"

#include <glm/common.hpp>

// The temporary list: the running automated count (appended from the counter's
// worker) or the points added while proofreading, and the previous automated result.

void CountingPointManager::AddTempPoint(glm::vec3 position)
{
    if (m_host && m_host->GetMainProofreader())
        CountOnProofreader(false, true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tempPoints.push_back(position);
        m_menusDirty = {true, true};
    }
    m_showCount = true;
}

void CountingPointManager::InsertTempPoints(const std::vector<glm::vec3>& points, std::pair<glm::vec3, glm::vec3> box)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tempPoints.reserve(m_tempPoints.size() + points.size());
        for (const glm::vec3& point : points)
            m_tempPoints.push_back(glm::min(glm::max(point, box.first), box.second));
        m_menusDirty = {true, true};
    }
    m_showCount = true;
}

int32_t CountingPointManager::GetTempPointCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int32_t>(m_tempPoints.size());
}

std::vector<glm::vec3> CountingPointManager::GetTempPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tempPoints;
}

std::vector<glm::vec3> CountingPointManager::GetLastTempPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastTempPoints;
}

void CountingPointManager::ClearTempPoints(bool keep)
{
    std::vector<glm::vec3> temporary;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        temporary.swap(m_tempPoints);
    }
    if (keep)
    {
        const bool gate = CanWrite();
        const int32_t color = m_autoCountColor;
        size_t total = 0;
        {
            std::lock_guard<std::mutex> lock(m_pointsMutex);
            const bool write = gate && m_db.IsOpen();
            const glm::vec3 voxelSize = GetVoxelSize();
            for (const glm::vec3& point : temporary)
            {
                const uint32_t id = m_nextUniqueID++;
                m_points.push_back({point, color, id});
                ++m_countMap[color];
                ++m_totalCount;
                if (write)
                    PutPoint(point / voxelSize, color, id);
            }
            if (write)
                PutNextUniqueID();
            total = m_points.size();
        }
        // A count of thousands of points would flood the session.
        if (total < kSendLimit)
            SendPoints();
    }
    else
    {
        // The last result is kept whatever the write gate says: it is no edit of the count.
        {
            std::lock_guard<std::mutex> lock(m_pointsMutex);
            const std::string key = ExperimentKey(kLastTempPointsName);
            if (m_db.IsOpen() && !key.empty())
                m_db.Write(key, temporary);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastTempPoints = temporary;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawTempPoints = false;
}

void CountingPointManager::ChooseTempPointsList(bool keepCurrent)
{
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        if (m_db.IsOpen())
            m_db.Delete(kLastTempPointsName);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!keepCurrent)
        m_tempPoints = m_lastTempPoints;
    m_drawLastTempPoints = false;
    m_lastTempPoints.clear();
}

void CountingPointManager::SetDrawTempPoints(bool draw)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawTempPoints = draw;
}

bool CountingPointManager::GetDrawTempPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawTempPoints;
}

void CountingPointManager::SetDrawLastTempPoints(bool draw)
{
    const bool shown = ConfigManager::GetBoolVariable("showLastCountResult");
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawLastTempPoints = draw && !m_lastTempPoints.empty() && shown;
}

bool CountingPointManager::GetDrawLastTempPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawLastTempPoints;
}
