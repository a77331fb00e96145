#include "foundation/voxels/conversion/LiveProjectBuilder.h"

#include "foundation/voxels/DecoratorFactories.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/IOctreeCache.h"
#include "foundation/voxels/conversion/LiveFrameCopy.h"
#include "foundation/voxels/conversion/OctreeLayout.h"
#include "platform/filereadiness/FileReadiness.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/RasterTypeTable.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace fs = boost::filesystem;

namespace
{
// How long a file that the folder watch has not seen written must keep its size and
// time before it counts as complete.
constexpr uint64_t kQuietMilliseconds = 1000;
} // namespace

struct LiveProjectBuilder::State
{
    ProjectIO::Project project;
    std::shared_ptr<ProjectIO::ProjectImplStandard> standard;
    // Reached only on the frame thread; null once the owner is gone.
    IOctreeCache* octreeDriver = nullptr;
    fs::path liveDirectory;
    int filesPerImage = 0;
    // Conversions queued or running.
    std::atomic<int> pending{0};
    std::atomic<bool> needsHeader{false};
    // A new project with an empty block file: its first time point is converted as
    // the whole project.
    std::atomic<bool> unconverted{false};
    std::atomic<int> droppedFrames{0};
    std::atomic<float> lastFrameSeconds{-1.0f};
    // The group whose conversion failed: it is not retried, and becomes a copy once
    // a newer group is complete.
    std::atomic<int> failedGroup{-1};
    std::mutex headerMutex;
    ProjectIO::MainHeader header;
    std::shared_ptr<TQ::Platform::IFileReadiness> readiness;

    void WriteHeader()
    {
        standard->OverwriteMainHeader(header);
    }
};

namespace
{
// Detaches the octree driver when the last copy of the builder goes; running tasks
// keep the state itself.
struct Owner
{
    explicit Owner(std::shared_ptr<LiveProjectBuilder::State> state) : state(std::move(state)) {}
    ~Owner() { state->octreeDriver = nullptr; }
    std::shared_ptr<LiveProjectBuilder::State> state;
};

bool IsTiffName(const std::string& name)
{
    const std::string extension = boost::algorithm::to_lower_copy(fs::path(name).extension().string());
    return extension == ".tif" || extension == ".tiff";
}
} // namespace

LiveProjectBuilder::LiveProjectBuilder(ProjectIO::Project project, IOctreeCache* octreeDriver)
    : m_state(std::make_shared<State>())
{
    State& state = *m_state;
    state.project = project;
    state.octreeDriver = octreeDriver;
    m_owner = std::make_shared<Owner>(m_state);
    if (!project.IsEmpty())
        state.standard = std::dynamic_pointer_cast<ProjectIO::ProjectImplStandard>(project.GetImplementation());
    if (!state.standard)
    {
        LogMessage(LogError, "Only projects of the native block file can grow during an acquisition.");
        ZVLOG_LOCATION();
        return;
    }

    const bool open = project.GetDBAccessor().IsOpen();
    const std::string directory = open ? project.GetLiveAcquisitionDirectory() : std::string();
    state.filesPerImage = open ? project.GetLiveFilesPerImage() : 0;
    if (!directory.empty())
    {
        state.liveDirectory = fs::path(directory);
        if (state.filesPerImage < 1)
        {
            LogMessage(LogWarning, "The live folder %s is not followed: %d files per image.", directory.c_str(),
                       state.filesPerImage);
            ZVLOG_LOCATION();
        }
    }

    state.header = state.standard->GetMainHeader();
    if (state.standard->IsUnconverted())
    {
        // Nothing to rewrite yet: the file takes its headers when the first time
        // point is converted.
        state.needsHeader = true;
        state.unconverted = true;
    }
    else if (state.header.blockSize == glm::ivec3(0) && !state.standard->IsScrambled())
    {
        // No brick layout yet: the first time point decides it.
        state.needsHeader = true;
        state.header.frameCount = 0;
        OverwriteProjectHeader();
    }
}

