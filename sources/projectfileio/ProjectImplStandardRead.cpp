#include "projectfileio/ProjectImplStandard.h"

#include "misc/MemoryStatus.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/Record.h"
#include "projectfileio/metadata/BlockPayload.h"
#include "taskmanager/SerialTaskManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

namespace ProjectIO
{
struct ProjectImplStandard::ReadRequest
{
    int frame = 0;
    int path = 0;
    uint64_t offset = 0;
    std::function<bool()> stillWanted;
    bool withMask = false;
    uint64_t maskReference = 0;
};

namespace
{
std::shared_ptr<uint8_t> AllocateBytes(uint64_t size)
{
    return std::shared_ptr<uint8_t>(new uint8_t[size], std::default_delete<uint8_t[]>());
}
} // namespace

bool ProjectImplStandard::IsReadable() const
{
    const ProjectStatus status = m_status;
    ZVASSERT(status == PS_VALID || status == PS_CONVERTING, "Project is not in correct state for getting block");
    return status == PS_VALID || status == PS_CONVERTING;
}

uint64_t ProjectImplStandard::GetBlockByteSize() const
{
    const Raster::DataType type = DataTypeAndChannelToRasterType(static_cast<DataType>(m_mainHeader.dataType),
                                                                 static_cast<Channels>(m_mainHeader.channels));
    return Raster::StandardByteSize(type, m_mainHeader.blockSize);
}

glm::ivec3 ProjectImplStandard::GetMaskBlockSize() const
{
    const glm::ivec3 size = m_mainHeader.blockSize;
    return (size + 3) / 4 * 4;
}

bool ProjectImplStandard::ReadRecordHeader(const TQ::FileHandle& file, uint64_t offset, Record& record)
{
    if (!file.Valid() || offset == 0)
        return false;
    const size_t position = file.Tell();
    file.Seek(offset);
    bool status = record.ReadHeader(file);
    file.Seek(position);
    if (!status)
        return false;
    // A payload larger than any encoding of one block is refused before anything
    // is reserved for it.
    const uint64_t blockBytes = GetBlockByteSize();
    const uint64_t largest =
        record.payloadKind == IO_PAYLOAD_MASK
            ? std::max<uint64_t>(blockBytes, Raster::StandardByteSize(Raster::R16, GetMaskBlockSize()))
            : BlockPayload::kPrefixLength +
                  (blockBytes < LZ4_MAX_INPUT_SIZE ? LZ4_compressBound(static_cast<int>(blockBytes)) : blockBytes);
    status = static_cast<uint64_t>(record.dataSize) <= largest;
    if (!status)
    {
        LogMessage(LogError, "Record at %llu announces %d bytes, more than a block can take.",
                   static_cast<unsigned long long>(offset), record.dataSize);
        ZVLOG_LOCATION();
    }
    return status;
}

bool ProjectImplStandard::ReadRecordPayload(const TQ::FileHandle& file, uint64_t offset, Record& record,
                                            bool unscramble)
{
    const size_t position = file.Tell();
    file.Seek(offset + Record::kHeaderLength);
    const bool status = record.ReadData(file);
    file.Seek(position);
    if (status && unscramble && m_scrambled)
        BlockScrambler::Scramble(record.data.get(), static_cast<size_t>(record.dataSize), m_fileKey, record.pyramidPath);
    return status;
}

Raster ProjectImplStandard::DecodeBlock(const Record& record, MemoryReservation& reservation)
{
    const glm::ivec3 blockSize = m_mainHeader.blockSize;
    const Raster::DataType type = DataTypeAndChannelToRasterType(GetDataType(), GetChannelCount());
    const uint64_t n = GetBlockByteSize();
    const size_t payloadSize = static_cast<size_t>(record.dataSize);
    std::shared_ptr<uint8_t> bytes;
    if (record.payloadKind == IO_PAYLOAD_MASK)
    {
        bool uncompressedSize = payloadSize == n;
        ZVASSERT(uncompressedSize, "Error while decompressing");
        if (!uncompressedSize)
            return Raster();
        MemoryReservation share = reservation.SplitOff(n);
        bytes = AllocateBytes(n);
        std::memcpy(bytes.get(), record.data.get(), n);
        Raster raster = Raster::ConstructFromData(type, blockSize, bytes);
        raster.AssignMemoryReservation(share);
        return raster;
    }
    // The announced length must be exactly one block before anything is allocated.
    const int64_t uncompressedSize = BlockPayload::GetUncompressedSize(record.data.get(), payloadSize);
    if (uncompressedSize != static_cast<int64_t>(n) || n == 0)
    {
        ZVASSERT(uncompressedSize == static_cast<int64_t>(n) && n != 0, "Error while decompressing");
        return Raster();
    }
    MemoryReservation share = reservation.SplitOff(n);
    bytes = AllocateBytes(n);
    const bool decoded = BlockPayload::Decode(record.data.get(), payloadSize, reinterpret_cast<char*>(bytes.get()), n);
    ZVASSERT(decoded, "Error while decompressing");
    if (!decoded)
        return Raster();
    Raster raster = Raster::ConstructFromData(type, blockSize, bytes);
    ZVASSERT(raster.Valid() || blockSize == glm::ivec3(), "Got invalid raster block");
    raster.AssignMemoryReservation(share);
    return raster;
}

Raster ProjectImplStandard::DecodeMask(const Record& record, MemoryReservation& reservation)
{
    const glm::ivec3 maskBlockSize = GetMaskBlockSize();
    const uint64_t n = Raster::StandardByteSize(Raster::R16, maskBlockSize);
    if (static_cast<uint64_t>(record.dataSize) != n || n == 0)
    {
        ZVASSERT(false, "Got invalid mask raster block");
        return Raster();
    }
    MemoryReservation share = reservation.SplitOff(n);
    std::shared_ptr<uint8_t> bytes = AllocateBytes(n);
    std::memcpy(bytes.get(), record.data.get(), n);
    Raster maskRaster = Raster::ConstructFromData(Raster::R16, maskBlockSize, bytes);
    ZVASSERT(maskRaster.Valid() || maskBlockSize == glm::ivec3(), "Got invalid mask raster block");
    maskRaster.AssignMemoryReservation(share);
    return maskRaster;
}

Raster ProjectImplStandard::GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted)
{
    ReadRequest job;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!IsReadable())
            return Raster();
        const uint64_t id = m_index.Position(frame, path);
        if (id >= m_cache.Size(BlockCache::Images))
        {
            ZVASSERT(id < m_cache.Size(BlockCache::Images), "Out of index.");
            return Raster();
        }
        if (m_cache.GetState(BlockCache::Images, id) == BlockCache::Loaded)
            return m_cache.GetRaster(BlockCache::Images, id);
        // Marked before the job is queued, so a second request does not queue it again.
        if (!request || !m_cache.Request(BlockCache::Images, id))
            return Raster();
        job.offset = m_index.GetOffset(frame, path);
    }
    job.frame = frame;
    job.path = path;
    job.stillWanted = std::move(stillWanted);
    m_ioQueue->Push(new MainThreadJob([this, job] { ReadBlockJob(job); }));
    return Raster();
}

