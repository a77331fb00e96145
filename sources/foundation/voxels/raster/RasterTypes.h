#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"

// The voxel layouts of a raster as sample type and channel count: the one table
// from which raster sizes, raster operations and the project's type translation
// are all derived.
namespace RasterTypes
{
constexpr bool IsKnown(Raster::DataType type)
{
    return type >= Raster::R8 && type <= Raster::RGBAHF;
}

// Sample type of a known layout.
constexpr ProjectIO::DataType SampleType(Raster::DataType type)
{
    if (type <= Raster::RGBA32)
        return static_cast<ProjectIO::DataType>(type % 3);
    return type <= Raster::RGBAF ? ProjectIO::FLOAT : ProjectIO::HALF_FLOAT;
}

// Channel count of a known layout; 0 for any other value.
constexpr int ChannelCount(Raster::DataType type)
{
    if (!IsKnown(type))
        return 0;
    if (type <= Raster::RGBA32)
        return type / 3 + 1;
    return type <= Raster::RGBAF ? type - Raster::RF + 1 : type - Raster::RHF + 1;
}

constexpr int SampleBytes(ProjectIO::DataType sample)
{
    switch (sample)
    {
    case ProjectIO::UINT8: return 1;
    case ProjectIO::UINT16: return 2;
    case ProjectIO::HALF_FLOAT: return 2;
    case ProjectIO::UINT32: return 4;
    case ProjectIO::FLOAT: return 4;
    }
    return 0;
}

// The layout of a sample type and channel count; -1 for an unknown pair.
constexpr Raster::DataType Compose(ProjectIO::DataType sample, int channels)
{
    if (channels < 1 || channels > 4)
        return static_cast<Raster::DataType>(-1);
    switch (sample)
    {
    case ProjectIO::UINT8:
    case ProjectIO::UINT16:
    case ProjectIO::UINT32: return static_cast<Raster::DataType>((channels - 1) * 3 + sample);
    case ProjectIO::FLOAT: return static_cast<Raster::DataType>(Raster::RF + channels - 1);
    case ProjectIO::HALF_FLOAT: return static_cast<Raster::DataType>(Raster::RHF + channels - 1);
    }
    return static_cast<Raster::DataType>(-1);
}
} // namespace RasterTypes
