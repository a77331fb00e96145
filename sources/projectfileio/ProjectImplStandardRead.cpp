#include "projectfileio/ProjectImplStandard.h"

#include "misc/MemoryStatus.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/Record.h"
#include "projectfileio/metadata/BlockPayload.h"
#include "taskmanager/SerialTaskManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/ByteReader.h"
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
        if (payloadSize != n || n == 0)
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
        return Raster();
    MemoryReservation share = reservation.SplitOff(n);
    // A block stored raw keeps the bytes read from the file: a second copy of a brick
    // would double what a read holds at once.
    if (const char* raw = BlockPayload::StoredRaw(record.data.get(), payloadSize, n))
    {
        Raster raster = Raster::ConstructFromData(
            type, blockSize,
            std::shared_ptr<uint8_t>(record.data, reinterpret_cast<uint8_t*>(const_cast<char*>(raw))));
        raster.AssignMemoryReservation(share);
        return raster;
    }
    bytes = AllocateBytes(n);
    if (!BlockPayload::Decode(record.data.get(), payloadSize, reinterpret_cast<char*>(bytes.get()), n))
        return Raster();
    Raster raster = Raster::ConstructFromData(type, blockSize, bytes);
    raster.AssignMemoryReservation(share);
    return raster;
}

Raster ProjectImplStandard::DecodeMask(const Record& record, MemoryReservation& reservation)
{
    const glm::ivec3 maskBlockSize = GetMaskBlockSize();
    const uint64_t n = Raster::StandardByteSize(Raster::R16, maskBlockSize);
    if (static_cast<uint64_t>(record.dataSize) != n || n == 0)
        return Raster();
    MemoryReservation share = reservation.SplitOff(n);
    std::shared_ptr<uint8_t> bytes = AllocateBytes(n);
    std::memcpy(bytes.get(), record.data.get(), n);
    Raster maskRaster = Raster::ConstructFromData(Raster::R16, maskBlockSize, bytes);
    maskRaster.AssignMemoryReservation(share);
    return maskRaster;
}

void ProjectImplStandard::ReportUnreadable(int frame, int path, uint64_t offset, const char* problem, bool mask)
{
    LogMessage(LogError, "The %s of node %d, time point %d (record at %llu) cannot be read: %s.",
               mask ? "mask" : "block", path, frame, static_cast<unsigned long long>(offset), problem);
    ZVLOG_LOCATION();
}

