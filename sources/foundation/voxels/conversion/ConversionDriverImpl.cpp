#include "foundation/voxels/conversion/ConversionDriverImpl.h"

#include "foundation/voxels/conversion/NodeAssembler.h"

#include "foundation/voxels/conversion/OctreeLayout.h"
#include "misc/MemoryStatus.h"
#include "tqframework/logging/Logging.h"

#include <glm/common.hpp>

#include <algorithm>
#include <condition_variable>
#include <exception>

ConversionDriverImpl::ConversionDriverImpl() = default;

ConversionDriverImpl::~ConversionDriverImpl()
{
    if (m_thread && m_thread->joinable())
        m_thread->join();
    std::lock_guard<std::mutex> lock(m_overhangMutex);
    m_overhang.clear();
}

void ConversionDriverImpl::AddProgress(int units)
{
    const int processed = m_processed.fetch_add(units) + units;
    if (m_totalWork > 0)
        m_percentage = static_cast<float>(processed) * 98.0f / static_cast<float>(m_totalWork);
}

Raster ConversionDriverImpl::ReadInput(DataProvider& input, glm::ivec3 offset, glm::ivec3 size, int frame)
{
    try
    {
        return input.ReadBlock(offset, size, frame);
    }
    catch (const std::exception& e)
    {
        LogMessage(LogError, "Reading %d x %d x %d voxels at (%d, %d, %d) of time point %d failed: %s", size.x, size.y,
                   size.z, offset.x, offset.y, offset.z, frame, e.what());
        ZVLOG_LOCATION();
        return Raster();
    }
}

void ConversionDriverImpl::BeginRun()
{
    m_percentage = 0.0f;
    m_processed = 0;
    // After the percentage: a poll of the new run never sees the last one's 100 as a success.
    m_failed = false;
    std::lock_guard<std::mutex> lock(m_failureMutex);
    m_failureReason.clear();
}

void ConversionDriverImpl::EndRun(const std::string& failure)
{
    if (!failure.empty())
    {
        {
            std::lock_guard<std::mutex> lock(m_failureMutex);
            m_failureReason = failure;
        }
        m_failed = true;
    }
    m_percentage = 100.0f;
}

void ConversionDriverImpl::RecordOverhang(int path, glm::ivec3 offset)
{
    const glm::ivec3 inside = m_imageSize - offset;
    if (inside.x >= m_blockSize.x && inside.y >= m_blockSize.y && inside.z >= m_blockSize.z)
        return;
    SetOverhang(path, glm::max(glm::ivec3(0), offset + m_blockSize - m_imageSize));
}

glm::ivec3 ConversionDriverImpl::GetOverhang(int path)
{
    std::lock_guard<std::mutex> lock(m_overhangMutex);
    return m_overhang[path];
}

void ConversionDriverImpl::SetOverhang(int path, glm::ivec3 overhang)
{
    std::lock_guard<std::mutex> lock(m_overhangMutex);
    m_overhang[path] = overhang;
}

glm::ivec3 ConversionDriverImpl::PairedLimit(glm::ivec3 blockSize, glm::ivec3 overhang)
{
    // The children's voxels inside the image end at 2 * blockSize - overhang.
    return blockSize - (glm::max(overhang, glm::ivec3(0)) + 1) / 2;
}

uint64_t ConversionDriverImpl::BrickBytes()
{
    const glm::ivec3 size = m_blockSize;
    const uint64_t width = static_cast<uint64_t>((size.x + 3) / 4 * 4);
    return width * static_cast<uint64_t>(size.y) * static_cast<uint64_t>(size.z) *
           static_cast<uint64_t>(m_input.GetBytesPerVoxel());
}

uint64_t ConversionDriverImpl::BricksWithBound(uint64_t bricks)
{
    const uint64_t b = BrickBytes();
    return m_labelMode ? bricks * b : bricks * (b + b / 255 + 16);
}

uint64_t ConversionDriverImpl::GetFreeRAM() const
{
    return m_freeRAMSource ? m_freeRAMSource() : GetMemoryStatus().freePhysical;
}

uint64_t ConversionDriverImpl::GetMinimalNeededRAM()
{
    if (!m_input.Valid())
        return 0;
    return MinimalConversionRAM(m_input.GetSize(), m_input.GetBytesPerVoxel(), m_maxBrickVoxels);
}

MemoryReservation ConversionDriverImpl::Reserve(uint64_t bytes)
{
    return m_project.GetReserver().Reserve(bytes);
}

void ConversionDriverImpl::RunInParallel(int count, const std::function<void(int)>& work)
{
    struct Shared
    {
        std::atomic<int> next{0};
        int count = 0;
        int done = 0;
        std::mutex mutex;
        std::condition_variable finished;
        const std::function<void(int)>* work = nullptr;
    };
    // Helpers may start after the caller has returned: they hold the counters, and
    // touch the work only for an item they took, which the caller waits for.
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;
    const auto drain = [](Shared& s)
    {
        for (int i = s.next++; i < s.count; i = s.next++)
        {
            (*s.work)(i);
            std::lock_guard<std::mutex> lock(s.mutex);
            if (++s.done == s.count)
                s.finished.notify_all();
        }
    };
    const int helpers = std::min(count, static_cast<int>(std::thread::hardware_concurrency())) - 1;
    for (int h = 0; h < helpers; ++h)
        m_taskManager.PushFront(new Task([shared, drain](Task::OnComplete&) { drain(*shared); }));
    drain(*shared);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->count; });
}

std::shared_ptr<NodeAssembler> ConversionDriverImpl::AssemblerForAnyOrder(int frame)
{
    m_innerNodesBuilt = false;
    if (m_pyramidHeight == 0 || m_project.GetStatus() != ProjectIO::PS_CONVERTING)
        return nullptr;
    const uint64_t minimal = GetMinimalNeededRAM();
    const uint64_t freeRAM = GetFreeRAM();
    uint64_t bound = freeRAM > minimal ? (freeRAM - minimal) * 2 / 3 : 0;
    const uint64_t limit = m_project.GetCacheSize();
    if (limit != 0)
        bound = std::min(bound, limit > minimal ? limit - minimal : 0);
    const uint64_t innerNodes = static_cast<uint64_t>(m_blockCountPerFrame - 1) / 8;
    if (innerNodes * BricksWithBound(2) >= bound)
        return nullptr;
    m_innerNodesBuilt = true;
    return std::make_shared<NodeAssembler>(*this, frame);
}
