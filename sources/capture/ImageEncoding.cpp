#include "capture/ImageEncoding.h"

#include "capture/SingleSliceCheck.h"
#include "foundation/voxels/raster/RasterPngEncoder.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace
{
bool HoldsPicture(const Raster& r)
{
    const glm::ivec3 size = r.GetSize();
    return r.GetData() && size.x > 0 && size.y > 0 && size.z > 0 && r.Valid();
}

// libjpeg's standard handler ends the process on an error; this one returns to the
// encoder with the message.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

// Holds no object with a destructor across libjpeg's jump back to setjmp. rgbRow
// has room for one packed RGB row; it takes the rows of an RGBA8 raster.
bool EncodeJpeg(const Raster& r, int quality, unsigned char* rgbRow, unsigned char** output, unsigned long* outputSize,
                JpegErrors& errors)
{
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, output, outputSize);
    const glm::ivec3 size = r.GetSize();
    const bool alpha = r.GetDataType() == Raster::RGBA8;
    info.image_width = JDIMENSION(size.x);
    info.image_height = JDIMENSION(size.y);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        const unsigned char* source = r.GetScanLinePtr(size.y - 1 - int(info.next_scanline), 0, true);
        JSAMPROW row = const_cast<JSAMPROW>(source);
        if (alpha)
        {
            for (int x = 0; x < size.x; ++x)
                for (int c = 0; c < 3; ++c)
                    rgbRow[3 * x + c] = source[4 * x + c];
            row = rgbRow;
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace

std::vector<unsigned char> Raster2JPEG(Raster r, uint8_t quality)
{
    CheckSingleSlice(r);
    const Raster::DataType type = r.GetDataType();
    if (type != Raster::RGB8 && type != Raster::RGBA8)
    {
        LogMessage(LogWarning, "A JPEG picture is made of RGB8 or RGBA8 pixels, not of type %d", int(type));
        return {};
    }
    if (r.GetData() && !r.Valid())
    {
        LogMessage(LogWarning, "A JPEG picture was not made: the raster's bytes do not match its size");
        return {};
    }
    if (!r.GetData() && r.GetDataSize() > 0)
    {
        LogMessage(LogWarning, "A JPEG picture was not made: the raster holds no pixels");
        return {};
    }
    std::vector<unsigned char> rgbRow(size_t(std::max(r.GetSize().x, 0)) * 3 + 1);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    JpegErrors errors{};
    const bool encoded = EncodeJpeg(r, quality, rgbRow.data(), &output, &outputSize, errors);
    std::vector<unsigned char> bytes;
    if (encoded && output)
        bytes.assign(output, output + outputSize);
    else
        LogMessage(LogWarning, "A JPEG picture of %dx%d pixels was not made: %s", r.GetSize().x, r.GetSize().y,
                   errors.message);
    std::free(output);
    return bytes;
}

std::vector<unsigned char> Raster2PNG(Raster r)
{
    CheckSingleSlice(r);
    std::vector<unsigned char> bytes;
    std::string error;
    if (!EncodeRasterPng(r, true, bytes, error))
        LogMessage(LogWarning, "A PNG picture of %dx%d pixels was not made whole: %s", r.GetSize().x, r.GetSize().y,
                   error.c_str());
    return bytes;
}

Raster Resize(Raster r, glm::ivec2 size)
{
    CheckSingleSlice(r);
    if (size.x < 0 || size.y < 0)
    {
        LogMessage(LogWarning, "A picture cannot be resized to %dx%d pixels", size.x, size.y);
        return Raster();
    }
    const Raster::DataType type = r.GetDataType();
    Raster resized = Raster::ConstructEmpty(type, glm::ivec3(size.x, size.y, 1));
    int channels = 0;
    switch (type)
    {
    case Raster::R8: channels = 1; break;
    case Raster::RGB8: channels = 3; break;
    case Raster::RGBA8: channels = 4; break;
    default: return resized;
    }
    if (size.x == 0 || size.y == 0)
        return resized;
    if (!HoldsPicture(r) || !resized.Valid())
    {
        LogMessage(LogWarning, "An empty picture was resized to %dx%d pixels: there was nothing to resample", size.x,
                   size.y);
        return resized;
    }
    const glm::ivec3 source = r.GetSize();
    stbir_resize_uint8(r.GetData(), source.x, source.y, int(r.GetScanLineSizeAligned()), resized.GetData(), size.x,
                       size.y, int(resized.GetScanLineSizeAligned()), channels);
    return resized;
}
