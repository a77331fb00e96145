#pragma once

#include <glm/vec3.hpp>

#include <memory>

class Raster;

// A filter over one block of the volume on the GPU. The synchronous Process is the
// one every filter has; the asynchronous slots report a failed assertion unless a
// filter overrides them. Frame thread only.
class IFilter
{
public:
    // voxelSize: the project's voxel size; threshold: normalised intensity 0..1.
    IFilter(const glm::vec3& voxelSize, float threshold) : m_voxelSize(voxelSize), m_threshold(threshold) {}
    virtual ~IFilter() = default;

    IFilter(const IFilter&) = delete;
    IFilter& operator=(const IFilter&) = delete;

    virtual std::shared_ptr<Raster> Process() = 0;
    virtual void ProcessAsync();
    virtual bool IsAsyncFinished();
    virtual void WaitAsync();

    const glm::vec3& GetVoxelSize() const { return m_voxelSize; }
    float GetThreshold() const { return m_threshold; }

protected:
    glm::vec3 m_voxelSize;
    float m_threshold;
};
