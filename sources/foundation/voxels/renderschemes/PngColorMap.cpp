#include "foundation/voxels/renderschemes/PngColorMap.h"

#include <png.h>

#include <cstring>

namespace
{
struct ByteSource
{
    const std::string* bytes;
    size_t position;
};

void ReadFromBytes(png_structp png, png_bytep destination, png_size_t length)
{
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (length > source->bytes->size() - source->position)
        png_error(png, "truncated file");
    std::memcpy(destination, source->bytes->data() + source->position, length);
    source->position += length;
}

// Everything that may still be live when the decoder jumps back out on an error
// is owned by the caller, so no destructor is skipped.
bool DecodeWithDecoder(png_structp png, png_infop info, ByteSource& source, PngColorMap& image,
                       std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, &ReadFromBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int channels = png_get_channels(png, info);
    const int colourType = png_get_color_type(png, info);
    if (depth != 8 || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels);
    if (width == 0 || height == 0 || rowBytes * height > PngColorMap::kMaxPixelBytes)
        return false;

    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.channels = channels;
    image.pixels.assign(rowBytes * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}
} // namespace

bool PngColorMap::Decode(const std::string& fileBytes, PngColorMap& image)
{
    png_structp png = png_create_read_struct("1.6.21", nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ByteSource source{&fileBytes, 0};
    std::vector<png_bytep> rows;
    const bool decoded = DecodeWithDecoder(png, info, source, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded)
        image = PngColorMap();
    return decoded;
}
