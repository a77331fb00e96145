#pragma once

#include <array>
#include <cstdint>
#include <string>

// The files of a cube map of the room: uncompressed true-colour Truevision TGA
// pictures, one per face.
namespace CubeMapTga
{
constexpr int kHeaderSize = 18;

// Image type 2, the size as little-endian 16-bit values at 12 and 14, 24 bits per
// pixel at 16; every other byte 0.
std::array<uint8_t, kHeaderSize> Header(int width, int height);

// Writes the header and the width x height RGB pixels (rows packed, in the order
// given) as blue, green, red. False, with the reason logged, when the file cannot
// be created or written.
bool Write(const std::string& path, const uint8_t* rgb, int width, int height);
} // namespace CubeMapTga
