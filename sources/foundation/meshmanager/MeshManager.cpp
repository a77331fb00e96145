#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "configsettings/ConfigManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <exception>

namespace
{
void NotifyConfigChanged()
{
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}
} // namespace

MeshManager::MeshManager() = default;

MeshManager::~MeshManager()
{
    if (m_ioThread.joinable())
        m_ioThread.join();
    m_stopping = true;
    std::unique_ptr<TaskManager> tasks;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        tasks = std::move(m_tasks);
    }
    // Running tasks end before the workers are joined; queued ones and their
    // completions are dropped.
    if (tasks)
        tasks->StopWorkers();
}

void MeshManager::ResetGenerationSettings()
{
    ConfigManager::SetBoolVariable("mcConnectedComponents", false);
    NotifyConfigChanged();
    ConfigManager::SetBoolVariable("mcSimpl", false);
    NotifyConfigChanged();
    ConfigManager::SetFloatVariable("mcDepth", 0.0f);
    NotifyConfigChanged();
    ConfigManager::SetFloatVariable("mcSmoothness", 0.0f);
    NotifyConfigChanged();
    ConfigManager::SetBoolVariable("mcSegmentation", false);
    NotifyConfigChanged();
}

TaskManager& MeshManager::GetTaskManager()
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (!m_tasks)
        m_tasks = std::make_unique<TaskManager>();
    return *m_tasks;
}

bool MeshManager::HasMeshRecord(const std::string& name) const
{
    std::string key;
    std::string value;
    return !name.empty() && m_database.IsOpen() && m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshes, name), key) &&
           m_database.Get(key, &value) && !value.empty();
}

void MeshManager::DeleteMeshRecords(const std::string& name)
{
    if (name.empty() || !m_database.IsOpen())
        return;
    for (const char* family : {MeshKeys::kMeshes, MeshKeys::kMeshBoundingBoxes, MeshKeys::kMeshMeta,
                               MeshKeys::kMeshColors, MeshKeys::kMeshSpecificTags, MeshKeys::kMeshMaterials,
                               MeshKeys::kMeshTransformOf})
    {
        std::string key;
        if (m_database.MakeKey(MeshKeys::Of(family, name), key))
            m_database.Delete(MeshKeys::Of(family, name));
    }
}

void MeshManager::SaveMeshMaterials(const std::string& source, const std::vector<std::string>& names)
{
    if (m_stopping || !m_database.IsOpen())
        return;
    std::string key;
    if (!m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshMaterials, source), key))
        return;
    MeshMaterialRecord record;
    try
    {
        record = m_database.Read(key, MeshMaterialRecord{});
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The material record of mesh %s could not be read: %s", source.c_str(), error.what());
        return;
    }
    if (!record.HasData())
        return;
    for (const std::string& name : names)
    {
        if (!m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshMaterials, name), key))
            continue;
        m_database.Delete(MeshKeys::Of(MeshKeys::kMeshMaterials, name));
        m_database.Write(key, record);
    }
}

void MeshManager::SaveMeshTransform(const glm::mat4& transform, const std::string& name)
{
    std::string key;
    if (m_database.IsOpen() && m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshTransformOf, name), key))
        m_database.Write(key, transform);
}

void MeshManager::SaveMeshSetTransform(const glm::mat4& transform)
{
    std::string key;
    if (m_database.IsOpen() && m_database.MakeKey(MeshKeys::kMeshSetTransform, key))
        m_database.Write(key, transform);
}

bool MeshManager::SaveEditedMesh(const std::shared_ptr<SurfaceMesh>& mesh)
{
    if (!mesh || !m_database.IsOpen())
        return false;
    mesh->RemovePaintedVertices();
    glm::vec3 colour;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        colour = m_storedColours.emplace(mesh->GetName(), glm::vec3(0.0f)).first->second;
    }
    return mesh->SaveToProject(m_database, colour, glm::mat4(1.0f));
}

void MeshManager::QueueMeshSetTask(const std::shared_ptr<IMeshSetSink>& set)
{
    if (!set)
        return;
    m_pending += 1;
    std::vector<std::shared_ptr<SurfaceMesh>> meshes = set->GetMeshes();
    const uint64_t newCount = set->GetNewMeshCount();
    std::weak_ptr<IMeshSetSink> weakSet = set;
    GetTaskManager().PushBack(new Task([this, meshes = std::move(meshes), newCount, weakSet](Task::OnComplete&) {
        ScheduleNewMeshSaves(meshes, newCount, weakSet);
    }));
}

