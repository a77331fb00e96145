// libFuzzer entry point for the block file: any file must open with a status that
// says what it is, and every brick of a file that opens must read or be refused,
// without reading out of bounds, looping or allocating beyond what the file's own
// bytes account for.
#include "FuzzSupport.h"

#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZvFuzz::PointUserFoldersAtScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const boost::filesystem::path path = ZvFuzz::Scratch() / "fuzz.zvg";
    ZvFuzz::WriteFile(path, ZvFuzz::Bytes(data, size));
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        if (!project.IsEmpty() && project.GetStatus() == ProjectIO::PS_VALID)
        {
            // Every brick the index lists, up to a bound the file does not choose.
            const uint64_t nodes = ProjectIO::BlockTree::NodesUpToLevel(project.GetTreeK(), project.GetPyramidHeight());
            const int frames = std::min(project.GetFrameCount(), 4);
            for (int frame = 0; frame < frames; ++frame)
                for (uint64_t node = 0; node < std::min<uint64_t>(nodes, 600); ++node)
                    project.GetBlockSynchronous(frame, static_cast<int>(node), project.GetReserver().Reserve(4096),
                                                false);
        }
        project.Close();
    }
    // The working database that opening made goes with the file.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(ProjectIO::GetWorkingDatabaseFolder(ZvFuzz::Scratch(), "fuzz"), ignored);
    return 0;
}
