#pragma once

#include "foundation/voxels/DICOMElementType.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class DICOMFileInfo;

// The element parser behind DICOMReader: walks the data elements of one file
// once, from the start to the pixel data, and fills a DICOMFileInfo. It knows
// the three uncompressed transfer syntaxes and recognises the compressed ones
// (JPEG, JPEG-LS, JPEG 2000, RLE); everything it does not use is skipped by its
// length. A deflated data set is recognised but not walked (IsDeflated).
//
// Every length is checked against the bytes left in the stream before anything
// is read or allocated; a length that runs past the end ends the walk and the
// file is rejected. One parser must not run on two threads at once.
class DICOMHeaderParser
{
public:
    // Parses one file into the info (which need not be fresh). True when the
    // file is a DICOM image the parser accepts.
    bool GetDICOMFileInfo(const std::string& path, DICOMFileInfo& info);
    // The same over any stream of streamSize bytes (a file's content held in
    // memory). A deflated data set is rejected: IsDeflated tells it apart.
    bool ParseDICOMStream(std::istream& stream, uint64_t streamSize, DICOMFileInfo& info);

    // True when the last stream parsed was refused for its deflated data set.
    bool IsDeflated() const { return m_deflated; }

    // True when the path names a regular file; gives its size.
    static bool GetFileStats(const std::string& path, uint64_t& fileSize);

    // Undefined-length sequences nested deeper than this end the walk.
    static constexpr int s_maxSequenceNesting = 32;

protected:
    static constexpr uint32_t s_undefinedLength = 0xFFFFFFFFu;

    // Reads one element header. Group 0x0002 is always explicit VR little endian.
    void ReadHeaderElemStart(std::istream& stream, uint16_t& group, uint16_t& element, DICOM_eType& type,
                             uint32_t& length, bool implicitVR, bool bigEndian);
    // An integer value by its representation: IS and implicit as text, UL and US
    // binary; any other representation gives 0. The whole value is consumed.
    uint32_t GetUInt(std::istream& stream, DICOM_eType type, uint32_t length, bool bigEndian);
    // Walks an undefined-length sequence up to its delimitation. False when it is
    // malformed, nested too deeply or runs past the end of the stream.
    bool ParseUndefLengthSequence(std::istream& stream, uint16_t group, uint16_t element, DICOMFileInfo& info,
                                  bool implicitVR, bool bigEndian, int nesting = 0);
    bool ReadSizedElement(std::istream& stream, std::string& value, uint32_t length);
    bool SkipUnusedElement(std::istream& stream, std::string& scratch, uint32_t length);

    // Voxel size of the last file parsed: (0028,0030), whose column spacing is x and
    // row spacing y, and (0018,0050).
    float m_pixelSpacingX = 1.0f;
    float m_pixelSpacingY = 1.0f;
    float m_sliceThickness = 1.0f;
    // Where the items of the last parsed stream's compressed pixel data begin
    // (its offset table); 0 when it has none in the stream.
    uint64_t m_pixelItemsOffset = 0;
    // Where those items end: the end of a pixel data element of defined length, else
    // the end of the stream (the sequence delimitation may be missing).
    uint64_t m_pixelItemsEnd = 0;

private:
    uint64_t Remaining(std::istream& stream) const;
    bool ReadKnownElement(std::istream& stream, uint16_t group, uint16_t element, DICOM_eType type,
                          uint32_t length, bool implicitVR, bool bigEndian, DICOMFileInfo& info);
    bool LocatePixelData(std::istream& stream, uint16_t element, DICOM_eType type, uint32_t length,
                         bool implicitVR, bool bigEndian, DICOMFileInfo& info);
    bool FallbackPixelSearch(std::istream& stream, uint64_t expected, uint64_t dataSize, bool bigEndian,
                             DICOMFileInfo& info);

    uint64_t m_streamSize = 0;
    uint8_t m_streamMarker = 0; // the second byte of the compressed stream's first marker; 0: none
    bool m_deflated = false;    // the stream's data set is deflated
};
