#include "foundation/voxels/conversion/ConversionDriver.h"

#include "foundation/voxels/conversion/ConversionDriverImpl.h"
#include "foundation/voxels/conversion/OctreeLayout.h"
#include "misc/MemoryStatus.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/tqtexture/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <thread>


ConversionDriver::ConversionDriver(bool labelMode) : m_impl(std::make_shared<ConversionDriverImpl>())
{
    m_impl->m_labelMode = labelMode;
}

ConversionDriver::ConversionDriver(const ConversionDriver& other, bool labelMode) : m_impl(other.m_impl)
{
    m_impl->m_labelMode = labelMode;
}

ConversionDriver::ConversionDriver(ConversionDriverImpl* borrowed)
    : m_impl(borrowed, [](ConversionDriverImpl*) {})
{
}

ConversionDriver::~ConversionDriver() = default;

void ConversionDriver::SetInput(DataProvider input)
{
    m_impl->m_input = input;
}

void ConversionDriver::SetOutput(ProjectIO::Project project)
{
    m_impl->m_project = project;
}

void ConversionDriver::SetRAMLimit(uint64_t bytes)
{
    if (!m_impl->m_input.Valid() || m_impl->m_project.IsEmpty())
        return;
    m_impl->m_ramLimit = bytes;
    m_impl->m_project.GetReserver().SetLimit(bytes);
}

uint64_t ConversionDriver::GetRAMLimit() const
{
    if (!m_impl->m_input.Valid() || m_impl->m_project.IsEmpty())
        return 0;
    return m_impl->m_project.GetCacheSize();
}

uint64_t ConversionDriver::GetFreeRAM() const
{
    return m_impl->GetFreeRAM();
}

uint64_t ConversionDriver::GetMinimalNeededRAM() const
{
    return m_impl->GetMinimalNeededRAM();
}

uint64_t ConversionDriver::GetMaxBlockSize() const
{
    return ConversionDriverImpl::kMaxBlockVoxels;
}

namespace
{
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printed(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}
} // namespace

void ConversionDriver::Start()
{
    ConversionDriverImpl& impl = *m_impl;
    impl.BeginRun();
    std::string failure;
    try
    {
        failure = Run();
    }
    catch (const std::exception& e)
    {
        LogMessage(LogError, "Conversion failed: %s", e.what());
        ZVLOG_LOCATION();
        failure = std::string("the conversion stopped: ") + e.what();
        // Bricks in flight finish before the host may close the project.
        impl.m_taskManager.WaitUntilIdle();
    }
    impl.EndRun(failure);
}

