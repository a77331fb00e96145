#include "projectfileio/Project.h"

#include "misc/SHA256.h"
#include "projectfileio/SampleRangeKey.h"
#include "projectfileio/metadata/ShaderSettingKeys.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "tqframework/logging/Logging.h"

#include <chrono>
#include <thread>

namespace ProjectIO
{
namespace
{
const char kVoxelUnitKey[] = "voxelUnit";
const char kCreationTimeKey[] = "creationTimestamp";
// The micro sign in Latin-1 and in UTF-8, each followed by "m".
const char kLatin1Micrometre[] = "\xB5m";
const char kUtf8Micrometre[] = "\xCE\xBCm";
// How long CreateBlockHash waits for the root block before it gives up.
constexpr auto kRootBlockWait = std::chrono::seconds(60);
} // namespace

Project::Project(ProjectImplInterfacePtr implementation) : m_implementation(std::move(implementation)) {}

void Project::Close()
{
    if (m_implementation)
        m_implementation->Terminate();
    m_implementation.reset();
}

void Project::Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount, int pyramidHeight)
{
    m_implementation->Init(dataType, channels, blockSize, frameCount, pyramidHeight);
}

void Project::Wait() { m_implementation->Wait(); }

bool Project::AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache)
{
    return m_implementation->AddBlock(std::move(block), frame, path, std::move(reservation), cache);
}

Raster Project::GetBlock(int frame, int path, bool request)
{
    return m_implementation->GetBlock(frame, path, request, [] { return true; });
}

uint64_t Project::StoredBlockBytesAt(int frame, int path)
{
    return m_implementation ? m_implementation->StoredBlockBytesAt(frame, path) : 0;
}

bool Project::ReadBlockFileBytes(uint64_t position, uint64_t count, uint8_t* into)
{
    return m_implementation && m_implementation->ReadBlockFileBytes(position, count, into);
}

void Project::ReleaseCachedBlock(int frame, int path)
{
    if (m_implementation)
        m_implementation->ReleaseCachedBlock(frame, path);
}

Raster Project::GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted)
{
    return m_implementation->GetBlock(frame, path, request, std::move(stillWanted));
}

Raster Project::GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                 std::function<bool()> stillWanted)
{
    return m_implementation->GetBlockWithMask(frame, path, maskReference, request, std::move(stillWanted));
}

Raster Project::GetMaskBlockRaster(int path) { return m_implementation->GetMaskBlockRaster(path); }
void Project::DeleteAllMaskBlocks() { m_implementation->DeleteAllMaskBlocks(); }

Raster Project::GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache)
{
    return m_implementation->GetBlockSynchronous(frame, path, std::move(reservation), cache);
}

bool Project::DoesBlockExist(int frame, int path) { return m_implementation->DoesBlockExist(frame, path); }
void Project::FinilizeConversion() { m_implementation->FinalizeConversion(); }
ProjectStatus Project::GetStatus() const { return m_implementation->GetStatus(); }
bool Project::RanOutOfSpace() const { return m_implementation->RanOutOfSpace(); }
MemoryReserver Project::GetReserver() { return m_implementation->GetReserver(); }
int Project::GetFrameCount() const { return m_implementation->GetFrameCount(); }
int Project::GetPyramidHeight() const { return m_implementation->GetPyramidHeight(); }
int Project::GetTreeK() const { return m_implementation->GetTreeK(); }
glm::ivec3 Project::GetBlockSize() { return m_implementation->GetBlockSize(); }
std::string Project::GetProjectHash() const { return m_implementation->GetProjectHash(); }
Channels Project::GetChannelCount() const { return m_implementation->GetChannelCount(); }
DataType Project::GetDataType() const { return m_implementation->GetDataType(); }
boost::filesystem::path Project::GetPathToZvgFile() { return m_implementation->GetPathToZvgFile(); }
boost::filesystem::path Project::GetPathToZvkFile() const { return m_implementation->GetPathToZvkFile(); }
uint64_t Project::GetCacheSize() { return m_implementation->GetCacheSize(); }
void Project::SetMinCacheSize(uint64_t size) { m_implementation->SetMinCacheSize(size); }
void Project::SetMaxCacheSize(uint64_t size) { m_implementation->SetMaxCacheSize(size); }
uint64_t Project::GetMaxCacheSize() { return m_implementation->GetMaxCacheSize(); }
glm::mat4 Project::GetSWCTransform() { return m_implementation->GetSWCTransform(); }
glm::vec3 Project::GetVoxelSize() { return m_implementation->GetVoxelSize(); }

