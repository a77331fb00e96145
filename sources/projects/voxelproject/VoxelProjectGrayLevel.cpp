#include "projects/voxelproject/VoxelProject.h"

#include "projects/voxelproject/GrayLevelEstimate.h"
#include "tqframework/logging/Logging.h"

// Each channel's total grey value, estimated once per project from the root block:
// every root voxel stands for 8^height voxels of the finest level.

void VoxelProject::EstimateTotalGrayValue()
{
    if (m_project.IsEmpty() || m_project.GetBlockSize() == glm::ivec3(0) || m_project.HasTotalGrayLevelEstimate())
        return;
    const Raster root = m_project.WaitForRootBlock(m_rootBlockWait);
    if (!root.Valid())
    {
        LogMessage(LogWarning, "The root block could not be read: the grey values of %s are not estimated.",
                   m_path.string().c_str());
        return;
    }
    const std::array<uint64_t, 4> sums =
        SumChannelSamples(root, m_project.GetDataType(), int(m_project.GetChannelCount()));
    const uint64_t scale = VoxelsPerRootVoxel(m_project.GetPyramidHeight());
    for (int channel = 0; channel < 4; ++channel)
        m_project.SetTotalGrayLevelEstimate(channel, sums[size_t(channel)] * scale);
}
