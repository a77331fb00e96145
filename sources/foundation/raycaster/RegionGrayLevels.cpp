#include "foundation/raycaster/RegionGrayLevels.h"

#include <glm/common.hpp>
#include <glm/gtc/packing.hpp>

#include <cmath>
#include <cstring>

RegionLevel ChooseRegionLevel(const glm::vec3& vmin, const glm::vec3& vmax, uint64_t bytesPerVoxel, int pyramidHeight,
                              double byteLimit)
{
    const double b = static_cast<double>(bytesPerVoxel);
    double ex = vmax.x - vmin.x, ey = vmax.y - vmin.y, ez = vmax.z - vmin.z;
    int i = 1;
    while (ex * ey * ez * b > byteLimit && i <= pyramidHeight)
    {
        ex *= 0.5;
        ey *= 0.5;
        ez *= 0.5;
        ++i;
    }
    RegionLevel level;
    level.levelsUp = i - 1;
    level.scale = std::ldexp(1.0f, level.levelsUp);
    level.origin = glm::trunc(vmin / level.scale);
    level.size = glm::max(glm::trunc(vmax / level.scale) - level.origin, glm::vec3(0.0f));
    level.bytes = static_cast<double>(level.size.x) * level.size.y * level.size.z * b;
    return level;
}

namespace
{
template <typename T> double Read(const uint8_t* row, int x, int channels)
{
    T value;
    std::memcpy(&value, row + static_cast<size_t>(x) * channels * sizeof(T), sizeof(T));
    return static_cast<double>(value);
}
} // namespace

double GrayLevelAt(const uint8_t* row, int x, Raster::DataType type)
{
    switch (type)
    {
    case Raster::R8: return Read<uint8_t>(row, x, 1);
    case Raster::RG8: return Read<uint8_t>(row, x, 2);
    case Raster::RGB8: return Read<uint8_t>(row, x, 3);
    case Raster::RGBA8: return Read<uint8_t>(row, x, 4);
    case Raster::R16: return Read<uint16_t>(row, x, 1);
    case Raster::RG16: return Read<uint16_t>(row, x, 2);
    case Raster::RGB16: return Read<uint16_t>(row, x, 3);
    case Raster::RGBA16: return Read<uint16_t>(row, x, 4);
    case Raster::R32: return Read<uint32_t>(row, x, 1);
    case Raster::RG32: return Read<uint32_t>(row, x, 2);
    case Raster::RGB32: return Read<uint32_t>(row, x, 3);
    case Raster::RGBA32: return Read<uint32_t>(row, x, 4);
    case Raster::RF: return Read<float>(row, x, 1);
    case Raster::RGF: return Read<float>(row, x, 2);
    case Raster::RGBF: return Read<float>(row, x, 3);
    case Raster::RGBAF: return Read<float>(row, x, 4);
    case Raster::RHF:
    case Raster::RGHF:
    case Raster::RGBHF:
    case Raster::RGBAHF:
    {
        const int channels = 1 + static_cast<int>(type) - static_cast<int>(Raster::RHF);
        uint16_t half = 0;
        std::memcpy(&half, row + static_cast<size_t>(x) * channels * sizeof(uint16_t), sizeof(half));
        return static_cast<double>(glm::unpackHalf1x16(half));
    }
    }
    return 0.0;
}
