#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"

#include "capture/ImageFiles.h"
#include "datalibraries/SafeFileName.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/MaskOctreeReader.h"
#include "room/RoomManager.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>
#include <glm/vector_relational.hpp>

#include <cstdio>
#include <memory>

// Everything the export task needs, copied when it is scheduled.
struct MaskOctreeRasterExtractor::ExportJob
{
    bool exportMask = true;
    glm::ivec3 dimensions{0};
    ProjectIO::Project project{nullptr};
    glm::vec3 origin{0.0f};
    std::string prefix;
    bool exportBoth = false;
    bool exportImage = false;
    std::vector<int> channels;
    // The project name reduced to one file-name component.
    std::string name;
};

namespace
{
// Creates the folder with its missing parents; false (logged) when it cannot be made.
bool MakeFolder(const std::string& folder)
{
    const boost::filesystem::path path = StringToPath(folder);
    boost::system::error_code error;
    if (boost::filesystem::is_directory(path, error))
        return true;
    boost::filesystem::create_directories(path, error);
    if (error || !boost::filesystem::is_directory(path, error))
    {
        LogMessage(LogError, "The export folder %s cannot be created.", folder.c_str());
        return false;
    }
    return true;
}

std::string SlicePath(const std::string& prefix, const char* series, const std::string& name, int channel, int z)
{
    char file[64];
    std::snprintf(file, sizeof(file), "_C-%d_Z-%05d.tiff", channel, z);
    return prefix + series + "/" + name + file;
}

// WriteTiffFile reports nothing back: a slice that is not on disk afterwards failed.
bool WriteSlice(const Raster& slice, int channels, const std::vector<int>* channelList, const std::string& path)
{
    boost::system::error_code error;
    boost::filesystem::remove(StringToPath(path), error);
    if (channelList)
        WriteTiffFile(slice, channels, *channelList, path, false);
    else
        WriteTiffFile(slice, channels, path, false);
    if (boost::filesystem::is_regular_file(StringToPath(path), error))
        return true;
    LogMessage(LogError, "The slice %s was not written.", path.c_str());
    return false;
}

bool IsInside(const glm::vec3& origin, const glm::ivec3& dimensions, const glm::ivec3& volume)
{
    const glm::vec3 end = origin + glm::vec3(dimensions);
    return origin.x >= 0 && origin.y >= 0 && origin.z >= 0 && end.x <= static_cast<float>(volume.x) &&
           end.y <= static_cast<float>(volume.y) && end.z <= static_cast<float>(volume.z);
}
} // namespace

void MaskOctreeRasterExtractor::ShowProgress(float fraction)
{
    if (!m_owner)
        return;
    RoomManager* room = m_owner;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([room, fraction] { room->UpdateProgressBar(fraction); }));
}

bool MaskOctreeRasterExtractor::Cancelled()
{
    if (!m_cancel.exchange(false))
        return false;
    LogMessage(LogInfo, "The image and mask export was cancelled.");
    return true;
}

void MaskOctreeRasterExtractor::EndExport()
{
    if (m_owner)
    {
        RoomManager* room = m_owner;
        TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([room] { room->CloseProgressBar(); }));
    }
    std::lock_guard<std::mutex> lock(m_readerMutex);
    m_maskReader.reset();
    m_readerProject = ProjectIO::Project(nullptr);
}

