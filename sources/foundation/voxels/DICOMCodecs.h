#pragma once

#include <string>

// The DCMTK side of compressed DICOM files: JPEG (baseline, extended, spectral
// selection, progressive and the lossless processes), JPEG-LS, RLE and deflated
// data sets. Kept apart so that DCMTK's headers stay in one translation unit.
// JPEG 2000 is not DCMTK's: it is decoded with OpenJPEG (j2khelper).
namespace DICOMCodecs
{
// Registers DCMTK's decoders for every syntax above; a second call while
// registered does nothing. A program registers them once before it reads DICOM
// files (the application at start-up, the command-line tool in its main).
void Register();
// Releases them; nothing may be decoding then.
void Cleanup();

// Registers the decoders for the lifetime of a program's main.
class Scope
{
public:
    Scope() { Register(); }
    ~Scope() { Cleanup(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Loads a file whose pixel data or data set is compressed, decompresses it and
// writes the whole file again, as Explicit VR Little Endian, into memory. False
// when DCMTK cannot load the file or cannot write it decompressed (no decoder
// for its syntax, or a damaged stream).
bool DecompressToExplicitLittleEndian(const std::string& path, std::string& file);
} // namespace DICOMCodecs
