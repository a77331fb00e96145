#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/MeshKeys.h"

MeshManager::MeshManager() = default;

MeshManager::~MeshManager()
{
    if (m_ioThread.joinable())
        m_ioThread.join();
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
        if (m_database.MakeKey(MeshKeys::kTagOpacities + tag, key))
            opacity = m_database.Read(key, 1.0f);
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
