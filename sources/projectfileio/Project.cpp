#include "projectfileio/Project.h"

#include "misc/SHA256.h"
#include "projectfileio/SampleRangeKey.h"
#include "projectfileio/metadata/ShaderSettingKeys.h"
#include "projectfileio/metadata/UtcTimestamp.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"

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

ProjectImplInterface* Project::Open(const char* call) const
{
    ZVASSERT(m_implementation != nullptr, "Project::%s on a closed project", call);
    return m_implementation.get();
}

void Project::Close()
{
    if (m_implementation)
        m_implementation->Terminate();
    m_implementation.reset();
}

void Project::Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount, int pyramidHeight)
{
    if (ProjectImplInterface* open = Open("Init"))
        open->Init(dataType, channels, blockSize, frameCount, pyramidHeight);
}

void Project::Wait()
{
    if (ProjectImplInterface* open = Open("Wait"))
        open->Wait();
}

bool Project::AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache)
{
    ProjectImplInterface* open = Open("AddBlock");
    return open ? open->AddBlock(std::move(block), frame, path, std::move(reservation), cache) : false;
}

Raster Project::GetBlock(int frame, int path, bool request)
{
    ProjectImplInterface* open = Open("GetBlock");
    return open ? open->GetBlock(frame, path, request, [] { return true; }) : Raster();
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
    ProjectImplInterface* open = Open("GetBlock");
    return open ? open->GetBlock(frame, path, request, std::move(stillWanted)) : Raster();
}

Raster Project::GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                 std::function<bool()> stillWanted)
{
    ProjectImplInterface* open = Open("GetBlockWithMask");
    return open ? open->GetBlockWithMask(frame, path, maskReference, request, std::move(stillWanted)) : Raster();
}

Raster Project::GetMaskBlockRaster(int path)
{
    ProjectImplInterface* open = Open("GetMaskBlockRaster");
    return open ? open->GetMaskBlockRaster(path) : Raster();
}

void Project::DeleteAllMaskBlocks()
{
    if (ProjectImplInterface* open = Open("DeleteAllMaskBlocks"))
        open->DeleteAllMaskBlocks();
}

Raster Project::GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache)
{
    ProjectImplInterface* open = Open("GetBlockSynchronous");
    return open ? open->GetBlockSynchronous(frame, path, std::move(reservation), cache) : Raster();
}

bool Project::DoesBlockExist(int frame, int path)
{
    ProjectImplInterface* open = Open("DoesBlockExist");
    return open ? open->DoesBlockExist(frame, path) : false;
}

void Project::FinilizeConversion()
{
    if (ProjectImplInterface* open = Open("FinilizeConversion"))
        open->FinalizeConversion();
}

ProjectStatus Project::GetStatus() const
{
    ProjectImplInterface* open = Open("GetStatus");
    return open ? open->GetStatus() : PS_INVALID;
}

bool Project::RanOutOfSpace() const
{
    ProjectImplInterface* open = Open("RanOutOfSpace");
    return open ? open->RanOutOfSpace() : false;
}

MemoryReserver Project::GetReserver()
{
    ProjectImplInterface* open = Open("GetReserver");
    return open ? open->GetReserver() : MemoryReserver();
}

int Project::GetFrameCount() const
{
    ProjectImplInterface* open = Open("GetFrameCount");
    return open ? open->GetFrameCount() : 0;
}

int Project::GetPyramidHeight() const
{
    ProjectImplInterface* open = Open("GetPyramidHeight");
    return open ? open->GetPyramidHeight() : 0;
}

int Project::GetTreeK() const
{
    ProjectImplInterface* open = Open("GetTreeK");
    return open ? open->GetTreeK() : 0;
}

glm::ivec3 Project::GetBlockSize()
{
    ProjectImplInterface* open = Open("GetBlockSize");
    return open ? open->GetBlockSize() : glm::ivec3();
}

std::string Project::GetProjectHash() const
{
    ProjectImplInterface* open = Open("GetProjectHash");
    return open ? open->GetProjectHash() : std::string();
}

Channels Project::GetChannelCount() const
{
    ProjectImplInterface* open = Open("GetChannelCount");
    return open ? open->GetChannelCount() : Channels();
}

DataType Project::GetDataType() const
{
    ProjectImplInterface* open = Open("GetDataType");
    return open ? open->GetDataType() : DataType();
}

boost::filesystem::path Project::GetPathToZvgFile()
{
    ProjectImplInterface* open = Open("GetPathToZvgFile");
    return open ? open->GetPathToZvgFile() : boost::filesystem::path();
}

boost::filesystem::path Project::GetPathToZvkFile() const
{
    ProjectImplInterface* open = Open("GetPathToZvkFile");
    return open ? open->GetPathToZvkFile() : boost::filesystem::path();
}

uint64_t Project::GetCacheSize()
{
    ProjectImplInterface* open = Open("GetCacheSize");
    return open ? open->GetCacheSize() : 0;
}

void Project::SetMinCacheSize(uint64_t size)
{
    if (ProjectImplInterface* open = Open("SetMinCacheSize"))
        open->SetMinCacheSize(size);
}

void Project::SetMaxCacheSize(uint64_t size)
{
    if (ProjectImplInterface* open = Open("SetMaxCacheSize"))
        open->SetMaxCacheSize(size);
}

