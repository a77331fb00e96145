#pragma once

#include "foundation/memorymanagement/MemoryReserver.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/Project.h"
#include "projectfileio/ProjectCreation.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <string>

namespace ZvTest
{
// A finished one-block project of 16^3 constant voxels in the folder, closed again.
inline boost::filesystem::path WriteTinyProject(const boost::filesystem::path& folder, const std::string& name)
{
    constexpr int kEdge = 16;
    ProjectIO::Project project = ProjectIO::CreateProject(folder, name);
    project.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(kEdge), 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(kEdge));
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
