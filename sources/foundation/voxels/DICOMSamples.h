#pragma once

#include "foundation/voxels/DICOMDescription.h"

#include <cstdint>
#include <vector>

class DICOMFileInfo;

// Sample helpers shared by the DICOM decoders.
namespace DICOMSamples
{
// The factor that brings p-bit samples to the full 16-bit range: 1 for 16 bits,
// 65535 / (2^p - 1) in single precision below (16.003662109375 for 12 bits).
float ScaleFor16Bit(int precision);
// A display value truncated toward zero and kept in 16 bits (wrapping as an
// integer conversion would); NaN and infinities give 0.
uint16_t To16Bits(float value);
// 1 / slope, taking a missing (zero) slope as 1.
float InverseSlope(float slope);

// Turns the uncompressed pixel data of a whole file into plane p: big-endian
// words swapped, signed samples shifted so that the smallest becomes 0, 16-bit
// words of fewer stored bits scaled to the full range, colour planes
// interleaved, and the frame of the plane cut out. The file's display window is
// brought into the units of the returned samples (the info is updated). A plane
// outside the file, a sample width other than 8 or 16 bits, or data shorter
// than the image gives a description without pixels.
DICOMDescription DecodeUncompressed(std::vector<unsigned char>& bytes, DICOMFileInfo& info, int plane);
} // namespace DICOMSamples
