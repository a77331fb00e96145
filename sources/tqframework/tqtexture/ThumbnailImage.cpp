#include "tqframework/tqtexture/ThumbnailImage.h"

#include "misc/Base64.h"

#include <epoxy/gl.h>

#include <climits>
#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace TQ
{
std::optional<ThumbnailImage> DecodeThumbnailText(const std::string& base64Text)
{
    const std::string bytes = Base64Decode(base64Text);
    if (bytes.empty() || bytes.size() > size_t(INT_MAX))
        return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());

    // The header alone says how much memory decoding would take.
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &components))
        return std::nullopt;
    if (width <= 0 || height <= 0 || uint32_t(width) > kMaxThumbnailSide || uint32_t(height) > kMaxThumbnailSide)
        return std::nullopt;

    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, length, &width, &height, &components, 4), stbi_image_free);
    if (!pixels || width <= 0 || height <= 0 || uint32_t(width) > kMaxThumbnailSide ||
        uint32_t(height) > kMaxThumbnailSide)
        return std::nullopt;

    ThumbnailImage image;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    std::memcpy(image.rgba.data(), pixels.get(), image.rgba.size());
    return image;
}

TexturePtr CreateThumbnailTexture(const ThumbnailImage& image)
{
    if (image.width == 0 || image.height == 0 || image.rgba.size() != size_t(image.width) * image.height * 4)
        return nullptr;
    TexturePtr texture = Texture::Create();
    texture->Bind(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, GLsizei(image.width), GLsizei(image.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texture->Unbind();
    texture->SetSize(image.width, image.height);
    return texture;
}
} // namespace TQ
