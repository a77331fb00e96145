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

inline boost::filesystem::path WriteTextFile(const boost::filesystem::path& folder, const std::string& name)
{
    boost::filesystem::ofstream(folder / name) << "not a project\n";
    return folder / name;
}
} // namespace ZvTest
