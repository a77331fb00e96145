#include "tqframework/splashscreen/SplashImage.h"

#include <png.h>

bool DecodeSplashImage(const std::string& png, SplashImage& image)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size()))
        return false;

    const bool accepted = (reader.format == PNG_FORMAT_RGB || reader.format == PNG_FORMAT_RGBA) &&
                          reader.width > 0 && reader.height > 0 && reader.width <= SplashImage::kMaxSide &&
                          reader.height <= SplashImage::kMaxSide;
    if (!accepted)
    {
        png_image_free(&reader);
        return false;
    }

    const bool hasAlpha = reader.format == PNG_FORMAT_RGBA;
    reader.format = PNG_FORMAT_BGRA; // an RGB picture gets alpha 255
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr))
        return false;

    if (hasAlpha)
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            const unsigned alpha = pixels[i + 3];
            for (size_t c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<uint8_t>(pixels[i + c] * alpha / 255);
        }
    }
    image.width = static_cast<int>(reader.width);
    image.height = static_cast<int>(reader.height);
    image.bgra = std::move(pixels);
    return true;
}
