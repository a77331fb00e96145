#pragma once

#include "foundation/voxels/IReader.h"

// The handle through which consumers use a reader: a small value that shares one
// reader and forwards to it. Copies share the reader; the last holder destroys it.
// A handle without a reader answers empty rasters, zero sizes and no channels.
//
// Two operations keep the interface's own answer and are not forwarded: the
// four-argument ReadBlock (which reads level 0 through the handle's three-argument
// read) and GetVoxelDimensions with a unit. ReadBlockAtResolution and the const
// GetVoxelDimensions reach the reader's level read and voxel size.
class DataProvider : public IReader
{
public:
    DataProvider() = default;
    DataProvider(IReaderPtr reader);
    DataProvider(const DataProvider& other);
    DataProvider& operator=(const DataProvider& other);
    ~DataProvider() override;

    bool Valid() const { return m_reader != nullptr; }
    IReaderPtr GetReader() { return m_reader; }

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    glm::vec3 GetVoxelDimensions() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override;
    size_t GetBytesPerVoxel() override;
    size_t GetDataSizeForBlock(glm::ivec3 size) override;
    int GetResolutionLayersCount() override;
    float GetSampleMagnitude() override;
    void SetSampleMagnitude(float magnitude) override;
    void SetStitchMode(bool stitch) override;
    std::vector<std::string> GetChannelNames() override;
    std::vector<int> GetIncludedChannels() override;
    void SetIncludedChannels(const std::vector<int>& channels) override;
    int GetVolumeCount() override;
    std::vector<VolumeInfo> GetVolumeInfo() override;
    void SetSelectedVolume(int volume) override;
    std::string GetWindowString() override;
    std::string GetContrastString() override;
    HDF5Reader* GetNativeHDF5Reader() override;
    std::string GetVoxelUnit() override;
    OpticalModel GetDefaultOpticalModel() override;

    // The reader's block at a resolution level.
    virtual Raster ReadBlockAtResolution(glm::ivec3 offset, glm::ivec3 size, int frame, int level);
    // The reader's voxel size.
    virtual glm::vec3 GetVoxelDimensions() const;

private:
    IReaderPtr m_reader;
};
