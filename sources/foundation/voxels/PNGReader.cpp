#include "foundation/voxels/PNGReader.h"

#include "foundation/voxels/PlaneLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace
{
// Pixel x of a row of packed samples of the depth, the first pixel in the high bits.
unsigned Packed(const uint8_t* row, uint32_t x, uint32_t depth)
{
    const uint32_t perByte = 8 / depth;
    const uint32_t shift = 8 - depth * (x % perByte + 1);
    return (row[x / perByte] >> shift) & ((1u << depth) - 1);
}
} // namespace

PNGReader::Description PNGReader::ReadPNG(const std::string& path, bool decodePixels)
{
    Description description;
    std::vector<png_bytep> rowPointers;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return description;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return description;
    }
    // Everything with a destructor is built before this point: a jump back skips none.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return Description();
    }
    png_init_io(png, file);
    png_read_info(png, info);

    description.width = png_get_image_width(png, info);
    description.height = png_get_image_height(png, info);
    description.bitDepth = png_get_bit_depth(png, info);
    description.colourType = png_get_color_type(png, info);
    description.components = png_get_channels(png, info);
    if (description.IsPalette())
    {
        description.components = 3;
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0)
            for (int i = 0; i < entries; ++i)
                description.palette.insert(description.palette.end(),
                                           {palette[i].red, palette[i].green, palette[i].blue});
    }
    description.sampleType = description.bitDepth == 16 ? ProjectIO::UINT16 : ProjectIO::UINT8;
    description.channels = description.components >= 1 && description.components <= 4 ? description.components : 0;

    if (decodePixels && description.channels > 0)
    {
        const int passes = png_set_interlace_handling(png);
        (void)passes;
        png_read_update_info(png, info);
        description.rowBytes = png_get_rowbytes(png, info);
        if (uint64_t(description.rowBytes) * description.height > kMaxPlaneBytes)
            png_error(png, "image too large");
        description.rows.resize(description.rowBytes * description.height);
        rowPointers.resize(description.height);
        for (uint32_t y = 0; y < description.height; ++y)
            rowPointers[y] = description.rows.data() + y * description.rowBytes;
        png_read_image(png, rowPointers.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return description;
}

void PNGReader::OpenFiles(const std::vector<std::string>& paths)
{
    m_stack.Open(paths, &ReadPNG);
}

Raster PNGReader::ReadBlock(glm::ivec3 offset, glm::ivec3 size, int /*frame*/)
{
    return m_stack.ReadPlane(offset, size, &ReadPNG, &Read);
}

void PNGReader::Read(Raster& raster, const Description& d)
{
    const uint32_t depth = d.bitDepth;
    for (uint32_t y = 0; y < d.height; ++y)
    {
        const uint8_t* source = d.rows.data() + y * d.rowBytes;
        uint8_t* target = raster.GetScanLinePtr(static_cast<int>(y), 0, true);
        if (d.IsPalette())
        {
            const size_t entries = d.palette.size() / 3;
            for (uint32_t x = 0; x < d.width; ++x)
            {
                const unsigned index = depth == 8 ? source[x] : Packed(source, x, depth);
                for (int c = 0; c < 3; ++c)
                    target[3 * x + c] = index < entries ? d.palette[3 * index + c] : 0;
            }
        }
        else if (depth == 8 || depth == 16)
        {
            const size_t bytes = size_t(d.width) * d.components * (depth / 8);
            std::memcpy(target, source, bytes);
            // PNG stores 16-bit samples most significant byte first.
            if (depth == 16)
                for (size_t i = 0; i + 1 < bytes; i += 2)
                    std::swap(target[i], target[i + 1]);
        }
        else if (depth == 1 || depth == 2 || depth == 4)
        {
            const unsigned scale = 255 / ((1u << depth) - 1);
            for (uint32_t x = 0; x < d.width; ++x)
                target[x] = static_cast<uint8_t>(Packed(source, x, depth) * scale);
        }
    }
}

DataProvider OpenPNGs(std::vector<std::string> paths)
{
    auto reader = std::make_shared<PNGReader>();
    reader->OpenFiles(paths);
    return DataProvider(reader);
}
