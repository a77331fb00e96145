#include "foundation/voxels/raster/RasterPngEncoder.h"

#include "foundation/voxels/raster/Raster.h"

#include <png.h>

namespace
{
struct PngFormat
{
    int colorType;
    int bitDepth;
};

PngFormat FormatOf(Raster::DataType type)
{
    switch (type)
    {
    case Raster::R8: return {PNG_COLOR_TYPE_GRAY, 8};
    case Raster::R16: return {PNG_COLOR_TYPE_GRAY, 16};
    case Raster::RG8: return {PNG_COLOR_TYPE_GRAY_ALPHA, 8};
    case Raster::RG16: return {PNG_COLOR_TYPE_GRAY_ALPHA, 16};
    case Raster::RGB8: return {PNG_COLOR_TYPE_RGB, 8};
    case Raster::RGBA8: return {PNG_COLOR_TYPE_RGBA, 8};
    default: return {PNG_COLOR_TYPE_GRAY, 8};
    }
}

// Where libpng's blocks and its error message go.
struct Output
{
    std::vector<unsigned char>* bytes;
    std::string* error;
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    if (output)
        *output->error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBlock(png_structp png, png_bytep data, size_t length)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    output->bytes->insert(output->bytes->end(), data, data + length);
}

// Holds no object with a destructor across libpng's jump back to setjmp.
bool Encode(const Raster& raster, png_bytepp rows, Output& output)
{
    const glm::ivec3 size = raster.GetSize();
    const PngFormat format = FormatOf(raster.GetDataType());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnPngError, OnPngWarning);
    if (!png)
    {
        *output.error = "cannot start the PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        *output.error = "cannot start the PNG writer";
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, AppendBlock, nullptr);
    png_set_IHDR(png, info, png_uint_32(size.x), png_uint_32(size.y), format.bitDepth, format.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The raster's 16-bit samples lie in memory least significant byte first.
    if (format.bitDepth == 16)
        png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeRasterPng(const Raster& raster, bool bottomRowFirst, std::vector<unsigned char>& bytes, std::string& error)
{
    bytes.clear();
    error.clear();
    const glm::ivec3 size = raster.GetSize();
    if (!raster.GetData() || size.x <= 0 || size.y <= 0 || size.z <= 0)
    {
        error = "the raster is empty";
        return false;
    }
    if (!raster.Valid())
    {
        error = "the raster's bytes do not match its size";
        return false;
    }
    std::vector<png_bytep> rows(size_t(size.y));
    for (int i = 0; i < size.y; ++i)
    {
        const int row = bottomRowFirst ? size.y - 1 - i : i;
        // libpng only reads the rows it is handed.
        rows[size_t(i)] = const_cast<png_bytep>(raster.GetScanLinePtr(row, 0, true));
    }
    Output output{&bytes, &error};
    return Encode(raster, rows.data(), output);
}
