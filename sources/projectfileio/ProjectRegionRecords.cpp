#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "projectfileio/ProjectMeta.h"

#include <string>

namespace
{
std::string RecordName(const char* family, int regionId)
{
    return family + std::to_string(regionId);
}
} // namespace

glm::vec3 ProjectMeta::GetMinROIPoint(const std::string& experiment, int regionId)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(RecordName("roiMeta::", regionId), key))
        return glm::vec3(0.0f);
    return m_dbAccessor.Read(key, ROIManager::RoiMeta()).bb.first;
}

glm::vec3 ProjectMeta::GetMaxROIPoint(const std::string& experiment, int regionId)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(RecordName("roiMeta::", regionId), key))
        return glm::vec3(0.0f);
    return m_dbAccessor.Read(key, ROIManager::RoiMeta()).bb.second;
}

bool ProjectMeta::SetMaskRaster(Raster raster, int regionId, const std::string& experiment,
                                const glm::ivec3& blockSize)
{
    std::string key;
    if (!SelectExperiment(experiment) || !m_dbAccessor.MakeKey(RecordName("roiMask::", regionId), key))
        return false;
    // A raster whose bytes do not cover its size resizes to nothing: that is no mask.
    const Raster mask = raster.Resize(blockSize, false);
    if (mask.GetSize() != blockSize)
        return false;
    return m_dbAccessor.Write(key, mask);
}
