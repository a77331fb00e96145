#pragma once

#include "foundation/voxels/DataProvider.h"

#include <boost/filesystem/path.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Reads the full-resolution array "0" of an OME-Zarr store (Zarr version 2 layout)
// chunk by chunk from disk, raw or blosc-compressed. The store is named by its
// ".zattrs" file. Chunk keys follow the array's axes, so time and channel axes of
// any extent, and chunks that hold several time points or channels, are found;
// they are flat ("0.0.0") unless the array names "/" as its dimension separator.
// A chunk the store leaves out reads as the array's fill value; a chunk file that
// is there but cannot be read or decoded fails the read.
class ZarrReader : public IReader
{
public:
    ZarrReader() = default;
    ZarrReader(const ZarrReader&) = delete;
    ZarrReader& operator=(const ZarrReader&) = delete;
    ~ZarrReader() override = default;

    // Reads the group's and the array's metadata. False when either file cannot be
    // opened, or the array is one the reader cannot read (fewer than three axes, a
    // chunk size of 0, samples other than unsigned 8, 16 or 32 bits, a compressor
    // other than blosc, filters, Fortran order, or a dimension separator other than
    // "." and "/"); the reason is logged.
    bool OpenFile(std::string path);

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    // The included channels (the first ones, up to four, when none are included).
    // Empty, with an error line, when more than four or a channel the array lacks
    // are included, or when a chunk of the block is damaged.
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_arraySize; }
    int GetFrameCount() override { return m_frameCount; }
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    ProjectIO::Channels GetChannelsCount() override { return static_cast<ProjectIO::Channels>(m_channelCount); }
    // Chunks deeper than one slice make any box cheap to read.
    bool HasSupportOfArbitraryReads() override { return m_chunkSize.z > 1; }
    // Every channel's label, whatever is included.
    std::vector<std::string> GetChannelNames() override { return m_channelNames; }
    void SetIncludedChannels(const std::vector<int>& channels) override;
    std::string GetVoxelUnit() override { return m_unit; }

private:
    enum class Axis
    {
        Time,
        Channel,
        Space,
        Other,
    };

    enum class ChunkState
    {
        Absent,
        Read,
        Damaged,
    };

    // The decoded bytes of one chunk file, exactly one chunk's worth; whether the
    // file is absent or cannot be read or decoded (logged).
    ChunkState ReadChunk(const boost::filesystem::path& path, std::string& bytes) const;
    // The key of the chunk with the spatial chunk index, for one time point and channel.
    boost::filesystem::path ChunkPath(const glm::ivec3& chunk, int frame, int channel) const;
    // Index of the first sample of that time point and channel inside its chunk.
    uint64_t ChunkBase(int frame, int channel) const;

    int32_t m_channelCount = 0;
    int32_t m_frameCount = 0;
    std::vector<std::string> m_channelNames;
    glm::vec3 m_voxelSize{0.0f};
    std::string m_unit;
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    boost::filesystem::path m_rootFolder;
    glm::ivec3 m_arraySize{0};
    glm::ivec3 m_chunkSize{0};
    bool m_isBloscCompressed = false;

    // The array's axes, outermost first (the last three are z, y, x), with the chunk
    // extent along each.
    std::vector<Axis> m_axes;
    std::vector<int64_t> m_chunks;
    // Bytes of one decoded chunk.
    uint64_t m_chunkBytes = 0;
    // Extent of the channel axis: 1 without one.
    int64_t m_channelExtent = 1;
    char m_separator = '/';
    uint32_t m_fillValue = 0;
};

// A handle over a new reader on the store's ".zattrs" file, opened or not.
DataProvider OpenZarr(std::string path);