Raster ProjectImplStandard::GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                             std::function<bool()> stillWanted)
{
    bool blockPresent = false, maskPresent = false;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        const uint64_t id = m_index.Position(frame, path);
        blockPresent = m_cache.GetState(BlockCache::Images, id) == BlockCache::Loaded;
        maskPresent = m_cache.GetState(BlockCache::Masks, m_index.Position(0, path)) == BlockCache::Loaded;
        if (blockPresent && maskPresent)
            return m_cache.GetRaster(BlockCache::Images, id);
    }
    if (maskPresent)
        return GetBlock(frame, path, request, std::move(stillWanted));
    maskReference &= ~uint64_t{1};
    if (blockPresent)
    {
        GetMaskBlock(path, maskReference, request, std::move(stillWanted));
        return Raster();
    }
    if (maskReference == 0)
        return GetBlock(frame, path, request, std::move(stillWanted));

    ReadRequest job;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!IsReadable())
            return Raster();
        const uint64_t id = m_index.Position(frame, path);
        const uint64_t maskId = m_index.Position(0, path);
        if (!request || maskId >= m_cache.Size(BlockCache::Masks) || !m_cache.Request(BlockCache::Images, id))
            return Raster();
        m_cache.Request(BlockCache::Masks, maskId);
        job.offset = m_index.GetOffset(frame, path);
    }
    job.frame = frame;
    job.path = path;
    job.stillWanted = std::move(stillWanted);
    job.withMask = true;
    job.maskReference = maskReference;
    m_ioQueue->Push(new MainThreadJob([this, job] { ReadBlockJob(job); }));
    return Raster();
}

