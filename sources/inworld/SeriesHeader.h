#pragma once

#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/raster/ProjectTypes.h"
#include "inworld/DirectoryDescription.h"

#include <cstdint>
#include <string>

// What a file of a numbered series has to share with the others for its reader to
// take it as one more slice or time point: its plane size, sample type, channels and
// pages, read from its header alone. Only the kinds read as numbered series (TIFF,
// PNG, JPEG) have one; any other kind joins a series as before. The command line,
// the local channel's project creation and the LabVIEW functions all hold a series'
// files to it.
class SeriesHeader
{
public:
    // The header of the file as its kind's reader reads it; not Valid() when it
    // cannot be read, with the reason.
    static SeriesHeader Read(DirectoryDescription::FileType type, const std::string& path);
    // Whether files of the type are compared by their headers at all.
    static bool Compared(DirectoryDescription::FileType type);

    bool Valid() const { return m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }
    // Why a file of this header cannot join the series of the reference file (its
    // name given for the message); empty when it can.
    std::string Mismatch(const SeriesHeader& reference, const std::string& referenceName) const;

private:
    // The samples as the file stores them ("16-bit signed").
    std::string StoredSamples() const;

    bool m_tiff = false;
    TIFFReader::TIFFDescriptor m_descriptor;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    ProjectIO::DataType m_type = ProjectIO::UINT8;
    uint32_t m_channels = 0;
    uint64_t m_pages = 1;
    std::string m_problem;
};

// The sample type as the user reads it ("16-bit unsigned").
const char* SampleTypeName(ProjectIO::DataType type);
