#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"

#include <cstdint>
#include <string>

// What the SampleFormat tag makes of a TIFF file's samples. Unsigned samples (the
// default) are delivered as stored; IEEE floats of 32 bits as well. Samples that
// no project type holds as stored but 32-bit float holds exactly (signed 8- and
// 16-bit integers, 16-bit floats) are widened to it; any other kind is refused.
namespace TiffSampleFormat
{
// The tag's values (TIFF 6.0, section 19).
constexpr uint16_t kUnsigned = 1;
constexpr uint16_t kSigned = 2;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kUndefined = 4;

// Whether samples of this width and format are widened to 32-bit floats.
bool Widens(uint16_t bitsPerSample, uint16_t format);
// The unsigned type of the stored samples' width.
ProjectIO::DataType StoredType(uint16_t bitsPerSample);
// What a page decodes into: the delivered type, or the stored type of samples
// that are widened afterwards.
ProjectIO::DataType DecodedType(uint16_t bitsPerSample, uint16_t format, ProjectIO::DataType delivered);

// The type the reader delivers for samples of this width and format; false with
// the reason when it delivers none.
bool DeliveredType(uint16_t bitsPerSample, uint16_t format, ProjectIO::DataType& type, std::string& reason);

// A plane decoded as StoredType, its samples turned into 32-bit floats of the same
// values; the plane itself when the format delivers the stored samples.
Raster Widen(const Raster& stored, uint16_t bitsPerSample, uint16_t format);
} // namespace TiffSampleFormat
