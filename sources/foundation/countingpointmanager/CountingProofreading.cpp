#include "foundation/countingpointmanager/CountingPointManager.h"

#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/PointInBox.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

// The store's side of proofreading: it hands the proofreader the visible points of
// the box, keeps the points added during the session in its temporary list and
// deletes wrong stored points.

void CountingPointManager::SetupProofreading()
{
    if (!m_frameThread.IsCurrent())
        return CallOnFrameThread([this] { SetupProofreading(); });
    CountProofreader* proofreader = m_host ? m_host->GetCurrentProofreader() : nullptr;
    if (!proofreader)
        return;
    proofreader->Reset();
    ICountRegionBox* region = m_host->GetRegionBox();
    glm::vec3 a;
    glm::vec3 b;
    if (region && region->GetIsRoiDrawn())
    {
        a = region->GetMin();
        b = region->GetMax();
    }
    else if (!m_host->GetDataBoundingBox(a, b))
        return;
    const CountProofreader::Box box{glm::min(a, b), glm::max(a, b)};
    proofreader->SetBox(box);

    std::vector<glm::vec3> points;
    glm::vec3 voxel(1.0f);
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        for (const ColorPoint& point : m_points)
            if (IsVisibleLocked(point.color) && PointInBox(point.position, box.first, box.second))
                points.push_back(point.position);
        voxel = glm::abs(GetVoxelSize());
    }
    proofreader->SetMinimumRegionEdge(std::min({voxel.x, voxel.y, voxel.z}));
    proofreader->SetupRegions(points);
}

void CountingPointManager::StartProofreading()
{
    if (!m_frameThread.IsCurrent())
        return CallOnFrameThread([this] { StartProofreading(); });
    m_state = 1;
    if (CountProofreader* proofreader = m_host ? m_host->GetMainProofreader() : nullptr)
        proofreader->StartSession();
    SetDrawTempPoints(true);
}

int32_t CountingPointManager::ResumeProofreading()
{
    if (!m_frameThread.IsCurrent())
    {
        CallOnFrameThread([this] { ResumeProofreading(); });
        return StoredProofreadingTotal();
    }
    m_state = 1;
    CountProofreader* proofreader = m_host ? m_host->GetMainProofreader() : nullptr;
    const int32_t total = proofreader ? proofreader->ResumeSession() : 0;
    SetDrawTempPoints(true);
    return total;
}

void CountingPointManager::StopProofreading()
{
    if (!m_frameThread.IsCurrent())
        return CallOnFrameThread([this] { StopProofreading(); });
    ClearTempPoints(true);
    m_state = 0;
    CountProofreader* proofreader = m_host ? m_host->GetCurrentProofreader() : nullptr;
    if (proofreader)
    {
        proofreader->EndSession();
        const bool write = CanWrite();
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        if (write && m_db.IsOpen())
            CountProofreader::PutProofSession(m_db, proofreader->GetSessionRecord());
    }
    SetAreMenusDirty({true, true});

    // The view back to what it was before the session cut it to the regions.
    ICountRegionBox* region = m_host ? m_host->GetRegionBox() : nullptr;
    if (region && region->GetIsRoiDrawn())
        region->SetShowRoi(true);
    else if (m_host)
        m_host->ShowWholeVolume();
    m_resultsTimer = 0.0f;
}

bool CountingPointManager::EraseProofPoint(glm::vec3 position, int32_t uniqueID)
{
    CountProofreader* proofreader = m_host ? m_host->GetMainProofreader() : nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto added = std::find(m_tempPoints.begin(), m_tempPoints.end(), position);
        if (added != m_tempPoints.end())
        {
            m_tempPoints.erase(added);
            lock.unlock();
            if (proofreader)
                CountOnProofreader(false, false);
            return true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        const auto stored = std::find_if(m_points.begin(), m_points.end(), [uniqueID](const ColorPoint& point) {
            return point.uniqueID == static_cast<uint32_t>(uniqueID);
        });
        // Only a point that is really removed is a false positive.
        if (stored == m_points.end())
            return false;
        RemovePointLocked(stored);
    }
    if (proofreader)
        CountOnProofreader(true, true);
    return true;
}

void CountingPointManager::CountOnProofreader(bool deletion, bool add)
{
    CallOnFrameThread([this, deletion, add] {
        CountProofreader* proofreader = m_host ? m_host->GetMainProofreader() : nullptr;
        if (!proofreader)
            return;
        if (deletion)
            proofreader->CountDeletion(add);
        else
            proofreader->CountAddition(add);
    });
}

int32_t CountingPointManager::StoredProofreadingTotal() const
{
    if (!m_host || !m_host->GetMainProofreader())
        return 0;
    ProjectIO::DBAccessor db;
    {
        std::lock_guard<std::mutex> lock(m_pointsMutex);
        db = m_db;
    }
    return CountProofreader::GetProofSession(db).originalCount;
}

void CountingPointManager::MoveProofPoint(glm::vec3 from, glm::vec3 to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find(m_tempPoints.begin(), m_tempPoints.end(), from);
    if (found != m_tempPoints.end())
        m_tempPoints.erase(found);
    m_tempPoints.push_back(to);
}

CountingPointManager::ProofPoint CountingPointManager::GetNearestProofPoint(glm::vec3 position) const
{
    ProofPoint nearest;
    float best = 1e12f;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const glm::vec3& point : m_tempPoints)
        {
            const float distance = glm::distance(point, position);
            if (distance < best)
            {
                best = distance;
                nearest = {-2, point};
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    for (const ColorPoint& point : m_points)
    {
        const float distance = glm::distance(point.position, position);
        if (distance < best)
        {
            best = distance;
            nearest = {static_cast<int32_t>(point.uniqueID), point.position};
        }
    }
    return nearest;
}
