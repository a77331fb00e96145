#pragma once

#include <cstdint>
#include <string>

// Write one 2-D image, laid out like one slice of a raster (interleaved channels,
// rows padded to a multiple of 4 bytes), as an uncompressed TIFF.
// Results: 0 written, 1 the file cannot be created, 2 the image was refused or
// could not be written completely.
int SaveTiff(const uint8_t* data, int width, int height, int bytesPerPixel, int channels, const std::wstring& path);
// The same keeping only the channels whose bit is set in mask (bit k keeps channel k).
int SaveTiffChannels(const uint8_t* data, int width, int height, int bytesPerPixel, int channels, uint8_t mask,
                     const std::wstring& path);