void ProjectImplStandard::OpenMaskFileIfNeeded()
{
    // Under the file mutex.
    if (!m_maskFile.Valid() && !m_maskFilePath.empty())
        m_maskFile = TQ::FileSystem::OpenFile(m_maskFilePath, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
}

void ProjectImplStandard::ReadBlockJob(const ReadRequest& request)
{
    const int t = request.frame;
    const int p = request.path;
    const auto forget = [&]
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_cache.Forget(BlockCache::Images, m_index.Position(t, p));
        if (request.withMask)
            m_cache.Forget(BlockCache::Masks, m_index.Position(0, p));
    };
    if (request.stillWanted && !request.stillWanted())
    {
        forget();
        return;
    }

    auto record = std::make_shared<Record>();
    auto maskRecord = request.withMask ? std::make_shared<Record>() : nullptr;
    bool status = false, maskstatus = true;
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        status = ReadRecordHeader(m_blockFile, request.offset, *record);
        if (status && maskRecord)
        {
            OpenMaskFileIfNeeded();
            maskstatus = ReadRecordHeader(m_maskFile, request.maskReference, *maskRecord);
        }
    }
    const unsigned long long offset = request.offset;
    ZVASSERT(status, "Failed to read block %lld", offset);
    if (status)
        ZVASSERT(record->pyramidPath == p, "Block path %d is not valid", p);
    if (!maskstatus)
        ZVASSERT(false, "Failed to read mask block %d at %lld", p, static_cast<unsigned long long>(request.maskReference));
    if (!status || record->pyramidPath != p || !maskstatus)
        return;

    // No mutex is held while waiting for memory: the free step takes the cache mutex.
    const uint64_t blockBytes = GetBlockByteSize();
    uint64_t bytes = blockBytes + 2 * static_cast<uint64_t>(record->dataSize);
    if (maskRecord)
        bytes += 2 * static_cast<uint64_t>(maskRecord->dataSize);
    MemoryReservation reservation = m_reserver.Reserve(bytes);
    MemoryReservation payloadReservation = reservation.SplitOff(static_cast<uint64_t>(record->dataSize));
    MemoryReservation maskReservation;
    if (maskRecord)
        maskReservation = reservation.SplitOff(2 * static_cast<uint64_t>(maskRecord->dataSize));
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        status = ReadRecordPayload(m_blockFile, request.offset, *record, true);
        if (status && maskRecord)
            maskstatus = ReadRecordPayload(m_maskFile, request.maskReference, *maskRecord, false);
    }
    ZVASSERT(status, "Failed to read block %lld", offset);
    ZVASSERT(maskstatus, "Failed to read mask block %d at %lld", p, static_cast<unsigned long long>(request.maskReference));
    if (!status || !maskstatus)
        return;

    m_compressionPool->PushBack(new Task(
        [this, t, p, record, maskRecord, reservation, payloadReservation, maskReservation](Task::OnComplete&) mutable
        {
            MemoryReservation rest = reservation;
            Raster block = DecodeBlock(*record, rest);
            payloadReservation = MemoryReservation();
            if (!block.Valid())
                return;
            Raster mask;
            if (maskRecord)
            {
                mask = DecodeMask(*maskRecord, maskReservation);
                if (!mask.Valid())
                    return;
            }
            std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
            const uint64_t stamp = m_cache.Store(m_index.Position(t, p), std::move(block));
            if (maskRecord)
                m_cache.StoreMask(m_index.Position(0, p), std::move(mask), stamp);
        }));
}

void ProjectImplStandard::GetMaskBlock(int path, uint64_t maskReference, bool request,
                                       std::function<bool()> stillWanted)
{
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!request || !m_cache.Request(BlockCache::Masks, m_index.Position(0, path)))
            return;
    }
    maskReference &= ~uint64_t{1};
    m_ioQueue->Push(new MainThreadJob([this, path, maskReference, stillWanted]
                                      { ReadMaskBlockJob(path, maskReference, stillWanted); }));
}

