#include "projectfileio/ProjectImplImaris.h"

#include "projectfileio/Record.h"
#include "taskmanager/SerialTaskManager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <cstring>

// Reading an Imaris project's blocks and masks through its block cache.
namespace ProjectIO
{
bool ProjectImplImaris::ImageId(int frame, int path, uint64_t& id) const
{
    // A path beyond a frame's nodes would alias another frame.
    if (frame < 0 || path < 0 || path >= m_index.blocksPerFrame)
        return false;
    id = m_index.Position(frame, path);
    return id < m_cache.Size(BlockCache::Images);
}

bool ProjectImplImaris::MaskId(int path, uint64_t& id) const
{
    if (path < 0 || path >= m_index.blocksPerFrame)
        return false;
    id = m_index.Position(0, path);
    return id < m_cache.Size(BlockCache::Masks);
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
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!ImageId(frame, path, id))
            return Raster();
        const BlockCache::State state = m_cache.GetState(BlockCache::Images, id);
        if (state == BlockCache::Loaded)
            return m_cache.GetRaster(BlockCache::Images, id);
        pending = state == BlockCache::Requested;
    }
    if (!request || pending)
        return Raster();
    const Placement placement = LocateNode(path);
    {
        // Only an absent block is requested: it may have arrived meanwhile.
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!ImageId(frame, path, id) || m_cache.GetState(BlockCache::Images, id) != BlockCache::Absent)
            return Raster();
        m_cache.Request(BlockCache::Images, id);
    }
    m_ioQueue->Push(new MainThreadJob([this, frame, path, placement, stillWanted]
                                      { ReadImageJob(frame, path, placement, stillWanted, false, 0); }));
    return Raster();
}

Raster ProjectImplImaris::GetBlockWithMask(int frame, int path, uint64_t maskReference, bool request,
                                           std::function<bool()> stillWanted)
{
    bool imageLoaded = false, maskLoaded = false;
    uint64_t id = 0, maskId = 0;
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!ImageId(frame, path, id) || !MaskId(path, maskId))
            return Raster();
        imageLoaded = m_cache.GetState(BlockCache::Images, id) == BlockCache::Loaded;
        maskLoaded = m_cache.GetState(BlockCache::Masks, maskId) == BlockCache::Loaded;
        if (imageLoaded && maskLoaded)
            return m_cache.GetRaster(BlockCache::Images, id);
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
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (!ImageId(frame, path, id) || !MaskId(path, maskId) || !m_cache.Request(BlockCache::Images, id))
            return Raster();
        m_cache.Request(BlockCache::Masks, maskId);
    }
    m_ioQueue->Push(new MainThreadJob([this, frame, path, placement, stillWanted, maskOffset]
                                      { ReadImageJob(frame, path, placement, stillWanted, true, maskOffset); }));
    return Raster();
}

void ProjectImplImaris::GetMaskBlock(int path, uint64_t maskReference, bool request, std::function<bool()> stillWanted)
{
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        uint64_t maskId = 0;
        // A requested mask is always read again, also when it is loaded.
        if (!request || !MaskId(path, maskId) || !m_cache.Request(BlockCache::Masks, maskId))
            return;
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

    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    uint64_t id = 0;
    if (!ImageId(frame, path, id))
        return m_cache.GetUseClock();
    return m_cache.Store(id, std::move(raster));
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
            {
                // Never through a link someone placed at the mask file's name.
                std::string why;
                m_maskFile = TQ::FileSystem::OpenOwnFile(m_maskPath, TQ::IFile::FILE_READ_UPDATE, why);
            }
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
    uint64_t id = 0, maskId = 0;
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (ImageId(frame, path, id))
            m_cache.Forget(BlockCache::Images, id);
        if (withMask && MaskId(path, maskId))
            m_cache.Forget(BlockCache::Masks, maskId);
        return;
    }
    const uint64_t stamp = LoadImage(frame, path, placement);
    if (!withMask)
        return;
    Raster mask = LoadMask(maskOffset);
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (MaskId(path, maskId))
        m_cache.StoreMask(maskId, std::move(mask), stamp);
}

void ProjectImplImaris::ReadMaskJob(int path, uint64_t maskOffset, const std::function<bool()>& stillWanted)
{
    uint64_t maskId = 0;
    if (stillWanted && !stillWanted())
    {
        std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
        if (MaskId(path, maskId))
            m_cache.Forget(BlockCache::Masks, maskId);
        return;
    }
    Raster mask = LoadMask(maskOffset);
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    if (MaskId(path, maskId))
        m_cache.StoreMask(maskId, std::move(mask), m_cache.GetUseClock());
}

Raster ProjectImplImaris::GetMaskBlockRaster(int path)
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    uint64_t maskId = 0;
    if (!MaskId(path, maskId) || m_cache.GetState(BlockCache::Masks, maskId) != BlockCache::Loaded)
        return Raster();
    return m_cache.GetRaster(BlockCache::Masks, maskId);
}

void ProjectImplImaris::DeleteAllMaskBlocks()
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    m_cache.Reset(BlockCache::Masks, m_cache.Size(BlockCache::Masks));
}

bool ProjectImplImaris::FreeBlock()
{
    std::lock_guard<std::mutex> cacheLock(m_cache.GetMutex());
    return m_cache.EvictLeastRecentlyUsed();
}
} // namespace ProjectIO
