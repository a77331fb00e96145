#include "foundation/voxels/raster/RasterPng.h"

#include "foundation/voxels/raster/Raster.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// libpng reports through longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept out of the function that calls setjmp, so no local lives across the jump.
bool WriteRows(FILE* file, const Raster& raster, bool bottomRowFirst, std::string& message)
{
    const glm::ivec3 size = raster.GetSize();
    const bool alpha = raster.GetDataType() == Raster::RGBA8;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
    if (!png)
    {
        message = "cannot start the PNG writer";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (message.empty())
            message = "cannot start the PNG writer";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(size.x), png_uint_32(size.y), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int i = 0; i < size.y; ++i)
    {
        const int row = bottomRowFirst ? size.y - 1 - i : i;
        png_write_row(png, raster.GetScanLinePtr(row, 0, true));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool WriteRasterPng(const Raster& raster, const std::string& path, std::string* error, bool bottomRowFirst)
{
    const glm::ivec3 size = raster.GetSize();
    if (size.x <= 0 || size.y <= 0 || size.z <= 0)
        return Fail(error, "the raster is empty");
    const Raster::DataType type = raster.GetDataType();
    if (type != Raster::RGB8 && type != Raster::RGBA8)
        return Fail(error, "only RGB8 and RGBA8 rasters are written as PNG");
    if (!raster.Valid())
        return Fail(error, "the raster's bytes do not match its size");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    std::string message;
    const bool written = WriteRows(file, raster, bottomRowFirst, message);
    const bool closed = std::fclose(file) == 0;
    if (!written)
        return Fail(error, "cannot write " + path + ": " + message);
    if (!closed)
        return Fail(error, "cannot write " + path);
    return true;
}
