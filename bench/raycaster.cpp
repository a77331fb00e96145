// Ray caster benchmark: a 256 x 256 grid of rays with 256 samples each crosses a
// slab 64 voxels thick inside a 256^3 volume; the measurement (surface detection,
// median filter, surfaces, thickness and the classification of the box region)
// runs once, as the frame thread runs it. Prints the time of each step, the time
// against a 90 Hz frame, the level the region was read at and peak resident memory.
//
// Usage: raycaster [--rays N] [--samples S]

#include "BenchClock.h"

#include "foundation/raycaster/RayCaster.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kEdge = 256;
constexpr int kSlabLow = 96;
constexpr int kSlabHigh = 160;
constexpr double kFrameSeconds = 1.0 / 90.0;

uint8_t Voxel(int x, int y, int z)
{
    if (y < kSlabLow || y >= kSlabHigh)
        return 0;
    return (x * 7 + y * 3 + z * 5) % 10 < 3 ? 0 : 180;
}

// The volume as the ray caster reads it: a 256^3 8-bit cube of unit voxels with a
// pyramid of 8 levels, every level taking every 2^k-th voxel.
class BenchVolume final : public IRayCasterHost
{
public:
    bool GetVolume(RayCasterVolume& volume) override
    {
        volume.voxelSize = glm::vec3(1.0f);
        volume.stackSize = glm::vec3(static_cast<float>(kEdge));
        volume.unit = "\xCE\xBCm";
        volume.medianFilterSize = 3;
        volume.pyramidHeight = 8;
        volume.voxelType = Raster::R8;
        return true;
    }

    Raster ReadRegion(int level, const glm::vec3& origin, const glm::vec3& size) override
    {
        const int step = 1 << (8 - level);
        const glm::ivec3 o(origin), n(glm::max(size / static_cast<float>(step), glm::vec3(0.0f)));
        Raster raster = Raster::ConstructEmpty(Raster::R8, n);
        for (int z = 0; z < n.z; ++z)
            for (int y = 0; y < n.y; ++y)
            {
                uint8_t* row = raster.GetScanLinePtr(y, z, true);
                for (int x = 0; x < n.x; ++x)
                {
                    const glm::ivec3 p = o + glm::ivec3(x, y, z) * step;
                    const bool inside = glm::all(glm::greaterThanEqual(p, glm::ivec3(0))) &&
                                        glm::all(glm::lessThan(p, glm::ivec3(kEdge)));
                    row[x] = inside ? Voxel(p.x, p.y, p.z) : 0;
                }
            }
        ++reads;
        return raster;
    }

    int reads = 0;
};
} // namespace

int main(int argc, char** argv)
{
    int rays = 256, samples = 256;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--rays") == 0)
            rays = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--samples") == 0)
            samples = std::atoi(argv[i + 1]);
    }
    if (rays < 2 || samples < 2)
    {
        std::fprintf(stderr, "usage: raycaster [--rays N>=2] [--samples S>=2]\n");
        return 1;
    }

    // The box spans the whole cube, its rays running down the y axis.
    const float half = kEdge / 2.0f;
    const glm::mat4 box = glm::scale(glm::mat4(1.0f), glm::vec3(half * 0.999f, half, half * 0.999f));
    std::vector<std::vector<float>> values(static_cast<size_t>(rays) * rays, std::vector<float>(samples, 0.0f));
    const std::vector<std::vector<float>> weights(values.size(), std::vector<float>(samples, 1.0f));
    for (size_t r = 0; r < values.size(); ++r)
        for (int j = 0; j < samples; ++j)
        {
            const float y = half - (2.0f * j + 1.0f) / samples * half + half;
            // A little per-ray ripple so the surfaces are not flat.
            const float ripple = static_cast<float>(r % 5);
            values[r][static_cast<size_t>(j)] = y >= kSlabLow + ripple && y < kSlabHigh - ripple ? 126.0f : 0.0f;
        }

    BenchVolume volume;
    RayCaster caster(&volume);
    caster.SetModelMatrix(box);
    auto start = std::chrono::steady_clock::now();
    caster.SetBlockRanges(values, values, weights);
    const double intake = Seconds(start);
    start = std::chrono::steady_clock::now();
    caster.DetectSurfaces();
    const double measure = Seconds(start);

    std::printf("rays %d x %d, %d samples each, over a %d^3 volume\n", rays, rays, samples, kEdge);
    std::printf("sample intake            %9.1f ms\n", intake * 1e3);
    std::printf("detect, filter, surfaces,\n  thickness, classify     %9.1f ms (%.1f frames at 90 Hz)\n", measure * 1e3,
                measure / kFrameSeconds);
    const glm::ivec3 read = caster.GetRegionReadSize();
    std::printf("region read %d x %d x %d voxels, %d levels up, %d read(s)\n", read.x, read.y, read.z,
                caster.GetRegionLevelsUp(), volume.reads);
    std::printf("thickness %.2f, porosity %.3f, average gray %.1f, misses %d\n", caster.GetAvgThickness(),
                caster.GetPorosity(), caster.GetAvgGray(), caster.GetMissCount());
    std::printf("peak resident memory     %9.1f MiB\n", PeakResidentBytes() / (1024.0 * 1024.0));
    return caster.AreResultsAvailable() ? 0 : 2;
}
