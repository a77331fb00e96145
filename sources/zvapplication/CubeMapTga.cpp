#include "zvapplication/CubeMapTga.h"

#include "tqframework/logging/Logging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace CubeMapTga
{
std::array<uint8_t, kHeaderSize> Header(int width, int height)
{
    std::array<uint8_t, kHeaderSize> header{};
    header[2] = 2;
    header[12] = uint8_t(width & 0xFF);
    header[13] = uint8_t((width >> 8) & 0xFF);
    header[14] = uint8_t(height & 0xFF);
    header[15] = uint8_t((height >> 8) & 0xFF);
    header[16] = 24;
    return header;
}

bool Write(const std::string& path, const uint8_t* rgb, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    {
        LogMessage(0, "Cube map face %s: size %dx%d does not fit the file", path.c_str(), width, height);
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        LogMessage(0, "Cannot create cube map face %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<uint8_t> bytes(kHeaderSize + pixels * 3);
    const auto header = Header(width, height);
    std::memcpy(bytes.data(), header.data(), header.size());
    uint8_t* out = bytes.data() + kHeaderSize;
    for (size_t i = 0; i < pixels; ++i)
    {
        out[i * 3 + 0] = rgb[i * 3 + 2];
        out[i * 3 + 1] = rgb[i * 3 + 1];
        out[i * 3 + 2] = rgb[i * 3 + 0];
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        LogMessage(0, "Cannot write cube map face %s", path.c_str());
        return false;
    }
    return true;
}
} // namespace CubeMapTga