std::string ConversionDriver::Run()
{
    ConversionDriverImpl& impl = *m_impl;
    // A default project handle holds an implementation without files: no output.
    if (!impl.m_input.Valid() || impl.m_project.IsEmpty() || impl.m_project.GetPathToZvgFile().empty())
    {
        const std::string failure = impl.m_input.Valid() ? "no output project is set" : "no input is set";
        LogMessage(LogError, "Conversion refused: %s.", failure.c_str());
        ZVLOG_LOCATION();
        return failure;
    }

    impl.m_taskManager.SetThreadCount(TaskManager::HardwareThreadCount());
    Profiler::Instance().RegisterThreads("ConversionDriver", impl.m_taskManager.GetWorkerThreadIds());
    impl.m_startTime = static_cast<int64_t>(TQ::GetTimeMilliseconds());
    {
        std::lock_guard<std::mutex> lock(impl.m_overhangMutex);
        impl.m_overhang.clear();
    }

    DataProvider& input = impl.m_input;
    ProjectIO::Project& project = impl.m_project;
    project.SetMinCacheSize(impl.GetMinimalNeededRAM());
    impl.m_imageSize = input.GetSize();

    OctreeLayout layout;
    const int frames = input.GetFrameCount();
    if (!OctreeLayout::Compute(impl.m_imageSize, impl.m_maxBrickVoxels, layout) || frames <= 0)
    {
        const std::string failure =
            Printed("the source of %d x %d x %d voxels and %d time points has no octree", impl.m_imageSize.x,
                    impl.m_imageSize.y, impl.m_imageSize.z, frames);
        LogMessage(LogError, "Conversion refused: %s.", failure.c_str());
        ZVLOG_LOCATION();
        return failure;
    }
    const int64_t nodes = layout.blockCountPerFrame;
    const int64_t totalWork = static_cast<int64_t>(frames) * (2 * nodes - nodes / 8);
    if (totalWork > INT32_MAX || static_cast<int64_t>(frames) * nodes >= (int64_t(1) << 30))
    {
        const std::string failure = Printed("%d time points of %lld bricks are too many for one project", frames,
                                            static_cast<long long>(nodes));
        LogMessage(LogError, "Conversion refused: %s.", failure.c_str());
        ZVLOG_LOCATION();
        return failure;
    }
    if (!impl.m_labelMode)
        project.GetDBAccessor().Write("originalImageDimensions", impl.m_imageSize);

    impl.m_blockSize = layout.blockSize;
    impl.m_pyramidHeight = layout.pyramidHeight;
    impl.m_paddedSize = layout.paddedSize;
    impl.m_blockCountPerFrame = layout.blockCountPerFrame;
    impl.m_totalWork = static_cast<int>(totalWork);

    project.Init(input.GetDataType(), input.GetChannelsCount(), impl.m_blockSize, frames, impl.m_pyramidHeight);
    if (impl.m_ramLimit != 0)
        project.GetReserver().SetLimit(impl.m_ramLimit);

    const bool arbitraryReads = input.HasSupportOfArbitraryReads();
    for (int frame = 0; frame < frames; ++frame)
    {
        impl.m_innerNodesBuilt = false;
        if (arbitraryReads)
            Process(0, 0, glm::ivec3(0), frame);
        else
            ProcessImagePlaneWise(frame);
        impl.m_taskManager.WaitUntilIdle();
        project.Wait();
        project.Wait();
        impl.m_leafAssembler.reset();
        if (!impl.m_innerNodesBuilt)
            impl.BuildInnerNodes(frame, false);
    }

    impl.m_taskManager.WaitUntilIdle();
    project.FinilizeConversion();
    if (project.GetStatus() != ProjectIO::PS_CONVERSION_DONE)
        return project.RanOutOfSpace() ? "the disk is full" : "some bricks could not be read or written";
    return "";
}

void ConversionDriver::StartAsynchronous()
{
    if (m_impl->m_thread && m_impl->m_thread->joinable())
        m_impl->m_thread->join();
    // A poll right after this call sees the new run, not the end of the last one.
    m_impl->BeginRun();
    m_impl->m_startTime = static_cast<int64_t>(TQ::GetTimeMilliseconds());
    // The thread borrows the implementation, whose destructor joins it: holding a
    // share would make the thread its own last holder.
    ConversionDriverImpl* impl = m_impl.get();
    m_impl->m_thread = std::make_shared<std::thread>(
        [impl]
        {
            ConversionDriver driver(impl);
            driver.Start();
        });
}

float ConversionDriver::GetPercentage() const
{
    return m_impl->m_percentage.load();
}

bool ConversionDriver::HasFailed() const
{
    return m_impl->m_failed.load();
}

std::string ConversionDriver::GetFailureReason() const
{
    std::lock_guard<std::mutex> lock(m_impl->m_failureMutex);
    return m_impl->m_failureReason;
}

float ConversionDriver::GetElapsedTime() const
{
    const int64_t now = static_cast<int64_t>(TQ::GetTimeMilliseconds());
    return static_cast<float>(static_cast<double>(now - m_impl->m_startTime.load()) * 0.001);
}

float ConversionDriver::GetRemainingTime() const
{
    const float elapsed = GetElapsedTime();
    const float percentage = GetPercentage();
    return std::max(0.0f, elapsed / (percentage * 0.01f + 0.000001f) - elapsed);
}

void ConversionDriver::SetBrickVoxelCeiling(uint64_t voxels)
{
    m_impl->m_maxBrickVoxels = voxels == 0 ? ConversionDriverImpl::kMaxBlockVoxels : voxels;
}

void ConversionDriver::SetFreeRAMSource(std::function<uint64_t()> source)
{
    m_impl->m_freeRAMSource = std::move(source);
}
