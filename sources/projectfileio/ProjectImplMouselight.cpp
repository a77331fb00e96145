#include "projectfileio/ProjectImplMouselight.h"

#include "misc/MemoryStatus.h"
#include "projectfileio/MetadataPacking.h"
#include "projectfileio/OpenProjectRegistry.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/ReserverTarget.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/JsonText.h"

#include <boost/filesystem/operations.hpp>
#include <glm/mat4x4.hpp>
#include <json/json.h>
#include <leveldb/options.h>

#include <algorithm>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
// A project file is a few hundred bytes; anything this large is not one.
constexpr uint64_t kMaxProjectFileBytes = 16 << 20;
// The deepest tree whose index stays below the index's capacity limit.
constexpr int kMaxLevels = 9;

glm::vec3 ReadVector(const Json::Value& root, const char* member)
{
    glm::vec3 v(0.0f);
    if (!root.isMember(member))
        return v;
    const Json::Value& array = root[member];
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        v[static_cast<int>(i)] = array[i].asFloat();
    return v;
}

// A block file name is joined into every read path, so it must name a file in the
// node's own folder and nothing else.
bool IsBareFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace

ProjectImplMouselight::ProjectImplMouselight()
    : m_pool(std::make_unique<TaskManager>()), m_reserverTarget(std::make_shared<ReserverTarget>(this))
{
}

ProjectImplMouselight::~ProjectImplMouselight()
{
    // No load runs past this point, and the budget no longer reaches this project.
    m_pool->StopWorkers();
    m_reserverTarget->Detach();
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_cache.ClearImages();
    }
    if (m_status == PS_INVALID)
        return;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_status = PS_INVALID;
        CloseDatabase();
    }
    boost::system::error_code error;
    if (fs::exists(m_dbAccessor.GetPath(), error))
        PackDatabaseFolder(m_dbAccessor.GetPath(), m_metadataArchivePath, 8);
}

std::string ProjectImplMouselight::NodeFolder(int node)
{
    std::string folder;
    while (node > 0)
    {
        const int digit = (node - 1) % 8 + 1;
        node = (node - 1) / 8;
        folder.insert(0, folder.empty() ? std::to_string(digit) : std::to_string(digit) + "/");
    }
    return folder;
}

