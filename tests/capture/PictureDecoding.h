#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// A decoded picture: rows top first as the file stores them, packed, 16-bit
// samples most significant byte first.
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    int colorType = -1; // PNG only
    int bitDepth = 0;
    int channels = 0;
    std::vector<std::vector<uint8_t>> rows;
};

// Empty (width 0) when the bytes are not a whole picture of the kind.
DecodedPicture DecodePng(const std::vector<unsigned char>& bytes);
DecodedPicture DecodeJpeg(const std::vector<unsigned char>& bytes);
DecodedPicture ReadTiff(const std::string& path);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
} // namespace ZvTest