void ProjectImplStandard::ReadMaskBlockJob(int path, uint64_t reference, const std::function<bool()>& stillWanted)
{
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_cache.Forget(BlockCache::Masks, m_index.Position(0, path));
        return;
    }
    const glm::ivec3 maskBlockSize = GetMaskBlockSize();
    Raster maskRaster;
    if (reference != 0)
    {
        Record record;
        bool maskstatus = false;
        {
            std::lock_guard<std::mutex> fileLock(m_fileMutex);
            OpenMaskFileIfNeeded();
            maskstatus = ReadRecordHeader(m_maskFile, reference, record);
        }
        ZVASSERT(maskstatus, "Failed to read mask block %d at %lld", path, static_cast<unsigned long long>(reference));
        if (!maskstatus)
            return;
        MemoryReservation reservation = m_reserver.Reserve(2 * static_cast<uint64_t>(record.dataSize));
        {
            std::lock_guard<std::mutex> fileLock(m_fileMutex);
            maskstatus = ReadRecordPayload(m_maskFile, reference, record, false);
        }
        ZVASSERT(maskstatus, "Failed to read mask block %d at %lld", path, static_cast<unsigned long long>(reference));
        if (!maskstatus)
            return;
        maskRaster = DecodeMask(record, reservation);
    }
    else
    {
        MemoryReservation reservation = m_reserver.Reserve(Raster::StandardByteSize(Raster::R16, maskBlockSize));
        maskRaster = Raster::ConstructEmpty(Raster::R16, maskBlockSize);
        maskRaster.AssignMemoryReservation(reservation);
    }
    ZVASSERT(maskRaster.Valid() || maskBlockSize == glm::ivec3(), "Got invalid mask raster block");
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_cache.StoreMask(m_index.Position(0, path), maskRaster, m_cache.GetUseClock());
}

Raster ProjectImplStandard::GetMaskBlockRaster(int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    return m_cache.GetRaster(BlockCache::Masks, m_index.Position(0, path));
}

void ProjectImplStandard::DeleteAllMaskBlocks()
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_cache.Reset(BlockCache::Masks, m_index.offsets.size());
}

Raster ProjectImplStandard::GetBlockSynchronous(int frame, int path, MemoryReservation reservation, bool cache)
{
    LogLine(" GetBlockSynchronous.\n Cache size: " + std::to_string(GetCacheSize()) +
            "Free ram: " + std::to_string(GetMemoryStatus().freePhysical) + "\n");
    uint64_t id = 0;
    bool pending = false;
    uint64_t offset = 0;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!IsReadable())
            return Raster();
        id = m_index.Position(frame, path);
        if (id >= m_cache.Size(BlockCache::Images))
        {
            ZVASSERT(id < m_cache.Size(BlockCache::Images), "Out of index.");
            return Raster();
        }
        const BlockCache::State state = m_cache.GetState(BlockCache::Images, id);
        if (state == BlockCache::Loaded)
        {
            m_cache.Touch(id);
            return m_cache.GetRaster(BlockCache::Images, id);
        }
        // A pending asynchronous read keeps its mark; this read does not wait for it.
        pending = state == BlockCache::Requested;
        m_cache.Request(BlockCache::Images, id);
        offset = m_index.GetOffset(frame, path);
    }
    // Reading and decoding run without the cache lock, so several blocks decode at once.
    Record record;
    bool status = false;
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        status = ReadRecordHeader(m_blockFile, offset, record);
        // A time point skipped during a live acquisition shares the records of the
        // one before it, so a record may come from an earlier time point.
        if (status && record.pyramidPath == path && record.timepoint <= frame)
            status = ReadRecordPayload(m_blockFile, offset, record, true);
    }
    ZVASSERT(status, "Failed to read block %lld", static_cast<unsigned long long>(offset));
    if (status)
    {
        ZVASSERT(record.pyramidPath == path, "Block path %d is not valid", path);
        ZVASSERT(record.timepoint <= frame, "Time point %d is not valid", frame);
    }
    Raster raster;
    if (status && record.pyramidPath == path && record.timepoint <= frame)
    {
        MemoryReservation payloadReservation = reservation.SplitOff(static_cast<uint64_t>(record.dataSize));
        raster = m_isMaskMode ? [&]
        {
            Record copy = record;
            copy.payloadKind = IO_PAYLOAD_MASK;
            return DecodeBlock(copy, reservation);
        }()
                              : DecodeBlock(record, reservation);
    }
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (raster.Valid() && cache)
        m_cache.Store(id, raster);
    else if (!pending)
        // Only the mark this read set is undone: a block that an asynchronous read
        // stored meanwhile stays loaded.
        m_cache.Forget(BlockCache::Images, id);
    return raster;
}

bool ProjectImplStandard::FreeBlock()
{
    bool evicted = false;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        evicted = m_cache.EvictLeastRecentlyUsed();
    }
    if (evicted)
        LogLine(" A block was deleted. MemoryInUse: " + std::to_string(m_reserver ? m_reserver.GetUsed() : 0) + "\n");
    return evicted;
}
} // namespace ProjectIO
