#include "configsettings/ConfigManager.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/roimanager/RoiMetaRecords.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace
{
// Positive ids first, ascending; then the others, descending (-1, -2, -3).
bool RegionOrder(const ROIManager::RoiMeta& a, const ROIManager::RoiMeta& b)
{
    const bool aPositive = a.id > 0;
    const bool bPositive = b.id > 0;
    if (aPositive != bPositive)
        return aPositive;
    return aPositive ? a.id < b.id : a.id > b.id;
}

bool IsDemoMode()
{
    return ConfigManager::GetBoolVariable("demoMode");
}
} // namespace

ROIManager::ROIManager(IRoiHost* core, bool isAttached)
    : m_core(core), m_taskManager(std::make_unique<TaskManager>()), m_isAttached(isAttached)
{
}

ROIManager::ROIManager(std::unique_ptr<IRoiHost> core, bool isAttached) : ROIManager(core.get(), isAttached)
{
    m_ownedCore = std::move(core);
}

ROIManager::~ROIManager()
{
    m_stopping = true;
    // The index and every changed block reach the mask file before the pool goes;
    // the saves wait for the appends still queued.
    FlushMaskBlocks();
    m_taskManager->StopWorkers();
    m_taskManager.reset();
}

IRoiProject* ROIManager::OwnProject() const
{
    return m_core ? m_core->GetOwnProject() : nullptr;
}

IRoiProject* ROIManager::CurrentProject() const
{
    return m_core ? m_core->GetCurrentProject() : nullptr;
}

std::string ROIManager::Key(const std::string& name) const
{
    std::string key;
    if (!m_db.MakeKey(name, key))
        key.clear();
    return key;
}

void ROIManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_db = db;
    std::vector<std::pair<std::string, RoiMeta>> records;
    const std::string prefix = Key("roiMeta::");
    if (!prefix.empty())
    {
        try
        {
            ReadRoiMetaRecords(m_db, prefix, records);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The saved regions could not be read: %s", error.what());
            records.clear();
        }
    }
    const glm::vec3 voxelSize = m_db.GetVec3("voxelSize", glm::vec3(1.0f));
    m_roiList.clear();
    m_roiCount = 0;
    int32_t largest = 0;
    int32_t smallest = 0;
    for (auto& record : records)
    {
        RoiMeta region = record.second;
        ++m_roiCount;
        largest = std::max(largest, region.id);
        smallest = std::min(smallest, region.id);
        region.bb.first *= voxelSize;
        region.bb.second *= voxelSize;
        m_roiList.push_back(region);
    }
    std::stable_sort(m_roiList.begin(), m_roiList.end(), RegionOrder);
    m_nextRoiId = largest + 1;
    m_nextOverlapRoiId = smallest - 1;
}

void ROIManager::WriteWorldCorners(int id)
{
    const std::string minKey = Key("roiMin::" + std::to_string(id));
    const std::string maxKey = Key("roiMax::" + std::to_string(id));
    if (!minKey.empty())
        m_db.PutVec3(minKey, m_min);
    if (!maxKey.empty())
        m_db.PutVec3(maxKey, m_max);
}

void ROIManager::SaveRoiMeta(bool overlapMasks)
{
    if (m_min == glm::vec3(0.0f) && m_max == glm::vec3(0.0f))
        return;
    if (m_core)
        m_core->UpdateROI({m_min, m_max}, true, overlapMasks);
    const int32_t id = overlapMasks ? m_nextOverlapRoiId-- : m_nextRoiId++;
    const glm::vec3 voxelSize = m_db.GetVec3("voxelSize", glm::vec3(1.0f));
    m_selectedRoiId = id;
    RoiMeta region;
    region.id = id;
    region.bb = {m_min, m_max};
    m_roiList.push_back(region);
    std::stable_sort(m_roiList.begin(), m_roiList.end(), RegionOrder);
    ++m_roiCount;
    if (!IsDemoMode())
    {
        RoiMeta stored = region;
        stored.bb.first /= voxelSize;
        stored.bb.second /= voxelSize;
        const std::string key = Key("roiMeta::" + std::to_string(id));
        if (!key.empty())
            m_db.Write(key, stored);
    }
    WriteWorldCorners(id);
}

void ROIManager::EraseROI(int id, bool maskOnly)
{
    const auto found =
        std::find_if(m_roiList.begin(), m_roiList.end(), [id](const RoiMeta& region) { return region.id == id; });
    if (found == m_roiList.end())
        return;
    m_roiList.erase(found);
    --m_roiCount;
    if (IsDemoMode())
        return;
    // Delete prefixes the experiment itself.
    if (!maskOnly)
        m_db.Delete("roiMeta::" + std::to_string(id));
    m_db.Delete("roiMask::" + std::to_string(id));
}

void ROIManager::SelectRoiByID(int id)
{
    m_enableResizingForMaskOctree = false;
    m_selectedRoiId = id;
    const size_t searched = std::min(m_roiList.size(), size_t(std::max(m_roiCount, 0)));
    const auto end = m_roiList.begin() + std::ptrdiff_t(searched);
    const auto found = std::find_if(m_roiList.begin(), end, [id](const RoiMeta& region) { return region.id == id; });
    IRoiProject* project = OwnProject();
    std::shared_ptr<IRoiRenderer> renderer = project ? project->GetRenderer() : nullptr;
    if (found != end)
    {
        const aabbf box = found->bb;
        if (renderer)
            renderer->SetMaskPreviewMode(true);
        SetRoiBB(box.first, box.second, true);
        m_isRoiDrawn = true;
        m_locked = true;
        m_performRoi = true;
        if (project)
            project->MarkMeshesInsideRoi(m_min, m_max);
        m_maskEditMode = 0;
        if (renderer)
        {
            renderer->SetMaskModified(true);
            renderer->SetMaskID(m_maskID);
            renderer->ResetIdPair();
        }
        m_needRunCountShader = true;
        m_undoIdPairs.clear();
        if (project)
        {
            project->CreateHistogram();
            project->CalculateColoc();
            project->ClearRegionPlot();
        }
        return;
    }
    if (project)
        project->SetResolutionMode(0);
    if (renderer)
        renderer->SetMaskPreviewMode(false);
    m_isRoiDrawn = false;
    m_locked = false;
    ResetROI();
    if (project)
    {
        project->CreateHistogram();
        project->CalculateColoc();
    }
}

void ROIManager::PushUndoIdPair(const glm::uvec2& pair)
{
    if (pair.x == 0 || pair.x == pair.y)
        return;
    if (!m_undoIdPairs.empty() && m_undoIdPairs.back() == pair)
        return;
    m_undoIdPairs.push_back(pair);
}

glm::uvec2 ROIManager::PopUndoIdPair()
{
    if (m_undoIdPairs.empty())
        return glm::uvec2(0);
    const glm::uvec2 top = m_undoIdPairs.back();
    m_undoIdPairs.pop_back();
    return top;
}

bool ROIManager::GetHasRunningTasks() const
{
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    return m_runningTasks != 0;
}

void ROIManager::SetColocChannels(int index, int channel)
{
    assert(index == 0 || index == 1);
    if (index == 0 || index == 1)
        m_colocChannels[index] = channel;
}

void ROIManager::SetDrawnBox(std::vector<glm::vec3> corners, std::vector<std::pair<glm::vec3, glm::vec3>> edges)
{
    m_corners = std::move(corners);
    m_edges = std::move(edges);
}

void ROIManager::RunCompletions()
{
    m_taskManager->RunMainThreadJobs();
}
