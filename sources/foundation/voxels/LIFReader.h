#pragma once

#include "foundation/voxels/DataProvider.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Reads Leica LIF files: an XML description of the acquisition followed by binary
// memory blocks, the non-empty block t holding time frame t. Size, voxel size,
// channels, sample type and frames come from the XML; a plane of a channel lies in
// its frame's block where the XML's byte increments put it, or, without them, plane
// after plane with the channels of one z next to each other.
class LIFReader : public IReader
{
public:
    LIFReader() = default;
    LIFReader(const LIFReader&) = delete;
    LIFReader& operator=(const LIFReader&) = delete;
    ~LIFReader() override = default;

    // Success shows in the log and in the reader's size.
    void OpenFile(const std::string& path);

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    // The block of every channel (at most four), zero where the file holds nothing;
    // empty for a frame without a memory block.
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return m_frameCount; }
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    ProjectIO::Channels GetChannelsCount() override { return static_cast<ProjectIO::Channels>(m_channelCount); }
    bool HasSupportOfArbitraryReads() override { return false; }

private:
    // Where one frame's data lies in the file.
    struct Block
    {
        int64_t position = 0;
        uint64_t size = 0;
    };

    void MapImageBlocks(size_t start);
    // Byte offset of plane z of channel c from the start of a frame's data.
    uint64_t PlaneOffset(int channel, int z) const;

    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    int32_t m_channelCount = 0;
    int32_t m_frameCount = 1;
    glm::ivec3 m_size{0};
    glm::vec3 m_voxelSize{0.0f};
    TQ::FileHandle m_file;
    int32_t m_version = 0;
    std::map<int, Block> m_blocks;
    // The layout inside a frame's block: each channel's first byte and the step
    // from one z to the next.
    std::vector<uint64_t> m_channelOffsets;
    uint64_t m_zStride = 0;
    std::mutex m_mutex;
};

// A handle over a new LIF reader on the file, whether or not it could be read.
DataProvider OpenLIF(std::string path);