bool ProjectImplStandard::DoesBlockExist(int frame, int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    // A negative time point or a node outside the tree names no block: waiting for it
    // would never end.
    const uint64_t id = m_index.Position(frame, path);
    if (frame < 0 || path < 0 || path >= m_index.blocksPerFrame || id >= m_cache.Size(BlockCache::Images))
        return false;
    return m_cache.GetState(BlockCache::Images, id) != BlockCache::Unreadable;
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
        // A mask that cannot be read is not waited for: the block comes without it.
        const BlockCache::State maskState = m_cache.GetState(BlockCache::Masks, m_index.Position(0, path));
        maskPresent = maskState == BlockCache::Loaded || maskState == BlockCache::Unreadable;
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

void ProjectImplStandard::SetMaskFile(const TQ::FileHandle& file)
{
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    m_maskFile = file;
}

void ProjectImplStandard::OpenMaskFileIfNeeded()
{
    // Under the file mutex.
    if (!m_maskFile.Valid() && !m_maskFilePath.empty())
    {
        // Never through a link someone placed at the mask file's name.
        std::string why;
        m_maskFile = TQ::FileSystem::OpenOwnFile(m_maskFilePath, TQ::IFile::FILE_READ_UPDATE, why);
    }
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
    // A damaged record is reported once and never read again; the other half of a
    // read with its mask may be asked for anew.
    const auto fail = [&](const char* problem, bool mask)
    {
        ReportUnreadable(t, p, mask ? request.maskReference : request.offset, problem, mask);
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        const uint64_t id = m_index.Position(t, p);
        const uint64_t maskId = m_index.Position(0, p);
        if (mask)
        {
            m_cache.MarkUnreadable(BlockCache::Masks, maskId);
            m_cache.Forget(BlockCache::Images, id);
            return;
        }
        m_cache.MarkUnreadable(BlockCache::Images, id);
        if (request.withMask)
            m_cache.Forget(BlockCache::Masks, maskId);
    };
    // A block of a project still being converted may not be written yet: it is
    // asked for again later rather than taken for damaged.
    if ((request.stillWanted && !request.stillWanted()) || (request.offset == 0 && m_status == PS_CONVERTING))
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
    if (!status)
        return fail(request.offset == 0 ? "the index holds no record for it" : "its header is damaged", false);
    if (record->pyramidPath != p)
        return fail("it holds another node", false);
    if (!maskstatus)
        return fail("its header is damaged", true);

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
    if (!status)
        return fail("its payload is cut short or damaged", false);
    if (!maskstatus)
        return fail("its payload is cut short or damaged", true);

    const uint64_t offset = request.offset;
    const uint64_t maskReference = request.maskReference;
    m_compressionPool->PushBack(new Task(
        [this, t, p, offset, maskReference, record, maskRecord, reservation, payloadReservation,
         maskReservation](Task::OnComplete&) mutable
        {
            MemoryReservation rest = reservation;
            Raster block = DecodeBlock(*record, rest);
            payloadReservation = MemoryReservation();
            Raster mask;
            if (block.Valid() && maskRecord)
                mask = DecodeMask(*maskRecord, maskReservation);
            if (!block.Valid())
                ReportUnreadable(t, p, offset, "its payload does not decode to one block", false);
            else if (maskRecord && !mask.Valid())
                ReportUnreadable(t, p, maskReference, "its payload is not one mask", true);
            std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
            const uint64_t id = m_index.Position(t, p);
            const uint64_t maskId = m_index.Position(0, p);
            if (!block.Valid())
            {
                m_cache.MarkUnreadable(BlockCache::Images, id);
                if (maskRecord)
                    m_cache.Forget(BlockCache::Masks, maskId);
                return;
            }
            const uint64_t stamp = m_cache.Store(id, std::move(block));
            if (!maskRecord)
                return;
            if (mask.Valid())
                m_cache.StoreMask(maskId, std::move(mask), stamp);
            else
                m_cache.MarkUnreadable(BlockCache::Masks, maskId);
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
    const auto fail = [&](const char* problem)
    {
        ReportUnreadable(0, path, reference, problem, true);
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        m_cache.MarkUnreadable(BlockCache::Masks, m_index.Position(0, path));
    };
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
        if (!maskstatus)
            return fail("its header is damaged");
        MemoryReservation reservation = m_reserver.Reserve(2 * static_cast<uint64_t>(record.dataSize));
        {
            std::lock_guard<std::mutex> fileLock(m_fileMutex);
            maskstatus = ReadRecordPayload(m_maskFile, reference, record, false);
        }
        if (!maskstatus)
            return fail("its payload is cut short or damaged");
        maskRaster = DecodeMask(record, reservation);
        if (!maskRaster.Valid())
            return fail("its payload is not one mask");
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
        // Already reported: reading it again would only fail again.
        if (state == BlockCache::Unreadable)
            return Raster();
        // A pending asynchronous read keeps its mark; this read does not wait for it.
        pending = state == BlockCache::Requested;
        m_cache.Request(BlockCache::Images, id);
        offset = m_index.GetOffset(frame, path);
    }
    // Reading and decoding run without the cache lock, so several blocks decode at once.
    Record record;
    const char* problem = nullptr;
    // A block of a project still being converted may not be written yet.
    const bool unwritten = offset == 0 && m_status == PS_CONVERTING;
    if (!unwritten)
    {
        std::lock_guard<std::mutex> fileLock(m_fileMutex);
        // A time point skipped during a live acquisition shares the records of the
        // one before it, so a record may come from an earlier time point.
        if (offset == 0)
            problem = "the index holds no record for it";
        else if (!ReadRecordHeader(m_blockFile, offset, record))
            problem = "its header is damaged";
        else if (record.pyramidPath != path)
            problem = "it holds another node";
        else if (record.timepoint > frame)
            problem = "it holds a later time point";
        else if (!ReadRecordPayload(m_blockFile, offset, record, true))
            problem = "its payload is cut short or damaged";
    }
    Raster raster;
    if (!unwritten && !problem)
    {
        MemoryReservation payloadReservation = reservation.SplitOff(static_cast<uint64_t>(record.dataSize));
        raster = m_isMaskMode ? [&]
        {
            Record copy = record;
            copy.payloadKind = IO_PAYLOAD_MASK;
            return DecodeBlock(copy, reservation);
        }()
                              : DecodeBlock(record, reservation);
        if (!raster.Valid())
            problem = "its payload does not decode to one block";
    }
    if (problem)
        ReportUnreadable(frame, path, offset, problem, false);
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (problem)
        m_cache.MarkUnreadable(BlockCache::Images, id);
    else if (raster.Valid() && cache)
        m_cache.Store(id, raster);
    else if (!pending)
        // Only the mark this read set is undone: a block that an asynchronous read
        // stored meanwhile stays loaded.
        m_cache.Forget(BlockCache::Images, id);
    return raster;
}

void ProjectImplStandard::ReleaseCachedBlock(int frame, int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (!IsReadable())
        return;
    m_cache.Release(m_index.Position(frame, path));
}

uint64_t ProjectImplStandard::StoredBlockBytesAt(int frame, int path)
{
    if (m_scrambled || m_isMaskMode || !IsReadable())
        return 0;
    uint64_t offset = 0;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        offset = m_index.GetOffset(frame, path);
    }
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    Record record;
    if (!ReadRecordHeader(m_blockFile, offset, record) || record.pyramidPath != path ||
        record.payloadKind != IO_PAYLOAD_BLOCK ||
        static_cast<uint64_t>(record.dataSize) != BlockPayload::kPrefixLength + GetBlockByteSize())
        return 0;
    const size_t position = m_blockFile.Tell();
    char prefix[BlockPayload::kPrefixLength];
    m_blockFile.Seek(offset + Record::kHeaderLength);
    const bool read = m_blockFile.Read(prefix, sizeof(prefix));
    m_blockFile.Seek(position);
    const uint64_t bytes = GetBlockByteSize();
    // The prefix of a raw payload is followed by exactly the block's bytes.
    if (!read || BlockPayload::GetUncompressedSize(prefix, sizeof(prefix)) != static_cast<int64_t>(bytes) ||
        TQ::ByteReader(prefix, sizeof(prefix)).I32() != -1)
        return 0;
    return offset + Record::kHeaderLength + BlockPayload::kPrefixLength;
}

bool ProjectImplStandard::ReadBlockFileBytes(uint64_t position, uint64_t count, uint8_t* into)
{
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    if (!m_blockFile.Valid() || m_blockFile.GetSize() < position + count)
        return false;
    const size_t was = m_blockFile.Tell();
    m_blockFile.Seek(position);
    const bool read = m_blockFile.Read(reinterpret_cast<char*>(into), count);
    m_blockFile.Seek(was);
    return read;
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
