#include "datalibraries/PresentationThumbnail.h"

#include "capture/ImageEncoding.h"
#include "misc/Base64.h"
#include "tqframework/tqtexture/ThumbnailImage.h"

#include <climits>
#include <cstring>
#include <vector>

namespace PresentationThumbnail
{
bool IsPicture(const Raster& picture)
{
    const glm::ivec3 size = picture.GetSize();
    return picture.Valid() && picture.GetData() && size.x > 0 && size.y > 0 && size.z == 1;
}

std::string Encode(const Raster& picture)
{
    if (!IsPicture(picture))
        return std::string();
    const std::vector<unsigned char> png = Raster2PNG(picture);
    if (png.empty() || png.size() > UINT_MAX)
        return std::string();
    return Base64Encode(png.data(), static_cast<unsigned int>(png.size()));
}

Raster Decode(const std::string& text)
{
    const std::optional<TQ::ThumbnailImage> image = TQ::DecodeThumbnailText(text);
    if (!image)
        return Raster();
    const int width = static_cast<int>(image->width);
    const int height = static_cast<int>(image->height);
    Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(width, height, 1));
    if (!picture.Valid())
        return Raster();
    // The decoder gives the top row first and four channels; the raster takes the
    // bottom row first and drops the alpha.
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* source = image->rgba.data() + size_t(height - 1 - row) * size_t(width) * 4;
        uint8_t* target = picture.GetScanLinePtr(row, 0, true);
        for (int x = 0; x < width; ++x)
            std::memcpy(target + size_t(x) * 3, source + size_t(x) * 4, 3);
    }
    return picture;
}
} // namespace PresentationThumbnail
