// Mask statistics benchmark: writes a 512 x 512 x 512 two-channel 8-bit project
// with a mask file of a few hundred masks (alternate cells of a 72-voxel grid), then
// times one whole-volume MaskStatsCalculator::Calculate and prints voxels per
// second and the peak resident memory.
//
// Usage: mask_stats [--size N] [--keep <folder>]

#include "BenchClock.h"

#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"
#include "foundation/voxels/octree/MaskOctreeFile.h"
#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/MaskFileLayout.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/Record.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fs = boost::filesystem;

namespace
{
constexpr int kCell = 72;

uint16_t Label(glm::ivec3 p)
{
    const glm::ivec3 c = p / kCell;
    return (c.x + c.y + c.z) % 2 ? static_cast<uint16_t>(1 + c.x + 8 * c.y + 64 * c.z) : 0;
}

// Writes each reserved record with the labels of its node at the finest level.
class LabelWriter final : public IMaskBlockWriter
{
public:
    LabelWriter(ProjectIO::Project project, MaskOctreeFile& file) : m_project(std::move(project)), m_file(file) {}

    void AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize) override
    {
        const int height = m_project.GetPyramidHeight();
        const glm::ivec3 block = m_project.GetBlockSize();
        const glm::ivec3 maskBlock = ProjectIO::MaskFileLayout::BlockSize(block);
        const size_t stride = static_cast<size_t>((2 * maskBlock.x + 3) / 4 * 4);
        const int first = static_cast<int>(ProjectIO::BlockTree::FirstPathOfLevel(8, height));
        const glm::ivec3 origin(GetBlockOffset(m_project, 0, height, id - first));
        ProjectIO::Record record;
        record.dataSize = static_cast<int32_t>(payloadSize);
        record.pyramidPath = id;
        record.payloadKind = ProjectIO::IO_PAYLOAD_MASK;
        record.data.reset(new char[payloadSize]());
        for (int z = 0; z < block.z; ++z)
            for (int y = 0; y < block.y; ++y)
                for (int x = 0; x < block.x; ++x)
                {
                    const uint16_t label = Label(origin + glm::ivec3(x, y, z));
                    std::memcpy(record.data.get() + (static_cast<size_t>(z) * maskBlock.y + y) * stride + 2 * x,
                                &label, 2);
                }
        TQ::FileHandle out =
            TQ::FileSystem::OpenFile(m_file.GetPath(), TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
        out.Seek(offset);
        record.Write(out);
        out.Flush();
        m_file.AppendIndex(false);
    }

private:
    ProjectIO::Project m_project;
    MaskOctreeFile& m_file;
};

void WriteProject(const fs::path& folder, int size)
{
    const glm::ivec3 block(64);
    int height = 0;
    while ((64 << height) < size)
        ++height;
    ProjectIO::Project project = ProjectIO::CreateProject(folder, "bench");
    project.Init(ProjectIO::UINT8, ProjectIO::TwoChannels, block, 1, height);
    const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
    const int first = static_cast<int>(ProjectIO::BlockTree::FirstPathOfLevel(8, height));
    for (int node = 0; node < nodes; ++node)
    {
        Raster raster = Raster::ConstructEmpty(Raster::RG8, block);
        if (node >= first)
        {
            const glm::ivec3 origin(GetBlockOffset(project, 0, height, node - first));
            for (int z = 0; z < block.z; ++z)
                for (int y = 0; y < block.y; ++y)
                {
                    uint8_t* row = raster.GetScanLinePtr(y, z, true);
                    for (int x = 0; x < block.x; ++x)
                    {
                        const glm::ivec3 p = origin + glm::ivec3(x, y, z);
                        row[2 * x] = static_cast<uint8_t>(p.x ^ p.y ^ p.z);
                        row[2 * x + 1] = static_cast<uint8_t>(p.x + p.y + p.z);
                    }
                }
        }
        const uint64_t bytes = raster.GetDataSize() + LZ4_compressBound(static_cast<int>(raster.GetDataSize())) + 8;
        MemoryReservation reservation = project.GetReserver().Reserve(bytes);
        project.AddBlock(raster, 0, node, reservation, false);
    }
    project.FinilizeConversion();
    project.Close();

    ProjectIO::Project opened = ProjectIO::OpenProject(folder / "bench" / "bench.zvg");
    MaskOctreeFile file;
    file.Bind(opened, 8, 1, height, block);
    LabelWriter writer(opened, file);
    for (int node = first; node < nodes; ++node)
        file.AppendBlock(node, &writer);
    file.Unbind();
    opened.Close();
}
} // namespace

int main(int argc, char** argv)
{
    int size = 512;
    std::string keep;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--size" && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else
        {
            std::fprintf(stderr, "Usage: mask_stats [--size N] [--keep <folder>]\n");
            return 2;
        }
    }
    const fs::path folder = keep.empty() ? fs::temp_directory_path() / fs::unique_path("mask_stats_%%%%%%") : fs::path(keep);
    fs::create_directories(folder);

    auto start = std::chrono::steady_clock::now();
    WriteProject(folder, size);
    std::printf("project written in %.1f s\n", Seconds(start));

    ProjectIO::Project project = ProjectIO::OpenProject(folder / "bench" / "bench.zvg");
    MaskStatsCalculator calculator(project);
    std::string experiment = "default";
    start = std::chrono::steady_clock::now();
    const bool finished = calculator.Calculate(experiment, true);
    const double seconds = Seconds(start);
    const uint64_t voxels = calculator.GetNumVoxelsProcessed();
    std::printf("Calculate: %s, %llu voxels, %zu masks, %.2f s, %.1f Mvoxels/s, peak %.0f MB\n",
                finished ? "finished" : "FAILED", static_cast<unsigned long long>(voxels),
                calculator.GetResults().size(), seconds, static_cast<double>(voxels) / seconds / 1e6,
                static_cast<double>(PeakResidentBytes()) / 1e6);
    project.Close();
    if (keep.empty())
        fs::remove_all(folder);
    return finished ? 0 : 1;
}
