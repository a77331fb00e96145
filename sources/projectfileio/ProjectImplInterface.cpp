#include "projectfileio/ProjectImplInterface.h"

#include "tqframework/logging/Logging.h"

#include <leveldb/options.h>

namespace ProjectIO
{
ProjectImplInterface::~ProjectImplInterface() = default;

Raster ProjectImplInterface::GetBlock(int frame, int path, bool request)
{
    return GetBlock(frame, path, request, [] { return true; });
}

Raster ProjectImplInterface::GetBlockWithMask(int frame, int path, uint64_t, bool request,
                                              std::function<bool()> stillWanted)
{
    return GetBlock(frame, path, request, std::move(stillWanted));
}

Raster ProjectImplInterface::GetMaskBlockRaster(int)
{
    return Raster();
}

void ProjectImplInterface::GetMaskBlock(int, uint64_t, bool, std::function<bool()>) {}

void ProjectImplInterface::DeleteAllMaskBlocks() {}

std::string ProjectImplInterface::GetProjectHash() const
{
    return std::string();
}

boost::filesystem::path ProjectImplInterface::GetPathToZvkFile() const
{
    return boost::filesystem::path();
}

void ProjectImplInterface::SetMaskFile(const TQ::FileHandle&) {}

std::mutex* ProjectImplInterface::GetMaskFileMutex()
{
    return nullptr;
}

glm::vec3 ProjectImplInterface::GetProjectDimensions(glm::vec3 scale)
{
    const int height = GetPyramidHeight();
    const glm::ivec3 blockSize = GetBlockSize();
    // Integer extent first; heights past 30 levels cannot describe a real volume.
    const int64_t blocksPerAxis = height >= 0 && height < 31 ? (int64_t{1} << height) : 0;
    return glm::vec3(static_cast<float>(blocksPerAxis * blockSize.x) * scale.x,
                     static_cast<float>(blocksPerAxis * blockSize.y) * scale.y,
                     static_cast<float>(blocksPerAxis * blockSize.z) * scale.z);
}

CoordinateFrame ProjectImplInterface::ProjectFrame()
{
    CoordinateFrame frame(GetVoxelSize(), GetProjectDimensions(glm::vec3(1.0f)));
    frame.SetOrigin(CoordinateFrame::BottomLeft);
    return frame;
}

bool ProjectImplInterface::DoesBlockExist(int, int)
{
    return true;
}

bool ProjectImplInterface::InitDB(const leveldb::Options& options)
{
    std::string error;
    if (!m_dbAccessor.OpenDatabase(options, &error))
    {
        LogMessage(LogError, "%s", error.c_str());
        LogSourceLocation("sources/projectfileio/projectimplinterface", __LINE__);
        return false;
    }
    m_dbAccessor.AddExperiment("default");
    return true;
}
} // namespace ProjectIO
