#include "PVRWriter.h"

#include "tqframework/tqtexture/PVRReader.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace
{
float ToLinear(uint8_t value)
{
    const float c = value / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint8_t FromLinear(float value)
{
    const float c = value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L));
}

bool ValidSize(const RgbaImage& image)
{
    return image.width > 0 && image.height > 0 && image.width <= PVRReader::kMaxDimension &&
           image.height <= PVRReader::kMaxDimension &&
           image.pixels.size() == static_cast<size_t>(image.width) * image.height * 4;
}

uint32_t LevelCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ++levels;
    }
    return levels;
}
} // namespace

RgbaImage RgbaImage::Solid(uint32_t width, uint32_t height, uint32_t rgba)
{
    return Checker(width, height, std::max(width, height), rgba, rgba);
}

RgbaImage RgbaImage::Checker(uint32_t width, uint32_t height, uint32_t cell, uint32_t first, uint32_t second)
{
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    cell = std::max(cell, 1u);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t rgba = ((x / cell + y / cell) % 2 == 0) ? first : second;
            uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c)
                pixel[c] = static_cast<uint8_t>(rgba >> (24 - 8 * c)); // RRGGBBAA
        }
    return image;
}

RgbaImage RgbaImage::HalfSize(bool sRGB) const
{
    RgbaImage half;
    half.width = std::max(width / 2, 1u);
    half.height = std::max(height / 2, 1u);
    half.pixels.resize(static_cast<size_t>(half.width) * half.height * 4);
    for (uint32_t y = 0; y < half.height; ++y)
        for (uint32_t x = 0; x < half.width; ++x)
        {
            float sums[4] = {0, 0, 0, 0};
            int count = 0;
            for (uint32_t sy = y * 2; sy < std::min(y * 2 + 2, height); ++sy)
                for (uint32_t sx = x * 2; sx < std::min(x * 2 + 2, width); ++sx, ++count)
                {
                    const uint8_t* source = &pixels[(static_cast<size_t>(sy) * width + sx) * 4];
                    for (int c = 0; c < 4; ++c)
                        sums[c] += (sRGB && c < 3) ? ToLinear(source[c]) : source[c];
                }
            uint8_t* target = &half.pixels[(static_cast<size_t>(y) * half.width + x) * 4];
            for (int c = 0; c < 4; ++c)
            {
                const float mean = sums[c] / static_cast<float>(count);
                target[c] = (sRGB && c < 3) ? FromLinear(mean)
                                            : static_cast<uint8_t>(std::clamp(std::lround(mean), 0L, 255L));
            }
        }
    return half;
}

bool PVRWriter::Write(TQ::FileHandle file, const std::vector<RgbaImage>& faces, bool mipmaps, bool sRGB,
                      std::string& error)
{
    if (faces.size() != 1 && faces.size() != 6)
    {
        error = "a PVR file holds 1 face or the 6 faces of a cube map";
        return false;
    }
    for (const RgbaImage& face : faces)
        if (!ValidSize(face) || face.width != faces[0].width || face.height != faces[0].height)
        {
            error = "every face must have one size from 1x1 to 16384x16384 with 4 bytes per pixel";
            return false;
        }
    if (!file.Valid())
    {
        error = "cannot open the output file";
        return false;
    }
    const uint32_t levels = mipmaps ? LevelCount(faces[0].width, faces[0].height) : 1;
    const uint32_t header[] = {PVRReader::kVersion, 0, kFormatRgba, kFormatRgbaBits, sRGB ? 1u : 0u, 0,
                               faces[0].height, faces[0].width, 1, 1, static_cast<uint32_t>(faces.size()), levels,
                               0};
    bool written = true;
    for (uint32_t field : header)
        written = written && file.WriteUInt(field);

    // Level by level, each level's faces in order.
    std::vector<RgbaImage> level = faces;
    for (uint32_t i = 0; i < levels && written; ++i)
    {
        for (RgbaImage& face : level)
        {
            written = written && file.Write(reinterpret_cast<const char*>(face.pixels.data()), face.pixels.size());
            if (i + 1 < levels)
                face = face.HalfSize(sRGB);
        }
    }
    if (!written)
        error = "cannot write the output file";
    return written;
}

bool PVRWriter::ReadPng(const std::string& path, RgbaImage& image, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        error = path + ": " + png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > PVRReader::kMaxDimension ||
        png.height > PVRReader::kMaxDimension)
    {
        png_image_free(&png);
        error = path + ": the image is larger than 16384 pixels on a side";
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
    {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
