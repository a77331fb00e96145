#pragma once

#include <cstdint>

class Raster;

// The GL formats of a picture by its raster type: the internal format, the pixel
// format and the pixel type that the raster's samples are passed as.
struct ThumbnailFormat
{
    uint32_t internalFormat = 0;
    uint32_t pixelFormat = 0;
    uint32_t pixelType = 0;
};

ThumbnailFormat GetThumbnailFormat(int32_t rasterDataType);
// Defines level 0 of the 2-D texture bound on unit 0 from a single-slice raster
// (rows padded to 4 bytes), linear filtering, edges clamped; false, with a log line,
// for an empty raster.
bool UploadThumbnailRaster(const Raster& picture);
