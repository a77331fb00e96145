#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGBA pixels of one image, top row first.
struct RgbaImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes

    static RgbaImage Solid(uint32_t width, uint32_t height, uint32_t rgba);
    // Squares of cell pixels, alternating between the two colours from the first.
    static RgbaImage Checker(uint32_t width, uint32_t height, uint32_t cell, uint32_t first, uint32_t second);
    // The next smaller level: half the size (at least 1), each pixel the mean of the
    // up to 2x2 it covers; sRGB colours are averaged as light, alpha as stored.
    RgbaImage HalfSize(bool sRGB) const;
};

// Writes PVR version 3 files of 8-bit RGBA images: one face or the six faces of a
// cube map (+x, -x, +y, -y, +z, -z), with or without a mip chain down to 1x1.
class PVRWriter
{
public:
    // The pixel format's channel names ("rgba") and bits per channel (8 each).
    static constexpr uint32_t kFormatRgba = 0x61626772;
    static constexpr uint32_t kFormatRgbaBits = 0x08080808;

    // False, with the reason, when the faces are not 1 or 6 images of one valid size
    // or the file cannot be written.
    static bool Write(TQ::FileHandle file, const std::vector<RgbaImage>& faces, bool mipmaps, bool sRGB,
                      std::string& error);
    // Reads a PNG of any layout as 8-bit RGBA.
    static bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);
};
