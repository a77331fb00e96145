#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"

#include <cstdint>

// One decoded DICOM plane (DICOMReader::Description): its layout and its samples.
// m_pData holds m_height rows of m_width pixels of m_channels samples of
// m_bitDepth bits, rows packed without padding; it is allocated with new[] by the
// decoder and freed by whoever received the description. Null when the plane
// could not be decoded.
struct DICOMDescription
{
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    ProjectIO::Channels m_channels = static_cast<ProjectIO::Channels>(0);
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    int32_t m_bitDepth = 0;
    uint16_t m_colorchannels = 0;
    unsigned char* m_pData = nullptr;
    uint16_t m_windowWidth = 0;  // display window in sample units, truncated
    uint16_t m_windowCenter = 0;
};