LiveProjectBuilder::~LiveProjectBuilder() = default;

void LiveProjectBuilder::SetFileReadiness(std::shared_ptr<TQ::Platform::IFileReadiness> readiness)
{
    m_state->readiness = std::move(readiness);
}

float LiveProjectBuilder::GetLastFrameSeconds() const
{
    return m_state->lastFrameSeconds.load();
}

int LiveProjectBuilder::GetDroppedFramesCount() const
{
    return m_state->droppedFrames.load();
}

bool LiveProjectBuilder::IsBusy() const
{
    return m_state->pending.load() > 0;
}

void LiveProjectBuilder::Update()
{
    State& state = *m_state;
    if (IsBusy() || !state.standard || state.liveDirectory.empty() || state.filesPerImage < 1)
        return;
    boost::system::error_code error;
    if (!fs::is_directory(state.liveDirectory, error))
        return;
    if (!state.readiness)
        state.readiness = TQ::Platform::CreateFileReadiness(state.liveDirectory, kQuietMilliseconds);

    // The folder is only read: its regular TIFF files, by name.
    std::vector<std::string> names;
    for (fs::directory_iterator it(state.liveDirectory, error), end; !error && it != end; it.increment(error))
    {
        boost::system::error_code statusError;
        if (!fs::is_regular_file(it->path(), statusError))
            continue;
        const std::string name = it->path().filename().string();
        if (IsTiffName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());

    const int64_t n = static_cast<int64_t>(names.size());
    const int64_t g = state.filesPerImage;
    const int64_t frames = state.project.GetFrameCount();
    const int64_t lastComplete = n - n % g - g;
    for (int64_t t = g * frames; t < n; t += g)
    {
        // A sealed project follows no folder: not even a skipped time point is written.
        if (state.standard->RefusesNewBlocks())
            return;
        if (t > 0 && t < lastComplete)
        {
            AddDummyTimepoint(static_cast<int>(t / g));
            continue;
        }
        if (t + g > n || t / g == state.failedGroup.load())
            return;
        std::vector<fs::path> paths;
        std::vector<std::string> files;
        for (int64_t i = t; i < t + g; ++i)
        {
            paths.push_back(state.liveDirectory / names[static_cast<size_t>(i)]);
            files.push_back(paths.back().string());
        }
        if (state.readiness->AreComplete(paths))
            AddTimepoint(files);
        return;
    }
}

void LiveProjectBuilder::AddTimepoint(const std::vector<std::string>& files)
{
    std::shared_ptr<State> state = m_state;
    ++state->pending;
    TaskManager::GetInstance().PushFront(new Task(
        [state, files](Task::OnComplete&)
        {
            std::vector<DataProvider> readers;
            for (const std::string& file : files)
            {
                auto reader = std::make_shared<TIFFReader>();
                reader->OpenFile(file);
                readers.emplace_back(reader);
            }
            DataProvider source;
            switch (readers.size())
            {
            case 2: source = Combine2(readers[0], readers[1]); break;
            case 3: source = Combine3(readers[0], readers[1], readers[2]); break;
            case 4: source = Combine4(readers[0], readers[1], readers[2], readers[3]); break;
            default: source = readers.front(); break;
            }

            const int group = state->project.GetFrameCount();
            ConversionDriver driver;
            bool ready = true;
            bool reopened = true;
            if (state->unconverted)
            {
                // The first group decides the brick layout, the channels and the sample
                // type, and is written as time point 0 of a whole block file, which then
                // opens as a project; later groups are appended to it.
                ready = false;
                driver.SetInput(source);
                driver.SetOutput(state->project);
                driver.Start();
                reopened = !driver.HasFailed() && state->standard->ReopenConverted();
                if (reopened)
                {
                    std::lock_guard<std::mutex> lock(state->headerMutex);
                    state->header = state->standard->GetMainHeader();
                    state->unconverted = false;
                    state->needsHeader = false;
                }
            }
            else if (state->needsHeader)
            {
                OctreeLayout layout;
                ready = OctreeLayout::Compute(source.GetSize(), driver.GetMaxBlockSize(), layout);
                if (ready)
                {
                    std::lock_guard<std::mutex> lock(state->headerMutex);
                    state->header = state->standard->GetMainHeader();
                    state->header.blockSize = layout.blockSize;
                    state->header.pyramidHeight = layout.pyramidHeight;
                    state->header.channels = source.GetChannelsCount();
                    state->header.dataType = source.GetDataType();
                    state->WriteHeader();
                    state->needsHeader = false;
                }
            }
            if (ready)
            {
                driver.SetInput(source);
                driver.SetOutput(state->project);
                driver.AddTimepoint();
            }
            if (reopened && state->project.GetFrameCount() > group)
                state->lastFrameSeconds = driver.GetElapsedTime();
            else
            {
                const std::string reason = driver.HasFailed() ? ": " + driver.GetFailureReason() : std::string();
                LogMessage(LogError, "Time point %d could not be converted from %s%s.", group, files.front().c_str(),
                           reason.c_str());
                ZVLOG_LOCATION();
                state->failedGroup = group;
            }
            --state->pending;
        }));
}

void LiveProjectBuilder::AddDummyTimepoint(int timepoint)
{
    State& state = *m_state;
    if (timepoint < 1)
        return;
    // The skipped time point shows its predecessor's bricks and costs no bytes.
    state.standard->CopyTimepointEntries(timepoint - 1, timepoint);
    {
        std::lock_guard<std::mutex> lock(state.headerMutex);
        state.header = state.standard->GetMainHeader();
        state.header.frameCount = timepoint + 1;
    }
    OverwriteProjectHeader();
    ++state.droppedFrames;
}

void LiveProjectBuilder::OverwriteProjectHeader()
{
    std::lock_guard<std::mutex> lock(m_state->headerMutex);
    m_state->WriteHeader();
}

void LiveProjectBuilder::AddDataFrame(const DataFrame& frame, bool* copied)
{
    std::shared_ptr<State> state = m_state;
    std::atomic_ref<bool> copiedFlag(*copied);
    if (!state->standard)
    {
        copiedFlag = true;
        return;
    }
    const ProjectIO::MainHeader header = state->standard->GetMainHeader();
    const Raster::DataType type = ProjectIO::DataTypeAndChannelToRasterType(
        static_cast<ProjectIO::DataType>(header.dataType), static_cast<ProjectIO::Channels>(header.channels));
    std::string problem;
    if (!CheckLiveFrame(frame.data, frame.dataByteSize, frame.dataSize, frame.channels, type, header.channels, problem))
    {
        LogMessage(LogError, "A pushed frame was refused: %s.", problem.c_str());
        ZVLOG_LOCATION();
        copiedFlag = true;
        return;
    }
    if (state->standard->RefusesNewBlocks())
    {
        // The host must not wait for a frame that is never copied.
        copiedFlag = true;
        return;
    }

    ++state->pending;
    copiedFlag = false;
    TaskManager::GetInstance().PushFront(new Task(
        [state, frame, copied, type, channelCount = header.channels](Task::OnComplete& onComplete)
        {
            Raster raster = CopyLiveFrame(frame.data, frame.dataSize, frame.channels, type, channelCount);
            std::atomic_ref<bool> copiedFlag(*copied);
            copiedFlag = true;

            ConversionDriver driver;
            driver.SetOutput(state->project);
            driver.AddImageFragment(raster, frame.transformation, frame.timepointIndex);
            state->lastFrameSeconds = driver.GetElapsedTime();
            --state->pending;
            onComplete = [state]
            {
                if (state->octreeDriver)
                    state->octreeDriver->ClearCache();
            };
        }));
}