void MaskOctreeRasterExtractor::ExportTiffFile(ProjectIO::Project project, std::string& prefix,
                                               std::vector<int> channels, bool exportMask, glm::ivec3 offset,
                                               glm::ivec3 size)
{
    if (project.IsEmpty())
    {
        LogMessage(LogError, "No project to export.");
        return;
    }
    if (glm::any(glm::lessThan(size, glm::ivec3(0))) || glm::any(glm::greaterThan(size, glm::ivec3(1 << 20))))
    {
        LogMessage(LogError, "The export box size (%d, %d, %d) cannot be exported.", size.x, size.y, size.z);
        return;
    }
    auto job = std::make_shared<ExportJob>();
    job->origin = size == glm::ivec3(0) ? glm::vec3(0.0f) : glm::vec3(offset);
    job->dimensions = size;
    if (job->dimensions == glm::ivec3(0))
        job->dimensions = project.GetUnpaddedImageDimensions();
    if (job->dimensions == glm::ivec3(0))
        job->dimensions = project.GetProjectDimensionsInUnitVoxels();
    job->exportMask = exportMask;
    job->exportImage = !channels.empty();
    job->exportBoth = job->exportMask && job->exportImage;
    job->project = project;
    job->prefix = prefix;
    job->channels = std::move(channels);
    job->name = DataLibraries::SafeFileName(project.GetProjectName());
    if (!IsInside(job->origin, job->dimensions, project.GetProjectDimensionsInUnitVoxels()))
        LogMessage(LogWarning, "The export box (%d, %d, %d) + (%d, %d, %d) leaves the volume; its outside is zero.",
                   offset.x, offset.y, offset.z, job->dimensions.x, job->dimensions.y, job->dimensions.z);

    if (job->exportMask)
    {
        {
            std::lock_guard<std::mutex> lock(m_readerMutex);
            OpenReader(project, 0);
            if (!m_maskReader->HasIndex() && boost::filesystem::exists(project.GetPathToZvkFile()))
                LogMessage(LogError, "The mask file %s cannot be read: the mask series holds zeros.",
                           project.GetPathToZvkFile().string().c_str());
        }
        MakeFolder(prefix + "Mask");
    }
    if (job->exportImage)
        MakeFolder(prefix + "Image");

    m_cancel = false;
    {
        std::lock_guard<std::mutex> lock(m_exportMutex);
        ++m_exports;
    }
    // Ends the count also when the pool drops the task unrun.
    std::shared_ptr<void> ended(nullptr,
                                [this](void*)
                                {
                                    std::lock_guard<std::mutex> lock(m_exportMutex);
                                    --m_exports;
                                    m_exportEnded.notify_all();
                                });
    TaskManager::GetInstance().PushFront(
        new Task([this, job, ended](Task::OnComplete&) { RunExport(*job); }));

    if (m_owner)
        m_owner->OpenProgressBar(exportMask ? "Exporting Image and Mask Data" : "Exporting Image Data");
}

void MaskOctreeRasterExtractor::RunExport(const ExportJob& job)
{
    const int n = job.dimensions.z;
    const glm::vec3 sliceSize(static_cast<float>(job.dimensions.x), static_cast<float>(job.dimensions.y), 1.0f);
    const int height = job.project.GetPyramidHeight();
    int failed = 0;

    if (job.exportMask)
        for (int z = 0; z < n; ++z)
        {
            if (Cancelled())
                return EndExport();
            const glm::vec3 corner(job.origin.x, job.origin.y, job.origin.z + static_cast<float>(z));
            const Raster slice = GetCustomBlock(job.project, 0, height, corner, sliceSize);
            if (!WriteSlice(slice, 1, nullptr, SlicePath(job.prefix, "Mask", job.name, 0, z)))
                ++failed;
            const float progress = static_cast<float>(z) / static_cast<float>(n);
            ShowProgress(job.exportBoth ? progress * 0.5f : progress);
        }

    if (job.exportImage)
    {
        const int channels = job.project.GetChannelCount();
        const bool allChannels = static_cast<size_t>(channels) == job.channels.size();
        for (int z = 0; z < n; ++z)
        {
            if (Cancelled())
                return EndExport();
            const glm::vec3 corner(job.origin.x, job.origin.y, job.origin.z + static_cast<float>(z));
            const Raster slice = ::GetCustomBlock(job.project, 0, height, corner, sliceSize, true);
            if (!WriteSlice(slice, channels, allChannels ? nullptr : &job.channels,
                            SlicePath(job.prefix, "Image", job.name, 1, z)))
                ++failed;
            const float progress = static_cast<float>(z) / static_cast<float>(n);
            ShowProgress(job.exportBoth ? (progress + 1.0f) * 0.5f : progress);
        }
    }
    if (failed > 0)
        LogMessage(LogError, "The export to %s ended with %d slices not written.", job.prefix.c_str(), failed);
    EndExport();
}
