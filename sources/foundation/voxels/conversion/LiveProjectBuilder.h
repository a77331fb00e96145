#pragma once

#include "projectfileio/Project.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IOctreeCache;

namespace TQ::Platform
{
class IFileReadiness;
}

// Grows an open project while an acquisition runs. In folder mode every complete
// group of "liveFilesPerImage" TIFF files (one per channel) in the project's
// "liveDirectory" becomes the next time point; when the builder falls behind, the
// groups between are filled with copies of their predecessors and the newest one is
// converted. In push mode the host hands over frames of raw voxels that are pasted
// into a time point. Conversions run at the front of the process-wide pool.
//
// Copies share one builder. Destroying the last copy while a conversion runs is
// safe: the task keeps what it needs and no longer touches the octree driver.
class LiveProjectBuilder
{
public:
    // One frame pushed by the host.
    struct DataFrame
    {
        // The voxels, the caller's until the builder reports them copied.
        uint8_t* data = nullptr;
        // Bytes readable at data; a frame shorter than its description is refused.
        uint64_t dataByteSize = 0;
        glm::ivec3 dataSize{0};
        int timepointIndex = 0;
        // For each channel present in data, the project channel it belongs to.
        std::vector<int> channels;
        // Frame voxel coordinates to project voxel coordinates.
        glm::mat4 transformation{1.0f};
    };

    LiveProjectBuilder(ProjectIO::Project project, IOctreeCache* octreeDriver);
    ~LiveProjectBuilder();
    LiveProjectBuilder(const LiveProjectBuilder&) = default;
    LiveProjectBuilder& operator=(const LiveProjectBuilder&) = default;

    // One poll of the live folder; on the frame thread, normally every frame.
    void Update();
    // Queues one frame. *copied is false at once and becomes true when the bytes have
    // been copied (at once for a refused frame); the caller may release them then.
    void AddDataFrame(const DataFrame& frame, bool* copied);
    // Conversion time of the last frame in seconds; -1 before the first.
    float GetLastFrameSeconds() const;
    // Time points filled as copies of their predecessors.
    int GetDroppedFramesCount() const;
    // Whether a conversion is queued or running.
    bool IsBusy() const;

    // Test seam: where the completeness of the live folder's files comes from.
    void SetFileReadiness(std::shared_ptr<TQ::Platform::IFileReadiness> readiness);

    struct State;

private:
    void AddTimepoint(const std::vector<std::string>& files);
    void AddDummyTimepoint(int timepoint);
    void OverwriteProjectHeader();

    std::shared_ptr<State> m_state;
    // Shared by the copies only, not by running tasks: its end detaches the driver.
    std::shared_ptr<void> m_owner;
};
