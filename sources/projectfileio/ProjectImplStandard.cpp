#include "projectfileio/ProjectImplStandard.h"

#include "foundation/voxels/raster/RasterSampleRanges.h"
#include "misc/MemoryStatus.h"
#include "projectfileio/BlockRecordPayload.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/Record.h"
#include "projectfileio/SampleRangeKey.h"
#include "taskmanager/SerialTaskManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqfilesystem/WriteErrorText.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <lz4.h>

#include <glm/mat4x4.hpp>

#include <chrono>
#include <thread>

namespace ProjectIO
{
namespace
{
uint64_t Milliseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

ProjectImplStandard::ProjectImplStandard()
    : m_projectHash(BlockFileTrailers::kFullHashLength, '\0'), m_ioQueue(std::make_unique<SerialTaskManager>()),
      m_compressionPool(std::make_unique<TaskManager>()), m_freeStepTarget(std::make_shared<FreeStepTarget>())
{
    m_freeStepTarget->project = this;
    // The cache may grow to 80 % of the machine's memory.
    m_maxCacheSize = GetMemoryStatus().totalPhysical / 10 * 8;
}

void ProjectImplStandard::SetPaths(const boost::filesystem::path& folder, const std::string& name)
{
    m_projectFolder = TQ::FileSystem::GetAbsolutePath(folder, TQ::Location::WorkingDir);
    m_projectName = name;
    if (m_isMaskMode)
    {
        m_blockFilePath = m_projectFolder / name;
        return;
    }
    m_blockFilePath = m_projectFolder / (name + ".zvg");
    m_metadataArchivePath = m_projectFolder / (name + ".zvm");
    m_dbAccessor.SetPath(GetWorkingDatabaseFolder(m_projectFolder, name));
    m_maskFilePath = m_blockFilePath;
    m_maskFilePath.replace_extension(".zvk");
}

void ProjectImplStandard::InitMemoryReservation()
{
    // Rasters keep the reserver alive after the project is gone; the target is
    // cleared by the destructor once no job can wait for memory any more.
    std::shared_ptr<FreeStepTarget> target = m_freeStepTarget;
    m_reserver = MemoryReserver([] {},
                                [target]
                                {
                                    std::lock_guard<std::mutex> lock(target->mutex);
                                    if (target->project)
                                        target->project->FreeBlock();
                                });
    m_reserver.SetLimit(GetMemoryStatus().freePhysical / 2);
    Profiler::Instance().RegisterThreads("LZ4 Compression", m_compressionPool->GetWorkerThreadIds());
    Profiler::Instance().RegisterThreads("Project IO", m_ioQueue->GetWorkerThreadIds());
}

void ProjectImplStandard::Init(DataType dataType, Channels channels, glm::ivec3 blockSize, int frameCount,
                               int pyramidHeight)
{
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        m_firstHeader.magicInt = m_isMaskMode ? IO_MAGIC_INT_MASK : IO_MAGIC_INT;
        m_firstHeader.version = IO_VERSION;
        m_mainHeader.blockSize = blockSize;
        m_mainHeader.frameCount = frameCount;
        m_mainHeader.pyramidHeight = pyramidHeight;
        m_mainHeader.channels = channels;
        m_mainHeader.dataType = dataType;
        if (m_blockFile.Valid())
        {
            m_blockFile.Seek(0);
            m_firstHeader.Write(m_blockFile);
            m_mainHeader.Write(m_blockFile);
        }
    }
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_index.Reserve(GetTreeK(), frameCount, pyramidHeight);
        m_cache.Reset(BlockCache::Images, m_index.offsets.size());
    }
    m_status = PS_CONVERTING;
    m_compressionPool->SetThreadCount(TaskManager::HardwareThreadCount());
    InitMemoryReservation();
    if (m_blockFile.Valid())
        m_blockFile.Flush();

    std::lock_guard<std::mutex> logLock(m_logMutex);
    m_log.close();
    m_log.open((m_projectFolder / "log.txt").string(), std::ios::out | std::ios::trunc);
    m_log << "Starting log.\n" << Milliseconds() << "\n";
    m_log.flush();
}

void ProjectImplStandard::LogLine(const std::string& text)
{
    std::lock_guard<std::mutex> logLock(m_logMutex);
    if (!m_log.is_open())
        return;
    m_log << Milliseconds() << text;
    m_log.flush();
}

bool ProjectImplStandard::RefusesNewBlocks()
{
    // A sealed file is never converting: sealing needs a finished project.
    if (!m_scrambled || m_status == PS_CONVERTING)
        return false;
    if (!m_sealedRefusalLogged.exchange(true))
    {
        LogMessage(LogError, "Blocks cannot be added to the signed or encrypted project %s.",
                   m_blockFilePath.string().c_str());
        ZVLOG_LOCATION();
    }
    return true;
}

