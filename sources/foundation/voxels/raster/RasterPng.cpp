#include "foundation/voxels/raster/RasterPng.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterPngEncoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}
} // namespace

bool WriteRasterPng(const Raster& raster, const std::string& path, std::string* error, bool bottomRowFirst)
{
    const glm::ivec3 size = raster.GetSize();
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
        return Fail(error, "the raster is empty");
    const Raster::DataType type = raster.GetDataType();
    if (type != Raster::RGB8 && type != Raster::RGBA8)
        return Fail(error, "only RGB8 and RGBA8 rasters are written as PNG");
    if (!raster.Valid())
        return Fail(error, "the raster's bytes do not match its size");
    std::vector<unsigned char> bytes;
    std::string message;
    if (!EncodeRasterPng(raster, bottomRowFirst, bytes, message))
        return Fail(error, "cannot write " + path + ": " + message);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return Fail(error, "cannot write " + path);
    return true;
}