bool ProjectImplMouselight::Open(const fs::path& jsonFile)
{
    LogMessage(LogInfo, "Reading projectFile: %s", jsonFile.string().c_str());
    TQ::FileHandle file = TQ::FileSystem::OpenFile(jsonFile, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid() || !TQ::FileSystem::IsFile(jsonFile, TQ::Location::WorkingDir))
    {
        LogMessage(LogError, "Missing file: %s", jsonFile.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    if (file.GetSize() > kMaxProjectFileBytes)
    {
        LogMessage(LogError, "%s is too large for a project file.", jsonFile.string().c_str());
        return false;
    }

    const fs::path folder = jsonFile.parent_path();
    Json::Value root;
    {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        std::string errors;
        if (!TQ::ParseJson(builder, file.ReadAll(), root, errors))
        {
            LogMessage(LogError, "Error parsing json file\n");
            ZVLOG_LOCATION();
        }
    }

    int levels = 0;
    std::string swc;
    try
    {
        if (!root.isObject())
            root = Json::Value(Json::objectValue);
        m_voxelSize = ReadVector(root, "voxelsize_used_um");
        m_origin = ReadVector(root, "origin_um");
        m_skeletonOffset = ReadVector(root, "swc_offset_um");
        swc = root.get("swc", "").asString();
        levels = root.get("levels", 0).asInt();
        m_blockFileName = root.get("block_filename", "").asString();
    }
    catch (const Json::Exception& error)
    {
        LogMessage(LogError, "The project file %s has a member of the wrong type: %s", jsonFile.string().c_str(),
                   error.what());
        return false;
    }
    if (levels < 0 || levels > kMaxLevels)
    {
        LogMessage(LogError, "The project file %s asks for %d levels; 0 to %d are supported.", jsonFile.string().c_str(),
                   levels, kMaxLevels);
        return false;
    }
    if (!IsBareFileName(m_blockFileName))
    {
        LogMessage(LogError, "The project file %s names the block file \"%s\", which is not a plain file name.",
                   jsonFile.string().c_str(), m_blockFileName.c_str());
        return false;
    }
    m_pyramidHeight = levels;
    m_skeletonLocation = folder / swc;

    const fs::path absolute = TQ::FileSystem::GetAbsolutePath(folder, TQ::Location::WorkingDir);
    m_projectFolder = absolute.empty() ? folder : absolute;
    m_projectName = jsonFile.stem().string();
    m_metadataArchivePath = m_projectFolder / (m_projectName + ".zvm");
    m_dbAccessor.SetPath(m_projectFolder / ("." + m_projectName + "_meta"));
    OpenDatabase();

    Raster rootBlock;
    rootBlock.Import((m_projectFolder / m_blockFileName).string());
    if (rootBlock.Valid())
    {
        m_blockSize = rootBlock.GetSize();
        RasterTypeToDataTypeAndChannel(rootBlock.GetDataType(), m_dataType, m_channels);
    }
    else
        m_blockSize = glm::ivec3(0);

    SetExperiment(GetCurrentExperiment());
    if (m_dbAccessor.IsOpen())
        m_dbAccessor.Write("voxelSize", m_voxelSize);
    CreateIndex();
    return true;
}

void ProjectImplMouselight::OpenDatabase()
{
    const fs::path database = m_dbAccessor.GetPath();
    const fs::path archive = m_metadataArchivePath;
    const fs::path backup = m_projectFolder / (m_projectName + ".bak");
    leveldb::Options options;
    options.create_if_missing = false;
    boost::system::error_code error;

    const bool inPlace = fs::exists(database, error) && InitDB(options);
    if (!inPlace)
    {
        if (!fs::is_regular_file(archive, error) && fs::exists(backup, error))
            fs::rename(backup, archive, error);
        if (fs::is_regular_file(archive, error))
            ExtractMetadataArchive(archive, database);
        options.create_if_missing = true;
        if (InitDB(options))
            fs::remove(archive, error);
    }
    else if (fs::exists(archive, error))
        fs::rename(archive, backup, error);
}

void ProjectImplMouselight::InitMemoryReservation()
{
    m_reserver = ReserverTarget::MakeReserver(m_reserverTarget);
    m_reserver.SetLimit(GetMemoryStatus().freePhysical * 2 / 3);
    Profiler::Instance().RegisterThreads("Project IO", m_pool->GetWorkerThreadIds());
}

void ProjectImplMouselight::CreateIndex()
{
    m_status = PS_INVALID;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_index = Index();
        m_index.Reserve(8, 1, m_pyramidHeight);
        m_cache.Reset(BlockCache::Images, m_index.offsets.size());
    }
    m_reserver = ReserverTarget::MakeReserver(m_reserverTarget);
    m_status = PS_VALID;
}

void ProjectImplMouselight::Terminate()
{
    m_pool->StopWorkers();
}

void ProjectImplMouselight::Wait()
{
    m_pool->WaitUntilIdle();
}

bool ProjectImplMouselight::AddBlock(Raster /*block*/, int, int, MemoryReservation /*reservation*/, bool)
{
    return false;
}

Raster ProjectImplMouselight::GetBlockSynchronous(int, int, MemoryReservation /*reservation*/, bool)
{
    return Raster();
}

bool ProjectImplMouselight::CacheId(int frame, int path, uint64_t& id) const
{
    if (frame != 0 || path < 0 || path >= m_index.blocksPerFrame)
        return false;
    id = m_index.Position(frame, path);
    return id < m_cache.Size(BlockCache::Images);
}

Raster ProjectImplMouselight::GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted)
{
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        const ProjectStatus status = m_status;
        ZVASSERT(status == PS_VALID || status == PS_CONVERTING, "Project is not in correct state for getting block");
        if (status != PS_VALID && status != PS_CONVERTING)
            return Raster();
        uint64_t id = 0;
        if (!CacheId(frame, path, id))
            return Raster();
        if (m_cache.GetState(BlockCache::Images, id) == BlockCache::Loaded)
            return m_cache.GetRaster(BlockCache::Images, id);
        if (!request || !m_cache.Request(BlockCache::Images, id))
            return Raster();
    }
    m_pool->PushBack(new Task([this, frame, path, stillWanted](Task::OnComplete&)
                              { LoadJob(frame, path, stillWanted); }));
    return Raster();
}

