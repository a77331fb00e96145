#pragma once

#include "foundation/voxels/DataProvider.h"
#include "projectfileio/Project.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ConversionDriverImpl;

// Turns an image source into the multi-resolution brick octree of a project: the
// leaves at full resolution, every inner node down-sampled by two from its eight
// children. The work runs on a private pool inside the project's RAM budget; the
// caller polls the progress. Copies share one conversion.
//
// Usage: SetInput, SetOutput (a created project that has not been initialised),
// optionally SetRAMLimit, then Start or StartAsynchronous, and poll GetPercentage
// until it reads 100; then HasFailed tells whether the project was written. A run
// that is refused or fails ends at 100 too, failed, with its reason.
class ConversionDriver
{
public:
    explicit ConversionDriver(bool labelMode = false);
    // Shares other's conversion and sets its label mode, for every holder.
    ConversionDriver(const ConversionDriver& other, bool labelMode = false);
    ConversionDriver& operator=(const ConversionDriver& other) = default;
    ~ConversionDriver();

    void SetInput(DataProvider input);
    void SetOutput(ProjectIO::Project project);
    // The budget of the output project's reserver; kept across the project's
    // initialisation. Nothing while no input is set.
    void SetRAMLimit(uint64_t bytes);
    // The output project's budget; 0 while no input is set.
    uint64_t GetRAMLimit() const;
    // Available physical memory in bytes.
    uint64_t GetFreeRAM() const;
    uint64_t GetMinimalNeededRAM() const;
    // The most voxels one brick may hold.
    uint64_t GetMaxBlockSize() const;

    // The whole conversion on the caller's thread.
    void Start();
    // The same on the driver's own thread; returns at once. A run still going is
    // waited for first.
    void StartAsynchronous();

    // Push mode, on an open, valid project. Appends the input (one time point of the
    // project's data type, channels and brick layout) as the project's next time
    // point; returns when it is written. An input that does not match is refused.
    void AddTimepoint();
    // Pastes a raster of the project's type into an existing time point; the
    // transformation maps fragment voxels to project voxels. Only the leaves the
    // fragment touches and their ancestors are rewritten.
    void AddImageFragment(const Raster& fragment, const glm::mat4& transformation, int frame);

    // 0 to 100; 100 once the run has ended, whether it succeeded or failed.
    float GetPercentage() const;
    // The last run ended without a finished project: it was refused (no input, no
    // output, nothing to convert) or bricks could not be read or written. Reset when
    // a run starts; set before the percentage reaches 100.
    bool HasFailed() const;
    // Why the last run failed, for the user; empty while it has not.
    std::string GetFailureReason() const;
    // Seconds since the run started.
    float GetElapsedTime() const;
    // Estimated seconds left.
    float GetRemainingTime() const;

    // Test seams: the brick-voxel ceiling that sizing uses (GetMaxBlockSize keeps
    // answering the standard one), and where the free-memory figure comes from.
    void SetBrickVoxelCeiling(uint64_t voxels);
    void SetFreeRAMSource(std::function<uint64_t()> source);

private:
    // A driver on an implementation it does not own, for the asynchronous thread.
    explicit ConversionDriver(ConversionDriverImpl* borrowed);

    // The body of Start: empty when the project was written, else why it was not.
    std::string Run();

    // Queues the leaf reads of the subtree at path (at depth, starting at offset).
    void Process(int path, int depth, glm::ivec3 offset, int frame);
    // Builds the leaves of one time point layer by layer from whole planes.
    void ProcessImagePlaneWise(int frame);

    std::shared_ptr<ConversionDriverImpl> m_impl;
};
