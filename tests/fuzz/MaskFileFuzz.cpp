// libFuzzer entry point for the mask octree file: the driver's opening (with its
// repair from the index backup) and the reader must refuse any file that is not a
// sound mask file, and read or refuse every block of one that is, without reading
// past the file's end or allocating beyond what its own bytes account for. The
// input is the backup's length (2 bytes), the backup, then the mask file.
#include "FuzzSupport.h"

#include "foundation/voxels/octree/MaskOctreeFile.h"
#include "projectfileio/MaskOctreeReader.h"
#include "support/GeometryOnlyProject.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::PointUserFoldersAtScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input = ZvFuzz::Bytes(data, size);
    const size_t backupLength = input.size() < 2 ? 0 : std::min<size_t>(uint8_t(input[0]) | uint8_t(input[1]) << 8,
                                                                        input.size() - 2);
    const std::string_view backup = input.substr(std::min<size_t>(2, input.size()), backupLength);
    const std::string_view mask = input.substr(std::min<size_t>(2 + backupLength, input.size()));

    const boost::filesystem::path folder = ZvFuzz::Scratch();
    // Blocks of 4 voxels, height 1: the geometry the seeds are made for.
    ProjectIO::Project project(std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(4), folder / "fuzz.zvg"));
    // The reader first, on the file as it came; then the opening, which may repair it.
    ZvFuzz::WriteFile(folder / "fuzz.zvk", mask);
    {
        MaskOctreeReader reader;
        reader.Init(project, ProjectIO::UINT8, 1, glm::ivec3(4), 1, 1);
        for (int node = 0; node < 9; ++node)
            reader.GetBlock(0, node, MemoryReservation());
        for (int level = 0; level <= 1; ++level)
            for (const glm::vec3 point : {glm::vec3(1, 1, 1), glm::vec3(7, 2, 5), glm::vec3(-9, 99, 3)})
            {
                int shown = level;
                reader.GetBlockByPoint(0, shown, point);
            }
    }
    if (backupLength > 0)
        ZvFuzz::WriteFile(folder / "fuzz.mib", backup);
    else
        boost::filesystem::remove(folder / "fuzz.mib");
    {
        MaskOctreeFile file;
        file.Bind(project, 8, 1, 1, glm::ivec3(4));
        for (int node = 0; node < 9; ++node)
            file.GetBlockReference(node);
        file.AppendIndex(true);
    }
    return 0;
}
