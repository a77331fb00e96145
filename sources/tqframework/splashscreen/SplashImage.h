#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The splash picture as the window shows it: rows from the top, no padding, four
// bytes per pixel in the order blue, green, red, alpha, the colours multiplied by
// the alpha. A picture without alpha is opaque.
struct SplashImage
{
    static constexpr int kMaxSide = 8192;

    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

// Decodes a PNG of 8 bits per channel, RGB or RGB with alpha; grey, palette and
// 16-bit pictures, pictures larger than kMaxSide and broken files give false.
bool DecodeSplashImage(const std::string& png, SplashImage& image);
