#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ZvTest
{
// A finished one-block project of constant voxels in the folder (16^3 and one channel
// unless another size or channel count is asked for), closed again.
inline boost::filesystem::path WriteTinyProject(const boost::filesystem::path& folder, const std::string& name,
                                                const glm::ivec3& size = glm::ivec3(16), int channels = 1)
{
    ProjectIO::Project project = ProjectIO::CreateProject(folder, name);
    project.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), size, 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), size);
    std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(200));
    MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    project.AddBlock(block, 0, 0, reservation, false);
    project.FinilizeConversion();
    project.Close();
    return folder / name;
}

// A finished one-block 16-bit project of 32^3 voxels, closed again: a floor of 100 with
// a cube in the middle at the given brightest value, as a 12-bit camera fills a 16-bit
// type.
inline boost::filesystem::path WriteSixteenBitProject(const boost::filesystem::path& folder, const std::string& name,
                                                      uint16_t brightest)
{
    const glm::ivec3 size(32);
    ProjectIO::Project project = ProjectIO::CreateProject(folder, name);
    project.Init(ProjectIO::UINT16, ProjectIO::Channels(1), size, 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), size);
    auto* voxels = reinterpret_cast<uint16_t*>(block.GetData());
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                const bool inside = std::min({x, y, z}) >= 8 && std::max({x, y, z}) < 24;
                voxels[(size_t(z) * size.y + size_t(y)) * size.x + size_t(x)] = inside ? brightest : 100;
            }
    MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    project.AddBlock(block, 0, 0, reservation, false);
    project.FinilizeConversion();
    project.Close();
    return folder / name;
}

inline boost::filesystem::path WriteTextFile(const boost::filesystem::path& folder, const std::string& name)
{
    boost::filesystem::ofstream(folder / name) << "not a project\n";
    return folder / name;
}
} // namespace ZvTest
