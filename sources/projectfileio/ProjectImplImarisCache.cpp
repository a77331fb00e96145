#include "projectfileio/ProjectImplImaris.h"

#include "projectfileio/Record.h"
#include "taskmanager/SerialTaskManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <cstring>

// The block and mask cache of an Imaris project. A cell is absent (kNotCached),
// pending (kRequested: a read is queued or running) or loaded (its load stamp).
// Mask cells are addressed by node alone, in row 0 of the mask cache.
namespace ProjectIO
{
namespace
{
bool IsLoaded(const uint64_t* stamp)
{
    return stamp && *stamp < Index::kRequested;
}
} // namespace

uint64_t* ProjectImplImaris::ImageStamp(int frame, int path)
{
    // Under the cache mutex. A path beyond a frame's nodes would alias another frame.
    if (frame < 0 || path < 0 || path >= m_imageCache.blocksPerFrame)
        return nullptr;
    const uint64_t id = m_imageCache.Position(frame, path);
    return id < m_imageCache.lastUse.size() ? &m_imageCache.lastUse[id] : nullptr;
}

uint64_t* ProjectImplImaris::MaskStamp(int path)
{
    if (path < 0 || path >= m_maskCache.blocksPerFrame)
        return nullptr;
    const uint64_t id = m_maskCache.Position(0, path);
    return id < m_maskCache.lastUse.size() ? &m_maskCache.lastUse[id] : nullptr;
}

glm::ivec3 ProjectImplImaris::GetMaskBlockSize() const
{
    return (m_blockSize + 3) / 4 * 4;
}

ProjectImplImaris::Placement ProjectImplImaris::LocateNode(int path) const
{
    Placement placement;
    const auto node = m_nodeTable.find(path);
    if (node == m_nodeTable.end())
        return placement;
    placement.level = m_pyramidHeight - node->second.w;
    placement.origin = glm::ivec3(node->second) * m_blockSize;
    const int levels = const_cast<DataProvider&>(m_reader).GetResolutionLayersCount();
    placement.valid = placement.level >= 0 && placement.level < levels;
    ZVASSERT(placement.valid, "Wrong resolution layer");
    return placement;
}

Raster ProjectImplImaris::GetBlock(int frame, int path, bool request, std::function<bool()> stillWanted)
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        const uint64_t* stamp = ImageStamp(frame, path);
        if (!stamp)
            return Raster();
        if (IsLoaded(stamp))
            return m_imageCache.blocks[m_imageCache.Position(frame, path)];
        pending = *stamp == Index::kRequested;
    }
    if (!request || pending)
        return Raster();
    const Placement placement = LocateNode(path);
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        uint64_t* stamp = ImageStamp(frame, path);
        if (!stamp || *stamp != Index::kNotCached)
            return Raster();
        *stamp = Index::kRequested;
    }
    m_ioQueue->Push(new MainThreadJob([this, frame, path, placement, stillWanted]
                                      { ReadImageJob(frame, path, placement, stillWanted, false, 0); }));
    return Raster();
}

Raster ProjectImplImaris::GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                           std::function<bool()> stillWanted)
{
    bool imageLoaded = false, maskLoaded = false;
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        const uint64_t* image = ImageStamp(frame, path);
        const uint64_t* mask = MaskStamp(path);
        if (!image || !mask)
            return Raster();
        imageLoaded = IsLoaded(image);
        maskLoaded = IsLoaded(mask);
        if (imageLoaded && maskLoaded)
            return m_imageCache.blocks[m_imageCache.Position(frame, path)];
    }
    const uint64_t maskOffset = maskReference & ~uint64_t{1};
    if (imageLoaded)
    {
        GetMaskBlock(path, maskOffset, request, std::move(stillWanted));
        return Raster();
    }
    if (maskLoaded || maskOffset == 0)
        return GetBlock(frame, path, request, std::move(stillWanted));

    if (!request)
        return Raster();
    const Placement placement = LocateNode(path);
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        uint64_t* image = ImageStamp(frame, path);
        uint64_t* mask = MaskStamp(path);
        if (!image || !mask || *image == Index::kRequested)
            return Raster();
        *image = Index::kRequested;
        *mask = Index::kRequested;
    }
    m_ioQueue->Push(new MainThreadJob([this, frame, path, placement, stillWanted, maskOffset]
                                      { ReadImageJob(frame, path, placement, stillWanted, true, maskOffset); }));
    return Raster();
}

void ProjectImplImaris::GetMaskBlock(int path, uint64_t maskReference, bool request, std::function<bool()> stillWanted)
{
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        uint64_t* mask = MaskStamp(path);
        if (!request || !mask || *mask == Index::kRequested)
            return;
        // A requested mask is always read again, also when it is loaded.
        *mask = Index::kRequested;
    }
    m_ioQueue->Push(new MainThreadJob([this, path, maskReference, stillWanted]
                                      { ReadMaskJob(path, maskReference, stillWanted); }));
}

uint64_t ProjectImplImaris::LoadImage(int frame, int path, const Placement& placement)
{
    // Reserved before the read; nothing else is held while waiting for memory.
    MemoryReservation reservation = m_reserver.Reserve(2 * m_reader.GetDataSizeForBlock(m_blockSize));
    Raster raster;
    if (placement.valid)
        raster = m_reader.ReadBlockAtResolution(placement.origin, m_blockSize, frame, placement.level);
    raster.AssignMemoryReservation(reservation.SplitOff(raster.GetDataSize()));

    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    uint64_t* stamp = ImageStamp(frame, path);
    if (!stamp)
        return m_useClock;
    const uint64_t id = m_imageCache.Position(frame, path);
    *stamp = m_useClock++;
    m_imageCache.blocks[id] = std::move(raster);
    m_heap.Push(id);
    return *stamp;
}