uint64_t Project::GetMaxCacheSize()
{
    ProjectImplInterface* open = Open("GetMaxCacheSize");
    return open ? open->GetMaxCacheSize() : 0;
}

glm::mat4 Project::GetSWCTransform()
{
    ProjectImplInterface* open = Open("GetSWCTransform");
    return open ? open->GetSWCTransform() : glm::mat4();
}

glm::vec3 Project::GetVoxelSize()
{
    ProjectImplInterface* open = Open("GetVoxelSize");
    return open ? open->GetVoxelSize() : glm::vec3();
}

void Project::AddExperiment(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("AddExperiment"))
        open->AddExperiment(experiment);
}

bool Project::DeleteExperiment(const std::string& experiment)
{
    ProjectImplInterface* open = Open("DeleteExperiment");
    return open ? open->DeleteExperiment(experiment) : false;
}

void Project::SetExperiment(const std::string& experiment)
{
    if (ProjectImplInterface* open = Open("SetExperiment"))
        open->SetExperiment(experiment);
}

std::string Project::GetCurrentExperiment()
{
    ProjectImplInterface* open = Open("GetCurrentExperiment");
    return open ? open->GetCurrentExperiment() : std::string();
}

bool Project::CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to)
{
    ProjectImplInterface* open = Open("CopyAnnotations");
    return open ? open->CopyAnnotations(keyPrefix, from, to) : false;
}

bool Project::CopyExperiment(const std::string& from, const std::string& to)
{
    ProjectImplInterface* open = Open("CopyExperiment");
    return open ? open->CopyExperiment(from, to) : false;
}

void Project::SetCoordinateFrame(const CoordinateFrame& frame)
{
    if (ProjectImplInterface* open = Open("SetCoordinateFrame"))
        open->SetCoordinateFrame(frame);
}

std::string Project::GetProjectName()
{
    ProjectImplInterface* open = Open("GetProjectName");
    return open ? open->GetProjectName() : std::string();
}

std::string Project::GetBlockHash()
{
    ProjectImplInterface* open = Open("GetBlockHash");
    return open ? open->GetBlockHash() : std::string();
}

DBAccessor Project::GetDBAccessor()
{
    ProjectImplInterface* open = Open("GetDBAccessor");
    return open ? open->GetDBAccessor() : DBAccessor();
}

glm::vec3 Project::GetProjectDimensions()
{
    ProjectImplInterface* open = Open("GetProjectDimensions");
    return open ? open->GetProjectDimensions(open->GetVoxelSize()) : glm::vec3();
}

glm::ivec3 Project::GetProjectDimensionsInUnitVoxels()
{
    ProjectImplInterface* open = Open("GetProjectDimensionsInUnitVoxels");
    return open ? glm::ivec3(open->GetProjectDimensions(glm::vec3(1.0f))) : glm::ivec3();
}

std::string Project::GetProjectCreationTime()
{
    ProjectImplInterface* open = Open("GetProjectCreationTime");
    DBAccessor db = open ? open->GetDBAccessor() : DBAccessor();
    return db.IsOpen() ? db.ReadString(kCreationTimeKey, "") : std::string();
}

void Project::SetProjectCreationTime()
{
    if (ProjectImplInterface* open = Open("SetProjectCreationTime"))
        open->GetDBAccessor().WriteString(kCreationTimeKey, UtcTimestamp());
}

std::string Project::GetVoxelUnit()
{
    ProjectImplInterface* open = Open("GetVoxelUnit");
    if (!open)
        return std::string();
    const std::string unit = open->GetDBAccessor().ReadString(kVoxelUnitKey, "??");
    return unit == kLatin1Micrometre ? std::string(kUtf8Micrometre) : unit;
}

void Project::SetVoxelUnit(const std::string& unit)
{
    if (ProjectImplInterface* open = Open("SetVoxelUnit"))
        open->GetDBAccessor().WriteString(kVoxelUnitKey, unit);
}

std::vector<glm::dvec2> Project::GetSampleRanges()
{
    ProjectImplInterface* open = Open("GetSampleRanges");
    return open ? ReadSampleRanges(open->GetDBAccessor()) : std::vector<glm::dvec2>();
}

void Project::SetVoxelSize(glm::vec3 voxelSize)
{
    ProjectImplInterface* open = Open("SetVoxelSize");
    if (!open)
        return;
    open->GetDBAccessor().Write("voxelSize", voxelSize);
    open->FollowVoxelSize(voxelSize);
}

void Project::CopyShaderSettingsFromProject(Project& source)
{
    ProjectImplInterface* open = Open("CopyShaderSettingsFromProject");
    ProjectImplInterface* other = source.Open("CopyShaderSettingsFromProject");
    if (!open || !other)
        return;
    DBAccessor from = other->GetDBAccessor();
    DBAccessor to = open->GetDBAccessor();

    ShaderSettingKeys::WriteActiveRenderer(to, ShaderSettingKeys::ReadActiveRenderer(from));
    ShaderSettingKeys::WritePalette(to, ShaderSettingKeys::ReadPalette(from));
    to.CopyPrefixFrom(ShaderSettingKeys::kRenders, to.GetCurrentExperiment(), from);
}

Raster Project::WaitForRootBlock(std::chrono::milliseconds wait)
{
    if (!Open("WaitForRootBlock") || GetBlockSize() == glm::ivec3(0))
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
    if (!Open("CreateBlockHash") || GetBlockSize() == glm::ivec3(0))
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
