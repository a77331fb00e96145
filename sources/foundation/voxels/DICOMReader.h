#pragma once

#include "foundation/voxels/DICOMDescription.h"
#include "foundation/voxels/DICOMHeaderParser.h"
#include "foundation/voxels/IReader.h"

#include <mutex>
#include <string>
#include <vector>

class DICOMFileInfo;

// The reader of a DICOM series: a list of files of one slice each, or one
// multi-frame file. The files are ordered by patient position (or by instance
// number when positions repeat), the voxel size comes from the pixel spacing and
// the slice positions, and each read decodes one whole XY plane: uncompressed
// little or big endian, JPEG 2000 frame by frame, or JPEG, JPEG-LS, RLE and
// deflated files through DCMTK.
class DICOMReader : public IReader, public DICOMHeaderParser
{
public:
    using Description = DICOMDescription;

    DICOMReader();
    ~DICOMReader() override;

    DICOMReader(const DICOMReader&) = delete;
    DICOMReader& operator=(const DICOMReader&) = delete;

    // Builds the series; files the parser rejects are left out. With no
    // acceptable file the reader is empty (size 0).
    void OpenFiles(const std::vector<std::string>& files);

    // The parser's summary of one file. A deflated data set, which the parser
    // cannot walk in place, is summarised from DCMTK's inflated copy and marked
    // as compressed: its pixels are read through DCMTK.
    bool GetDICOMFileInfo(const std::string& path, DICOMFileInfo& info);

    // DCMTK's decoders (DICOMCodecs), registered once at start-up and released at the end.
    static void RegisterDecoderCodecs();
    static void CleanupDecoderCodecs();

    using IReader::ReadBlock;
    // Only whole planes: offset (0, 0, z) and size (width, height, 1).
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    using IReader::GetVoxelDimensions;
    glm::vec3 GetVoxelDimensions() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override;
    // The display window as "lower upper", each mapped to [-4, 0].
    std::string GetWindowString() override;
    OpticalModel GetDefaultOpticalModel() override;

    // The ordered file list.
    const std::vector<std::string>& GetFiles() const { return m_files; }

protected:
    // Decodes plane p of one file; the description's pixels are the caller's.
    Description ReadDICOM(const std::string& path, int plane);
    // The codestream of one frame of a JPEG 2000 file just parsed: its fragments joined.
    // False, with an error naming the file, when the items or the frame cannot be read.
    bool ReadJ2kFrame(const DICOMFileInfo& info, int frame, std::vector<unsigned char>& codestream);
    Raster ReadImagePlane(int plane);
    // Copies a description's packed rows into the raster, within both.
    void Read(Raster& raster, const Description& description);
    void Cleanup();

private:
    Description m_description;
    float m_sliceSpacing = 0.0f; // from the patient positions
    std::vector<std::string> m_files;
    std::mutex m_mutex;
};
