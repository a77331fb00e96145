// Writes the block file fuzzer's seeds: small finished projects as the converter
// leaves them, one 8-bit single-channel project of two time points and one 16-bit
// project of two pyramid levels. Usage: fuzz_block_file_seed <folder>
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
bool WriteSeed(const boost::filesystem::path& folder, const std::string& name, ProjectIO::DataType type,
               Raster::DataType rasterType, int height, int frames)
{
    const glm::ivec3 blockSize(4, 4, 4);
    ProjectIO::Project project = ProjectIO::CreateProject(folder / "work", name);
    project.Init(type, ProjectIO::SingleChannel, blockSize, frames, height);
    const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(project.GetTreeK(), height));
    for (int frame = 0; frame < frames; ++frame)
        for (int node = 0; node < nodes; ++node)
        {
            Raster block = Raster::ConstructEmpty(rasterType, blockSize);
            std::memset(block.GetData(), (frame * 31 + node * 7) & 0xFF, block.GetDataSize());
            project.AddBlock(block, frame, node, project.GetReserver().Reserve(4096), false);
        }
    project.FinilizeConversion();
    const boost::filesystem::path file = project.GetPathToZvgFile();
    project.Close();
    boost::system::error_code error;
    boost::filesystem::copy_file(file, folder / (name + ".zvg"), boost::filesystem::copy_options::overwrite_existing,
                                 error);
    return !error;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzz_block_file_seed <folder>\n");
        return 2;
    }
    const boost::filesystem::path folder = argv[1];
    boost::filesystem::create_directories(folder / "work");
    const bool written = WriteSeed(folder, "frames", ProjectIO::UINT8, Raster::R8, 1, 2) &&
                         WriteSeed(folder, "levels", ProjectIO::UINT16, Raster::R16, 2, 1);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder / "work", ignored);
    return written ? 0 : 1;
}
