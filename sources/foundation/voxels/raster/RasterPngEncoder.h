#pragma once

#include <string>
#include <vector>

class Raster;

// Encodes slice 0 of a raster as a PNG file in memory, without interlacing, with the
// default compression and filter:
//   R8 grey 8-bit, R16 grey 16-bit, RG8 grey and alpha 8-bit, RG16 grey and alpha
//   16-bit, RGB8 RGB, RGBA8 RGBA; any other type grey 8-bit from the first width
//   bytes of each row.
// 16-bit samples are written most significant byte first, as PNG wants. The rows
// are padded to 4 bytes; with bottomRowFirst the raster's first row is the bottom
// of the picture, as in pictures read back from OpenGL.
// Returns false, with libpng's reason in error, when the writer could not be set
// up or the encoding failed; bytes then holds what was written before the failure.
bool EncodeRasterPng(const Raster& raster, bool bottomRowFirst, std::vector<unsigned char>& bytes, std::string& error);
