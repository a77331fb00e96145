#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded 8-bit RGB or RGBA PNG image, rows packed top row first.
struct PngColorMap
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;

    // Largest decoded image accepted; colour maps are far smaller.
    static constexpr uint64_t kMaxPixelBytes = 64ull << 20;

    // False for anything that is not an 8-bit RGB or RGBA PNG within the limit, or
    // that the decoder reports an error for.
    static bool Decode(const std::string& fileBytes, PngColorMap& image);
};