void ProjectImplMouselight::LoadJob(int frame, int path, const std::function<bool()>& stillWanted)
{
    uint64_t id = 0;
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (CacheId(frame, path, id))
            m_cache.Forget(BlockCache::Images, id);
        return;
    }
    const Raster::DataType type = DataTypeAndChannelToRasterType(m_dataType, m_channels);
    const uint64_t expected = Raster::StandardByteSize(type, m_blockSize);
    MemoryReservation reservation = m_reserver.Reserve(2 * expected);

    fs::path file = m_projectFolder;
    const std::string nodeFolder = NodeFolder(path);
    if (!nodeFolder.empty())
        file /= nodeFolder;
    file /= m_blockFileName;
    Raster raster;
    raster.Import(file.string());
    // Every block has the root block's shape; another one would be read past its end.
    const bool usable = raster.Valid() && raster.GetSize() == m_blockSize && raster.GetDataType() == type;
    if (raster.Valid() && !usable)
        LogMessage(LogError, "The block %s does not have the shape of the root block.", file.string().c_str());

    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (!CacheId(frame, path, id))
        return;
    if (!usable)
    {
        // The block stays requested: the node is not asked for again.
        m_missing.insert(path);
        return;
    }
    raster.AssignMemoryReservation(reservation.SplitOff(raster.GetDataSize()));
    m_cache.Store(id, std::move(raster));
}

bool ProjectImplMouselight::FreeBlock()
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    return m_cache.EvictLeastRecentlyUsed();
}

void ProjectImplMouselight::UpdateCacheSize()
{
    m_reserver.SetLimit(GetCacheSize());
}

uint64_t ProjectImplMouselight::GetCacheSize()
{
    const uint64_t used = m_reserver ? m_reserver.GetUsed() : 0;
    uint64_t budget = (GetMemoryStatus().freePhysical + used) * 70 / 100;
    budget = std::min(budget, m_maxCacheSize);
    return std::max(budget, m_minCacheSize);
}

glm::mat4 ProjectImplMouselight::GetSWCTransform()
{
    glm::mat4 transform(1.0f);
    const float side = static_cast<float>(1 << std::clamp(m_pyramidHeight, 0, 30));
    for (int i = 0; i < 3; ++i)
        transform[3][i] = (static_cast<float>(m_blockSize[i]) * m_voxelSize[i] * side) * -0.5f + m_skeletonOffset[i] -
                          m_origin[i];
    return transform;
}

glm::vec3 ProjectImplMouselight::GetVoxelSize()
{
    if (!m_dbAccessor.IsOpen())
        return glm::vec3(1.0f);
    return m_dbAccessor.Read("voxelSize", glm::vec3(1.0f));
}

bool ProjectImplMouselight::DoesBlockExist(int /*frame*/, int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    return m_missing.count(path) == 0;
}

Project OpenMouselight(const fs::path& jsonFile)
{
    const fs::path key = OpenProjectRegistry::MakeKey(jsonFile.parent_path(), jsonFile.filename().string());
    if (ProjectImplInterfacePtr open = OpenProjectRegistry::Find(key))
        return Project(open);
    Project project = Project::CreateMouselight();
    OpenProjectRegistry::Store(key, project.GetImplementation());
    static_cast<ProjectImplMouselight&>(*project.GetImplementation()).Open(jsonFile);
    return project;
}
} // namespace ProjectIO
