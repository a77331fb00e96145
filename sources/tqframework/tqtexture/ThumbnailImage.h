#pragma once

#include "tqframework/Texture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TQ
{
// A small picture shown for a library entry (PNG, JPEG or another common image
// format, stored as base64 text). Entries come from imported and shared projects,
// so the text is untrusted: its size is measured before anything is decoded.
struct ThumbnailImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    // Four bytes per pixel, rows top first as stored in the file.
    std::vector<uint8_t> rgba;
};

inline constexpr uint32_t kMaxThumbnailSide = 4096;

// Empty text, text that is not an image and images wider or taller than
// kMaxThumbnailSide answer nothing. Safe on any thread.
std::optional<ThumbnailImage> DecodeThumbnailText(const std::string& base64Text);

// An SRGB8_ALPHA8 2-D texture with mipmaps holding the picture. GL thread only.
TexturePtr CreateThumbnailTexture(const ThumbnailImage& image);
} // namespace TQ
