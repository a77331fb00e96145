#include "projectfileio/RasterTypeTable.h"

#include "foundation/voxels/raster/RasterTypes.h"

namespace ProjectIO
{
Raster::DataType DataTypeAndChannelToRasterType(DataType dataType, Channels channels)
{
    return RasterTypes::Compose(dataType, static_cast<int>(channels));
}

void RasterTypeToDataTypeAndChannel(Raster::DataType rasterType, DataType& dataType, Channels& channels)
{
    if (!RasterTypes::IsKnown(rasterType))
    {
        dataType = static_cast<DataType>(-1);
        channels = static_cast<Channels>(-1);
        return;
    }
    dataType = RasterTypes::SampleType(rasterType);
    channels = static_cast<Channels>(RasterTypes::ChannelCount(rasterType));
}

std::string GetDataTypeAsString(DataType dataType)
{
    switch (dataType)
    {
    case UINT8: return "8-Bit";
    case UINT16: return "16-Bit";
    case UINT32: return "32-Bit";
    case HALF_FLOAT: return "Half-Float";
    case FLOAT: return "Float";
    }
    return "";
}
} // namespace ProjectIO
