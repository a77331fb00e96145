#pragma once

#include "tqframework/Texture.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <cstdint>

// Reads PVR version 3 files (8-bit RGBA, DXT1, DXT5; 2-D or cube maps, with mip
// levels) into a texture.
class PVRReader
{
public:
    static constexpr uint32_t kVersion = 0x03525650; // "PVR" followed by 3
    static constexpr uint32_t kHeaderSize = 52;
    static constexpr uint32_t kFormatDXT1 = 7;
    static constexpr uint32_t kFormatDXT5 = 11;
    // Larger images than any driver takes are refused before anything is read.
    static constexpr uint32_t kMaxDimension = 16384;
    static constexpr uint32_t kMaxMipCount = 15;

    // Fills the texture from the file; the internal format is sRGB when asked.
    // False, with the texture left without an image, when the file is not a PVR
    // version 3 file or its header or sizes do not hold.
    static bool Read(const TQ::TexturePtr& texture, const TQ::FileHandle& file, bool sRGB);

    // Bytes of one image of the given format at the given size.
    static uint64_t ImageSize(uint32_t pixelFormat, uint32_t pixelFormatHigh, uint32_t width, uint32_t height);
};
