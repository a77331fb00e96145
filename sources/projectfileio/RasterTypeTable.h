#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"

#include <string>

// Translation between a project's sample type and channel count and the single
// voxel layout of a raster. Unknown inputs give -1 (or the empty name).
namespace ProjectIO
{
Raster::DataType DataTypeAndChannelToRasterType(DataType dataType, Channels channels);
void RasterTypeToDataTypeAndChannel(Raster::DataType rasterType, DataType& dataType, Channels& channels);
std::string GetDataTypeAsString(DataType dataType);
} // namespace ProjectIO
