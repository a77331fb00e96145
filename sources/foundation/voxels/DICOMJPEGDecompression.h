#pragma once

#include <string>

// The DCMTK side of JPEG-compressed DICOM files. Kept apart so that DCMTK's
// headers stay in one translation unit.
namespace DICOMJPEGDecompression
{
// Registers DCMTK's JPEG decoders; a second call while registered does nothing.
void RegisterCodecs();
// Releases them.
void CleanupCodecs();
// Loads a JPEG-compressed file, decompresses its pixel data and writes the whole
// file again, as Explicit VR Little Endian, into memory. False when DCMTK cannot
// load the file or cannot write it decompressed.
bool DecompressToExplicitLittleEndian(const std::string& path, std::string& file);
} // namespace DICOMJPEGDecompression
