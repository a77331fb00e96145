#pragma once

#include <array>
#include <cstdint>

namespace DVID
{
// Arbitrary 2-D slices of a server's 8-bit image data.
class IDVIDImageService
{
public:
    // The largest dot product of the two axes that still counts as orthogonal.
    static constexpr double kOrthogonalTolerance = 0.0001;

    virtual ~IDVIDImageService() = default;

    // Fills buffer with width x height bytes, rows of exactly width bytes: pixel (i, j)
    // samples the voxel nearest to centre - (width / 2) * axis1 - (height / 2) * axis2
    // + i * axis1 + j * axis2 (halves in integer division). Blocks until the image is
    // there; throws std::runtime_error when it cannot be had (bad arguments, an
    // unreachable server, a refused or malformed answer), leaving buffer unspecified.
    virtual void GetArbitrarySlice(int width, int height, const std::array<int, 3>& centre,
                                   const std::array<double, 3>& axis1, const std::array<double, 3>& axis2,
                                   uint8_t* buffer, int zoom) = 0;
};
} // namespace DVID
