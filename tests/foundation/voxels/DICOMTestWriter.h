#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// Writes DICOM files byte by byte for the reader's tests: a Part 10 file (128-byte
// preamble, "DICM", explicit little-endian meta group) or a bare data set, in
// explicit or implicit VR, little or big endian. Elements are written in the order
// they are added; the caller keeps them in ascending tag order.
class DICOMTestWriter
{
public:
    static constexpr const char* ExplicitLittle = "1.2.840.10008.1.2.1";
    static constexpr const char* ImplicitLittle = "1.2.840.10008.1.2";
    static constexpr const char* ExplicitBig = "1.2.840.10008.1.2.2";
    static constexpr const char* JPEGLossless = "1.2.840.10008.1.2.4.70";
    static constexpr const char* JPEG2000Lossless = "1.2.840.10008.1.2.4.90";

    // An empty transfer syntax writes no preamble and no meta group (implicit VR
    // little endian). uidPadding is appended to the UID when it has odd length.
    explicit DICOMTestWriter(const std::string& transferSyntax, char uidPadding = '\0');

    // The value as given (padded to even length with a space, or NUL for UI).
    void Text(uint16_t group, uint16_t element, const char* vr, const std::string& value);
    void US(uint16_t group, uint16_t element, uint16_t value);
    void UL(uint16_t group, uint16_t element, uint32_t value);
    // An element with a raw value and an explicit length field as given.
    void Raw(uint16_t group, uint16_t element, const char* vr, const std::vector<uint8_t>& value);
    // Pixel data of 8-bit (OB) or 16-bit (OW) samples, swapped for big endian.
    void PixelData(const std::vector<uint8_t>& bytes, int bitsAllocated);
    // Encapsulated pixel data: the offset table as given (empty by default), one
    // fragment per entry.
    void EncapsulatedPixelData(const std::vector<std::vector<uint8_t>>& fragments,
                               const std::vector<uint32_t>& offsetTable = {});

    void BeginSequence(uint16_t group, uint16_t element);
    void BeginItem();
    void EndItem();
    void EndSequence();

    std::vector<uint8_t> Bytes() const;
    void Save(const boost::filesystem::path& path) const;

private:
    void Tag(uint16_t group, uint16_t element);
    void Header(uint16_t group, uint16_t element, const char* vr, uint32_t length);
    void Put16(uint16_t value);
    void Put32(uint32_t value);

    std::string m_transferSyntax;
    char m_uidPadding;
    bool m_implicit;
    bool m_bigEndian;
    std::vector<uint8_t> m_body;
};

// The image elements of one test file.
struct DICOMImageSpec
{
    int columns = 4;
    int rows = 3;
    int frames = 1; // 0: no Number of Frames element
    int allocated = 16;
    int stored = 16;
    int samples = 1;
    int planar = -1; // <0: no Planar Configuration element
    bool isSigned = false;
    int series = 1;
    int instance = -1; // <0: no Instance Number
    std::string position;       // Image Position (Patient), empty: none
    std::string pixelSpacing;   // empty: none
    std::string thickness;      // Slice Thickness, empty: none
    std::string sliceSpacing;   // Spacing Between Slices, empty: none
    std::string center, width, intercept, slope;
};

// Writes the elements of groups 0x0008 to 0x0028 for the description, in tag order.
void WriteImageElements(DICOMTestWriter& writer, const DICOMImageSpec& spec);

// A whole uncompressed file: image elements and pixel data.
std::vector<uint8_t> MakeDICOM(const std::string& transferSyntax, const DICOMImageSpec& spec,
                               const std::vector<uint8_t>& pixels);
// Little-endian 16-bit samples as bytes.
std::vector<uint8_t> Samples16(const std::vector<uint16_t>& samples);
void SaveBytes(const boost::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> LoadBytes(const boost::filesystem::path& path);
} // namespace ZvTest