bool ProjectImplStandard::AddBlock(Raster block, int frame, int path, MemoryReservation reservation, bool cache)
{
    if (RefusesNewBlocks())
        return false;
    LogLine(" Added block. Free ram: " + std::to_string(GetMemoryStatus().freePhysical) + "\n");
    const glm::ivec3 blockSize = m_mainHeader.blockSize;
    ZVASSERT(block.Valid() || blockSize == glm::ivec3(), "Got invalid raster block");

    if (m_status != PS_CONVERTING && frame >= m_mainHeader.frameCount)
    {
        // A new time point of a live acquisition needs room in the index.
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        ReserveTimepoints(frame + 1, m_mainHeader.pyramidHeight);
    }
    if (cache)
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_cache.Store(m_index.Position(frame, path), block);
    }

    const glm::ivec3 rasterSize = block.GetSize();
    ZVASSERT(rasterSize.x == blockSize.x, "Block size is wrong");
    ZVASSERT(rasterSize.y == blockSize.y, "Block size is wrong");
    ZVASSERT(rasterSize.z == blockSize.z, "Block size is wrong");
    const Raster::DataType dt = DataTypeAndChannelToRasterType(GetDataType(), GetChannelCount());
    ZVASSERT(dt == block.GetDataType(), "Raster has wrong data type.");
    ZVASSERT(block.Valid() || blockSize == glm::ivec3(), "Added block is invalid.");
    // Inner nodes are means of the leaves, so they widen nothing; leaves carry the
    // finest voxels' values, which a 32-bit project is drawn on.
    if (m_status == PS_CONVERTING && !m_isMaskMode && (GetDataType() == UINT32 || GetDataType() == FLOAT))
    {
        const std::vector<glm::dvec2> ranges = ChannelSampleRanges(block);
        std::lock_guard<std::mutex> rangeLock(m_sampleRangeMutex);
        WidenSampleRanges(m_sampleRanges, ranges);
    }

    // Jobs use the raw pointer: the destructor stops and joins both queues before
    // any member goes, and no job ever holds the last reference.
    m_compressionPool->PushBack(new Task([this, block, frame, path, reservation](Task::OnComplete&)
                                         { CompressBlock(block, frame, path, reservation); }));
    return true;
}

void ProjectImplStandard::CompressBlock(Raster block, int frame, int path, MemoryReservation reservation)
{
    const uint64_t n = block.GetDataSize();
    auto record = std::make_shared<Record>();
    record->timepoint = frame;
    record->pyramidPath = path;
    bool encoded = false;
    if (m_isMaskMode)
    {
        // Mask files hold the labels as they are.
        MemoryReservation payloadReservation = reservation.SplitOff(n);
        if (n >= 1 && n <= static_cast<uint64_t>(Record::kMaxDataSize))
        {
            record->data.reset(new char[n]);
            std::copy(block.GetData(), block.GetData() + n, reinterpret_cast<uint8_t*>(record->data.get()));
            record->dataSize = static_cast<int32_t>(n);
            record->payloadKind = IO_PAYLOAD_MASK;
            encoded = true;
        }
        reservation = payloadReservation;
    }
    else
    {
        ZVASSERT((n < LZ4_MAX_INPUT_SIZE), "Size of raster is too large to be compressed with LZ4");
        const uint64_t bound = n < LZ4_MAX_INPUT_SIZE ? LZ4_compressBound(static_cast<int>(n)) : n;
        MemoryReservation payloadReservation = reservation.SplitOff(bound + BlockPayload::kPrefixLength);
        encoded = block.Valid() && BlockPayload::EncodeShared(block.GetSharedData(), n, *record);
        reservation = payloadReservation;
    }
    if (!encoded)
    {
        // Nothing can be written for this block: the conversion cannot complete.
        LogMessage(LogError, "Block %d of time point %d could not be encoded.", path, frame);
        ZVLOG_LOCATION();
        m_writeFailed = true;
        return;
    }
    block = Raster();

    m_ioQueue->Push(new MainThreadJob([this, record, reservation] { WriteBlock(record, reservation); }));
}

