#pragma once

#include "foundation/voxels/DataProvider.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Reads Zeiss CZI files: one resolution level of uncompressed sub-blocks, each
// placed by the coordinates recorded for it, so that tile scans, z-stacks and
// channels come out as one volume per time point (tiles are stitched by position,
// a later tile covering an earlier one). Sizes, channels, frames, voxel size and
// sample type come from the XML metadata. Compressed and pyramid sub-blocks are
// skipped with a warning.
class CZIReader : public IReader
{
public:
    CZIReader() = default;
    CZIReader(const CZIReader&) = delete;
    CZIReader& operator=(const CZIReader&) = delete;
    ~CZIReader() override = default;

    // Reads the file header and the metadata; builds no index of the sub-blocks.
    // Includes the first channels, up to four.
    bool OpenFile(const std::string& path);
    // The file was acquired as a tile scan.
    bool IsTiled() const { return m_isTiled; }

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    // Every included channel's samples in the box, zero where no sub-block lies;
    // empty when none or more than four channels are included.
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return m_frameCount; }
    // Micrometres.
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    // The number of included channels, at most four.
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return false; }
    std::vector<std::string> GetChannelNames() override { return m_channelNames; }

private:
    // The file header's data part: version, GUIDs and file part, then the two positions.
    static constexpr size_t kFileHeaderSize = 80;
    static constexpr size_t kDirectoryPositionOffset = 52;
    static constexpr size_t kMetadataPositionOffset = 60;

    int64_t DirectoryPosition() const;
    int64_t MetadataPosition() const;

    std::vector<std::string> m_channelNames;
    int32_t m_channelCount = 1;
    int32_t m_frameCount = 1;
    glm::ivec3 m_size{0};
    glm::vec3 m_voxelSize{0.0f};
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    bool m_isTiled = false;
    uint8_t m_fileHeader[kFileHeaderSize] = {};
    TQ::FileHandle m_file;
    std::mutex m_fileLock;
    // Skipped sub-blocks are reported once per reader.
    bool m_reportedSkipped = false;
};

// A handle over a new CZI reader on the file, opened or not: a file that could not
// be read shows in the log and as a reader of size 0.
DataProvider OpenCZI(const std::string& path);