void MeshManager::ScheduleNewMeshSaves(std::vector<std::shared_ptr<SurfaceMesh>> meshes, uint64_t newCount,
                                       std::weak_ptr<IMeshSetSink> set)
{
    const size_t n = std::min<size_t>(newCount, meshes.size());
    m_pending += static_cast<int32_t>(n);
    // The batch ends with whichever of its saves or this scheduler finishes last.
    auto batch = std::make_shared<SaveBatch>();
    for (size_t k = n; k >= 1; --k)
    {
        const std::shared_ptr<SurfaceMesh>& mesh = meshes[meshes.size() - k];
        if (m_stopping || !mesh->IsPendingUpload() || mesh->GetVertices().empty())
        {
            m_pending -= 1;
            continue;
        }
        mesh->SetPendingUpload(false);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_newMeshColours.find(mesh->GetName());
            m_storedColours[mesh->GetName()] = found == m_newMeshColours.end() ? glm::vec3(0.0f) : found->second;
        }
        batch->outstanding += 1;
        GetTaskManager().PushBack(
            new Task([this, mesh, set, batch](Task::OnComplete&) { SaveNewMesh(mesh, set, batch); }));
    }
    m_pending -= 1;
    FinishSaveStep(*batch, set);
}

void MeshManager::SaveNewMesh(const std::shared_ptr<SurfaceMesh>& mesh, std::weak_ptr<IMeshSetSink> set,
                              const std::shared_ptr<SaveBatch>& batch)
{
    glm::vec3 colour(100.0f);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto found = m_storedColours.find(mesh->GetName()); found != m_storedColours.end())
            colour = found->second;
    }
    if (!m_stopping && m_database.IsOpen())
        mesh->SaveToProject(m_database, colour, glm::mat4(1.0f));
    mesh->FreeCpuData();
    batch->saved = true;
    m_pending -= 1;
    FinishSaveStep(*batch, set);
}

void MeshManager::FinishSaveStep(SaveBatch& batch, const std::weak_ptr<IMeshSetSink>& set)
{
    if (--batch.outstanding != 0 || !batch.saved)
        return;
    ClearNewMeshColours();
    if (std::shared_ptr<IMeshSetSink> owner = set.lock())
        owner->SetNewMeshCount(0);
    LogMessage(LogInfo, "New meshes have been saved.");
}

void MeshManager::LoadTags(ProjectIO::DBAccessor database)
{
    m_database = std::move(database);
    std::string key;
    std::vector<std::string> tags;
    if (m_database.MakeKey(MeshKeys::kMeshTags, key))
        tags = m_database.Read(key, std::vector<std::string>{});

    std::map<std::string, float> opacities;
    std::map<std::string, std::shared_ptr<MeshTagRecord>> records;
    for (const std::string& tag : tags)
    {
        float opacity = 1.0f;
        try
        {
            if (m_database.MakeKey(MeshKeys::kTagOpacities + tag, key))
                opacity = m_database.Read(key, 1.0f);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The opacity of mesh tag %s could not be read: %s", tag.c_str(), error.what());
        }
        opacities[tag] = opacity;
        records[tag] = std::make_shared<MeshTagRecord>(MeshTagRecord{tag, 0, 0.0f});
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tagOpacities = std::move(opacities);
    m_tagRecords = std::move(records);
}

std::map<std::string, float> MeshManager::GetTagOpacities() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tagOpacities;
}

std::map<std::string, std::shared_ptr<MeshTagRecord>> MeshManager::GetMeshReviewStates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tagRecords;
}

float MeshManager::GetMeshIOPercentage() const { return m_ioPercent; }

std::string MeshManager::GetMeshIOName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ioName;
}

std::pair<int, int> MeshManager::GetMeshIOItems() const { return {m_ioDone, m_ioTotal}; }

void MeshManager::CancelMeshIO() { m_ioCancel = true; }

void MeshManager::SetIOName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ioName = name;
}

bool MeshManager::TakeCancel() { return m_ioCancel.exchange(false); }

void MeshManager::StartIO(std::function<void()> work)
{
    // One I/O thread per store: a new operation waits for the previous one.
    if (m_ioThread.joinable())
        m_ioThread.join();
    m_ioPercent = 0.0f;
    m_ioThread = std::thread(std::move(work));
}

void MeshManager::ImportMeshFilesAsync(std::vector<boost::filesystem::path> paths)
{
    StartIO([this, paths = std::move(paths)]() mutable { ImportMeshFile(std::move(paths)); });
}

void MeshManager::ExportOBJAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths)
{
    StartIO([this, names = std::move(names), paths = std::move(paths)]() mutable {
        ExportOBJ(std::move(names), std::move(paths));
    });
}

void MeshManager::ExportOBJsAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths)
{
    ExportOBJAsync(std::move(names), std::move(paths));
}
