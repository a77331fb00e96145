#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The summary of one DICOM file: image geometry, sample layout, rescale and
// display window, patient position, series and instance numbers, a few
// descriptive strings, and where the pixel data lies and how large it is once
// decoded. Filled by DICOMReader::GetDICOMFileInfo; every field is open to
// callers and to the host.
class DICOMFileInfo
{
public:
    // Zero position, size and aspect, empty strings, no image index.
    DICOMFileInfo();
    // The defaults a file starts from before its header is read.
    explicit DICOMFileInfo(const std::string& path);

    uint32_t GetDataSize() const { return m_iDataSize; }
    uint32_t GetOffsetToData() const { return m_iOffsetToData; }
    // Moves the pixel data and recomputes its decoded size from the geometry
    // (0 when that would reach 4 GiB).
    void SetOffsetToData(uint32_t offset);

    // Reads size bytes from skip bytes past the pixel-data offset into the
    // vector's storage, which must already hold them. False when the file cannot
    // be opened, the vector is too small or the file ends before size bytes.
    bool GetData(std::vector<unsigned char>& data, unsigned size, unsigned skip) const;
    // Resizes the vector to the decoded size and reads the pixel data into it.
    bool GetData(std::vector<unsigned char>& data) const;
    // Everything from the pixel-data offset to the end of the file: the JPEG 2000
    // codestream and whatever follows it.
    bool GetJ2kData(std::vector<unsigned char>& data) const;

    bool m_bSigned = false;
    float m_fBias = 0.0f;
    float m_fScale = 1.0f;
    float m_fWindowWidth = 0.0f;
    float m_fWindowCenter = 0.0f;
    float m_fSliceLocation = 0.0f;
    int32_t m_iComponentCount = 1;
    int32_t m_iStudyID = 0;
    int32_t m_iSeries = 0;
    glm::vec3 m_fvPatientPosition{0.0f};
    glm::ivec3 m_ivSize{0};
    glm::vec3 m_fvfAspect{0.0f}; // x: column spacing, y: row spacing, z: slice thickness
    float m_fsliceSpacing = 0.0f; // 0: the file carries no Spacing Between Slices
    int32_t m_iAllocated = 0;
    int32_t m_iStored = 0;
    int32_t m_iPlanarConfig = 0;
    bool m_bIsBigEndian = false;
    bool m_bIsJPEGEncoded = false; // compressed pixel data or a deflated data set: decoded, not read in place
    bool m_isJ2K = false;
    std::string m_strAcquDate;
    std::string m_strAcquTime;
    std::string m_strModality;
    std::string m_strDesc;
    std::string m_strStudyID;
    std::string m_strSeriesDesc;
    std::string m_strFileName;
    uint32_t m_iImageIndex = 0;
    bool m_hasImageIndex = false;
    uint32_t m_iOffsetToData = 0;
    uint32_t m_iDataSize = 0;
};
