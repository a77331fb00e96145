#pragma once

#include <string>
#include <vector>

struct RegistrationGeometry;
struct RegistrationImage;

// Image files as registration reads and writes them. The format follows from each
// file's name: TIFF, PNG, JPEG, BMP, DICOM, MetaImage, NRRD and NIfTI.
namespace RegistrationImageFiles
{
enum class SampleType
{
    Float32,
    UInt16,
};

// One series: a single 2-D or 3-D file, or 2-D files stacked in the given order.
// Samples of any type are read as floats. False with why in `error` when the files
// cannot be read or do not make one 2-D or 3-D image.
bool ReadImageSeries(const std::vector<std::string>& files, RegistrationImage& image, std::string& error);

// Writes `samples` (geometry.VoxelCount() of the type) to the path, in the format
// its name asks for. False with why in `error`.
bool WriteImageFile(const std::string& path, const RegistrationGeometry& geometry, const void* samples,
                    SampleType type, std::string& error);
} // namespace RegistrationImageFiles
