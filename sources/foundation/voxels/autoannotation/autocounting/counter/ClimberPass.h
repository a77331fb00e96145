#pragma once

#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class Raster;
class VoxelGrid;

// Turns a tile's 8-bit distance field into candidate points at its local maxima
// (world coordinates, the volume centred on the origin) and merges candidates that
// overlap as spheres of the kernel's radius into one point each.
class ClimberPass
{
public:
    // An end value at least this large marks a point inside an object.
    static constexpr int kAcceptedValue = 128;
    // Steps after the first window of one climb.
    static constexpr int kMaxSteps = 200;

    // kernelExtent: the kernel in full-resolution voxels, at least 1 per axis.
    ClimberPass(const glm::vec3& voxelSize, const glm::vec3& kernelExtent);

    ClimberPass(const ClimberPass&) = delete;
    ClimberPass& operator=(const ClimberPass&) = delete;

    void Setup(std::shared_ptr<VoxelGrid> grid, std::shared_ptr<Raster> raster, const glm::vec3& centre,
               const glm::vec3& scale);

    // Climbs the tile set up last on the GPU and merges its candidates. Frame thread.
    std::vector<glm::vec3> Run();
    // Climbs one tile on the CPU without merging. Any thread.
    std::vector<glm::vec3> ClimbOnCpu(const Raster& raster, const glm::vec3& centre, const glm::vec3& scale) const;
    std::vector<glm::vec3> FilterPoints(const std::vector<glm::vec3>& candidates);

    // Any thread.
    float GetProgress() const;

    // The climb window's reach per axis for a tile whose voxels measure scale.
    glm::ivec3 Window(const glm::vec3& scale) const;
    // Intersection over union of two spheres of radius r whose centres are d apart.
    static float Overlap(float d, float r);

private:
    std::vector<glm::vec3> ClimbOnGpu();
    void StartStage(uint64_t total);

    std::shared_ptr<VoxelGrid> m_grid;
    std::shared_ptr<Raster> m_raster;
    const glm::vec3 m_voxelSize;
    const glm::vec3 m_kernelExtent;
    glm::vec3 m_scale{0.0f};
    glm::vec3 m_centre{0.0f};
    std::atomic<float> m_progressBase{0.0f};
    std::atomic<uint64_t> m_progressDone{0};
    std::atomic<uint64_t> m_progressTotal{1};
};
