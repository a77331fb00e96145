#include "PictureDecoding.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace ZvTest
{
namespace
{
struct PngSource
{
    const std::vector<unsigned char>* bytes;
    size_t position = 0;
};

void ReadBlock(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->position + length > source->bytes->size())
        png_error(png, "read past the end");
    std::copy_n(source->bytes->data() + source->position, length, data);
    source->position += length;
}

bool DecodePngInto(PngSource& source, DecodedPicture& picture, std::vector<png_bytep>& pointers)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        return false;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadBlock);
    png_read_info(png, info);
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    picture.colorType = png_get_color_type(png, info);
    picture.bitDepth = png_get_bit_depth(png, info);
    picture.channels = png_get_channels(png, info);
    picture.rows.assign(size_t(picture.height), std::vector<uint8_t>(png_get_rowbytes(png, info)));
    pointers.clear();
    for (auto& row : picture.rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

bool DecodeJpegInto(const std::vector<unsigned char>& bytes, DecodedPicture& picture, JpegErrors& errors)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.channels = info.output_components;
    picture.bitDepth = 8;
    picture.rows.assign(size_t(picture.height), std::vector<uint8_t>(size_t(picture.width) * picture.channels));
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = picture.rows[info.output_scanline].data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

DecodedPicture DecodePng(const std::vector<unsigned char>& bytes)
{
    DecodedPicture picture;
    PngSource source{&bytes};
    std::vector<png_bytep> pointers;
    if (bytes.empty() || !DecodePngInto(source, picture, pointers))
        return {};
    return picture;
}

DecodedPicture DecodeJpeg(const std::vector<unsigned char>& bytes)
{
    DecodedPicture picture;
    JpegErrors errors{};
    if (bytes.empty() || !DecodeJpegInto(bytes, picture, errors))
        return {};
    return picture;
}

DecodedPicture ReadTiff(const std::string& path)
{
    DecodedPicture picture;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return picture;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    picture.width = int(width);
    picture.height = int(height);
    picture.bitDepth = bits;
    picture.channels = samples;
    picture.rows.assign(height, std::vector<uint8_t>(size_t(TIFFScanlineSize(tiff))));
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(tiff, picture.rows[y].data(), y, 0) < 0)
            picture.rows.clear();
    TIFFClose(tiff);
    return picture;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
} // namespace ZvTest
