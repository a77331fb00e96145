#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "projectfileio/Project.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MaskOctreeReader;
class RoomManager;

// Reads boxes of a project's mask octree as single rasters, and exports a box of
// the image and of its mask labels as numbered single-slice TIFF series (folders
// "Mask" and "Image" under the caller's prefix) in one urgent background task.
// With an owner room, the export's progress shows on the room's progress bar.
//
// The one mask reader is shared by the export task and direct GetCustomBlock calls
// and is guarded by its mutex, so a direct call waits while a slice is read.
class MaskOctreeRasterExtractor
{
public:
    explicit MaskOctreeRasterExtractor(RoomManager* owner = nullptr);
    // Cancels a running export and waits for its task to end.
    ~MaskOctreeRasterExtractor();
    MaskOctreeRasterExtractor(const MaskOctreeRasterExtractor&) = delete;
    MaskOctreeRasterExtractor& operator=(const MaskOctreeRasterExtractor&) = delete;

    // Schedules the export of the box at offset with size (the whole image when
    // size is (0,0,0)) and returns at once. The image series holds the listed
    // channels; an empty list writes no image series.
    void ExportTiffFile(ProjectIO::Project project, std::string& prefix, std::vector<int> channels,
                        bool exportMask = true, glm::ivec3 offset = glm::ivec3(0), glm::ivec3 size = glm::ivec3(0));
    // The mask labels (R16) of the box [corner, corner + size) of full-resolution
    // voxels, read at the frame and octree level; zeros where no mask is stored or
    // the box leaves the volume.
    Raster GetCustomBlock(ProjectIO::Project project, int frame, int level, glm::vec3 corner, glm::vec3 size);
    // Asks a running export to stop before its next slice.
    void SetShouldCancel(bool cancel);

private:
    struct ExportJob;
    void RunExport(const ExportJob& job);
    bool Cancelled();
    void EndExport();
    // Opens the project's mask file as the extractor's reader; the reader mutex is held.
    void OpenReader(ProjectIO::Project& project, int frameCount);
    void ShowProgress(float fraction);

    RoomManager* m_owner = nullptr;
    std::unique_ptr<MaskOctreeReader> m_maskReader;
    // The project whose mask file the reader holds.
    ProjectIO::Project m_readerProject{nullptr};
    std::atomic<bool> m_cancel{false};
    std::mutex m_readerMutex;
    // Exports queued or running, so that destruction waits for them.
    std::mutex m_exportMutex;
    std::condition_variable m_exportEnded;
    int m_exports = 0;
};