Raster ProjectImplImaris::LoadMask(uint64_t maskOffset)
{
    const glm::ivec3 maskBlockSize = GetMaskBlockSize();
    const uint64_t maskBytes = Raster::StandardByteSize(Raster::R16, maskBlockSize);
    MemoryReservation reservation;
    Raster maskRaster;
    if (maskOffset == 0)
    {
        reservation = m_reserver.Reserve(2 * maskBytes);
        maskRaster = Raster::ConstructEmpty(Raster::R16, maskBlockSize);
    }
    else
    {
        Record record;
        bool status = false;
        {
            std::lock_guard<std::mutex> maskLock(m_maskFileMutex);
            if (!m_maskFile.Valid())
                m_maskFile = TQ::FileSystem::OpenFile(m_maskPath, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
            if (m_maskFile.Valid())
            {
                const size_t position = m_maskFile.Tell();
                m_maskFile.Seek(maskOffset);
                status = record.ReadHeader(m_maskFile);
                m_maskFile.Seek(position);
            }
        }
        // Only a record of exactly one mask block is read: its size bounds what is reserved.
        if (!status || static_cast<uint64_t>(record.dataSize) != maskBytes)
        {
            LogMessage(LogInfo, "Imaris block size greater than expected");
            status = false;
        }
        if (status)
        {
            reservation = m_reserver.Reserve(2 * maskBytes);
            std::lock_guard<std::mutex> maskLock(m_maskFileMutex);
            const size_t position = m_maskFile.Tell();
            m_maskFile.Seek(maskOffset + Record::kHeaderLength);
            status = record.ReadData(m_maskFile);
            m_maskFile.Seek(position);
            ZVASSERT(status, "Failed to read mask block %d at %lld", record.pyramidPath,
                     static_cast<long long>(maskOffset));
        }
        if (status)
        {
            std::shared_ptr<uint8_t> bytes(new uint8_t[maskBytes], std::default_delete<uint8_t[]>());
            std::memcpy(bytes.get(), record.data.get(), maskBytes);
            maskRaster = Raster::ConstructFromData(Raster::R16, maskBlockSize, bytes);
        }
        else
        {
            // An unreadable mask record reads as an empty mask rather than as garbage.
            reservation = m_reserver.Reserve(2 * maskBytes);
            maskRaster = Raster::ConstructEmpty(Raster::R16, maskBlockSize);
        }
    }
    ZVASSERT(maskRaster.Valid() || maskBlockSize == glm::ivec3(), "Got invalid mask raster block");
    maskRaster.AssignMemoryReservation(reservation.SplitOff(maskRaster.GetDataSize()));
    return maskRaster;
}

void ProjectImplImaris::ReadImageJob(int frame, int path, Placement placement, const std::function<bool()>& stillWanted,
                                     bool withMask, uint64_t maskOffset)
{
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        if (uint64_t* image = ImageStamp(frame, path))
            *image = Index::kNotCached;
        if (uint64_t* mask = MaskStamp(path); mask && withMask)
            *mask = Index::kNotCached;
        return;
    }
    const uint64_t stamp = LoadImage(frame, path, placement);
    if (!withMask)
        return;
    Raster mask = LoadMask(maskOffset);
    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    if (uint64_t* maskStamp = MaskStamp(path))
    {
        *maskStamp = stamp;
        m_maskCache.blocks[m_maskCache.Position(0, path)] = std::move(mask);
    }
}

void ProjectImplImaris::ReadMaskJob(int path, uint64_t maskOffset, const std::function<bool()>& stillWanted)
{
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
        if (uint64_t* mask = MaskStamp(path))
            *mask = Index::kNotCached;
        return;
    }
    Raster mask = LoadMask(maskOffset);
    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    if (uint64_t* maskStamp = MaskStamp(path))
    {
        *maskStamp = m_useClock;
        m_maskCache.blocks[m_maskCache.Position(0, path)] = std::move(mask);
    }
}

Raster ProjectImplImaris::GetMaskBlockRaster(int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    const uint64_t* mask = MaskStamp(path);
    return IsLoaded(mask) ? m_maskCache.blocks[m_maskCache.Position(0, path)] : Raster();
}

void ProjectImplImaris::DeleteAllMaskBlocks()
{
    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    const size_t capacity = m_maskCache.lastUse.size();
    m_maskCache.blocks.assign(capacity, Raster());
    m_maskCache.lastUse.assign(capacity, Index::kNotCached);
}

bool ProjectImplImaris::FreeBlock()
{
    // Cache mutex first, then the heap's: the stamps the heap orders by change under the first.
    std::lock_guard<std::mutex> cacheLock(m_cacheMutex);
    std::lock_guard<std::mutex> heapLock(m_heap.GetMutex());
    m_heap.Rebuild();
    while (!m_heap.Empty())
    {
        const uint64_t id = m_heap.Top();
        m_heap.Pop();
        // A cell reloaded after a race sits in the heap twice; only loaded cells count.
        if (id >= m_imageCache.lastUse.size() || m_imageCache.lastUse[id] >= Index::kRequested)
            continue;
        m_imageCache.blocks[id] = Raster();
        m_imageCache.lastUse[id] = Index::kNotCached;
        // A node's mask leaves with its time-point-0 block; a mask being read stays pending.
        if (id < m_maskCache.lastUse.size() && m_maskCache.lastUse[id] < Index::kRequested)
        {
            m_maskCache.blocks[id] = Raster();
            m_maskCache.lastUse[id] = Index::kNotCached;
        }
        return true;
    }
    return false;
}
} // namespace ProjectIO