void ProjectImplStandard::WriteBlock(const std::shared_ptr<Record>& record, MemoryReservation)
{
    const int frame = record->timepoint;
    const int path = record->pyramidPath;
    uint64_t offset = 0;
    bool wroteBlockToFile = false;
    // AddBlock refuses these already; no record may ever reach a sealed file's index.
    if (RefusesNewBlocks())
        return;
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        // Records always go to the end; readers only borrow the position.
        m_blockFile.Seek(m_blockFile.GetSize());
        // The stored index stays where it is, behind the appended records, until the
        // close writes a new one: a process stopped in between leaves the file with the
        // table that opening rebuilds the index from.
        if (m_index.indexOffset != 0)
            m_indexOverwritten = true;
        offset = m_blockFile.Tell();
        wroteBlockToFile = m_blockFile.Valid() && record->Write(m_blockFile);
        if (wroteBlockToFile && path == 0)
            m_completeEnd = m_blockFile.Tell();
    }
    if (!wroteBlockToFile)
    {
        const int writeError = m_blockFile.WriteError();
        if (!m_writeFailed.exchange(true))
        {
            LogMessage(LogError, "Block %d of time point %d could not be written to %s: %s", path, frame,
                       m_blockFilePath.string().c_str(), TQ::WriteErrorText(writeError).c_str());
            ZVLOG_LOCATION();
        }
        // A full disk is said by the line above, and by the conversion's end; anything
        // else is a fault worth the question.
        if (TQ::IsNoSpaceError(writeError))
        {
            m_outOfSpace = true;
            return;
        }
        ZVASSERT(wroteBlockToFile,
                 "Failed to write image data to the file. Please ensure sufficient disk space is available.\n\n"
                 "If the problem persists, please contact Zovista support.");
        return;
    }

    if (m_status != PS_CONVERTING && frame >= m_mainHeader.frameCount && path == 0)
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        m_mainHeader.frameCount = frame + 1;
        const size_t position = m_blockFile.Tell();
        m_blockFile.Seek(FirstHeader::kEncodedLength);
        m_mainHeader.Write(m_blockFile);
        m_blockFile.Flush();
        m_blockFile.Seek(position);
    }

    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_index.SetOffset(frame, path, offset);
}

void ProjectImplStandard::FinalizeConversion()
{
    const ProjectStatus status = m_status;
    ZVASSERT(status == PS_CONVERTING, "Project is not in conversion state, but 'FinalizeConversion' was called.");
    if (status != PS_CONVERTING || !m_blockFile.Valid())
        return;
    Wait();

    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    m_cache.ClearImages();
    if (m_writeFailed)
    {
        // Blocks are missing: the file keeps no index, so it reopens as interrupted
        // instead of as a finished project with holes.
        if (!m_outOfSpace)
        {
            LogMessage(LogError, "Conversion of %s failed: some blocks were not written.",
                       m_blockFilePath.string().c_str());
            ZVLOG_LOCATION();
        }
        m_status = PS_CONVERSION_WAS_INTERRUPTED;
        return;
    }
    m_blockFile.Seek(m_blockFile.GetSize());
    m_index.indexOffset = m_blockFile.Tell();
    m_index.Write(m_blockFile);
    m_blockFile.Flush();
    m_status = PS_CONVERSION_DONE;
    std::lock_guard<std::mutex> rangeLock(m_sampleRangeMutex);
    if (!m_sampleRanges.empty() && m_dbAccessor.IsOpen() && !WriteSampleRanges(m_dbAccessor, m_sampleRanges))
        LogMessage(LogWarning, "The sample ranges of %s were not recorded; it is drawn on its coarsest level's.",
                   m_blockFilePath.string().c_str());
}

void ProjectImplStandard::Wait()
{
    m_compressionPool->WaitUntilIdle();
    m_ioQueue->WaitUntilIdle();
}

void ProjectImplStandard::Terminate()
{
    m_compressionPool->StopWorkers();
    m_ioQueue->Stop();
}

MemoryReserver ProjectImplStandard::GetReserver()
{
    return m_reserver;
}

int ProjectImplStandard::GetFrameCount() const
{
    return m_mainHeader.frameCount;
}

int ProjectImplStandard::GetPyramidHeight() const
{
    return m_mainHeader.pyramidHeight;
}

glm::ivec3 ProjectImplStandard::GetBlockSize()
{
    return m_mainHeader.blockSize;
}

Channels ProjectImplStandard::GetChannelCount() const
{
    return static_cast<Channels>(m_mainHeader.channels);
}

DataType ProjectImplStandard::GetDataType() const
{
    return static_cast<DataType>(m_mainHeader.dataType);
}

uint64_t ProjectImplStandard::GetCacheSize()
{
    return m_reserver ? m_reserver.GetLimit() : 0;
}

void ProjectImplStandard::UpdateCacheSize()
{
    if (m_reserver)
        m_reserver.SetLimit(GetCacheSize());
}

glm::mat4 ProjectImplStandard::GetSWCTransform()
{
    return glm::mat4(1.0f);
}

glm::vec3 ProjectImplStandard::GetVoxelSize()
{
    if (!m_dbAccessor.IsOpen())
        return glm::vec3(1.0f);
    return m_dbAccessor.Read("voxelSize", glm::vec3(1.0f));
}
} // namespace ProjectIO