void Project::AddExperiment(const std::string& experiment) { m_implementation->AddExperiment(experiment); }
bool Project::DeleteExperiment(const std::string& experiment) { return m_implementation->DeleteExperiment(experiment); }
void Project::SetExperiment(const std::string& experiment) { m_implementation->SetExperiment(experiment); }
std::string Project::GetCurrentExperiment() { return m_implementation->GetCurrentExperiment(); }

bool Project::CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to)
{
    return m_implementation->CopyAnnotations(keyPrefix, from, to);
}

bool Project::CopyExperiment(const std::string& from, const std::string& to)
{
    return m_implementation->CopyExperiment(from, to);
}

void Project::SetCoordinateFrame(const CoordinateFrame& frame) { m_implementation->SetCoordinateFrame(frame); }
std::string Project::GetProjectName() { return m_implementation->GetProjectName(); }
std::string Project::GetBlockHash() { return m_implementation->GetBlockHash(); }
DBAccessor Project::GetDBAccessor() { return m_implementation->GetDBAccessor(); }

glm::vec3 Project::GetProjectDimensions()
{
    return m_implementation->GetProjectDimensions(m_implementation->GetVoxelSize());
}

glm::ivec3 Project::GetProjectDimensionsInUnitVoxels()
{
    return glm::ivec3(m_implementation->GetProjectDimensions(glm::vec3(1.0f)));
}

std::string Project::GetProjectCreationTime()
{
    DBAccessor db = GetDBAccessor();
    return db.IsOpen() ? db.ReadString(kCreationTimeKey, "") : std::string();
}

void Project::SetProjectCreationTime()
{
    GetDBAccessor().WriteString(kCreationTimeKey, UtcTimestamp());
}

std::string Project::GetVoxelUnit()
{
    const std::string unit = GetDBAccessor().ReadString(kVoxelUnitKey, "??");
    return unit == kLatin1Micrometre ? std::string(kUtf8Micrometre) : unit;
}

void Project::SetVoxelUnit(const std::string& unit)
{
    GetDBAccessor().WriteString(kVoxelUnitKey, unit);
}

std::vector<glm::dvec2> Project::GetSampleRanges()
{
    return ReadSampleRanges(GetDBAccessor());
}

void Project::SetVoxelSize(glm::vec3 voxelSize)
{
    GetDBAccessor().Write("voxelSize", voxelSize);
    m_implementation->FollowVoxelSize(voxelSize);
}

void Project::CopyShaderSettingsFromProject(Project& source)
{
    DBAccessor from = source.GetDBAccessor();
    DBAccessor to = GetDBAccessor();

    ShaderSettingKeys::WriteActiveRenderer(to, ShaderSettingKeys::ReadActiveRenderer(from));
    ShaderSettingKeys::WritePalette(to, ShaderSettingKeys::ReadPalette(from));
    to.CopyPrefixFrom(ShaderSettingKeys::kRenders, to.GetCurrentExperiment(), from);
}

Raster Project::WaitForRootBlock(std::chrono::milliseconds wait)
{
    if (GetBlockSize() == glm::ivec3(0))
        return Raster();
    Raster root = GetBlock(0, 0, true);
    // The read runs in the background; a project that cannot serve it is not waited on forever.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!root.Valid())
    {
        const ProjectStatus status = GetStatus();
        // A root whose record is damaged is known unreadable once its read ends.
        if ((status != PS_VALID && status != PS_CONVERTING) || !DoesBlockExist(0, 0) ||
            std::chrono::steady_clock::now() > deadline)
            return Raster();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        root = GetBlock(0, 0, false);
    }
    return root;
}

void Project::CreateBlockHash()
{
    if (GetBlockSize() == glm::ivec3(0))
        return;
    const Raster root = WaitForRootBlock(kRootBlockWait);
    if (!root.Valid())
    {
        LogMessage(LogError, "The root block could not be read; no block hash was stored.");
        ZVLOG_LOCATION();
        return;
    }
    m_implementation->SetBlockHash(sha256(root.GetData(), root.GetDataSize()));
}
} // namespace ProjectIO
