#pragma once

#include "foundation/voxels/DICOMDescription.h"

#include <cstddef>

class DICOMFileInfo;

// Decodes a JPEG 2000 codestream held in memory into a plane description: 16-bit
// samples for precisions 9 to 16 (scaled to the full range), 8-bit otherwise, up
// to four components interleaved per pixel, signed samples shifted so that the
// smallest becomes 0. The file's display window (read with its rescale) is
// brought into the units of the returned samples. Throws std::logic_error with
// the decoder's message on failure; the caller owns the returned pixels.
DICOMDescription DecodeJ2k(const unsigned char* data, size_t length, DICOMFileInfo& info);
