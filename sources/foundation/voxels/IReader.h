#pragma once

#include "foundation/voxels/raster/ProjectTypes.h"
#include "foundation/voxels/raster/Raster.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class HDF5Reader;

// The one interface through which every image source is read: file formats,
// remote volume services and the decorators that change another source. A reader
// delivers blocks of voxels as rasters and describes the volume it reads.
// Operations a source does not know better answer the neutral defaults below.
class IReader
{
public:
    // The rendering model a source suggests.
    enum OpticalModel : int32_t
    {
        DEFAULT = 0,
        ABSORPTION = 1,
        MIP = 2,
    };

    // One volume of a file that holds several.
    struct VolumeInfo
    {
        std::string name;
        std::string comments;
        std::string date;
        std::string channelCount;
        std::string dimensions;
    };

    IReader() = default;
    IReader(const IReader&) = default;
    IReader& operator=(const IReader&) = default;
    virtual ~IReader() = default;

    // A block at a resolution level, level 0 being full resolution. Sources without
    // levels read full resolution whatever the level.
    virtual Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame, int resolutionLevel);
    virtual Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) = 0;
    // Volume size in voxels at full resolution.
    virtual glm::ivec3 GetSize() = 0;
    // Number of time points.
    virtual int GetFrameCount() = 0;
    virtual glm::vec3 GetVoxelDimensions(std::string unit);
    // Physical size of one voxel, in GetVoxelUnit().
    virtual glm::vec3 GetVoxelDimensions();
    virtual ProjectIO::DataType GetDataType() = 0;
    virtual ProjectIO::Channels GetChannelsCount() = 0;
    // Whether any sub-block can be read efficiently; otherwise the source is read
    // plane by plane.
    virtual bool HasSupportOfArbitraryReads() = 0;
    virtual size_t GetBytesPerVoxel();
    // Bytes of a block of this size, each row's voxel count rounded up to a multiple of 4.
    virtual size_t GetDataSizeForBlock(glm::ivec3 size);
    virtual int GetResolutionLayersCount();
    virtual float GetSampleMagnitude();
    virtual void SetSampleMagnitude(float magnitude);
    virtual void SetStitchMode(bool stitch);
    virtual std::vector<std::string> GetChannelNames();
    virtual std::vector<int> GetIncludedChannels();
    virtual void SetIncludedChannels(const std::vector<int>& channels);
    virtual int GetVolumeCount();
    virtual std::vector<VolumeInfo> GetVolumeInfo();
    virtual void SetSelectedVolume(int volume);
    virtual std::string GetWindowString();
    virtual std::string GetContrastString();
    virtual HDF5Reader* GetNativeHDF5Reader();
    virtual std::string GetVoxelUnit();
    virtual OpticalModel GetDefaultOpticalModel();

protected:
    std::vector<int> m_includedChannels;
};

using IReaderPtr = std::shared_ptr<IReader>;
