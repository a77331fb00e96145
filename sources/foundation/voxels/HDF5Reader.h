#pragma once

#include "foundation/voxels/DataProvider.h"

#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace SWCP
{
struct Graph;
}

// An Imaris file (HDF5 in the Imaris layout) as a source with several resolution
// levels: "DataSet/ResolutionLevel L/TimePoint T/Channel C/Data" holds the samples
// of one level, time point and channel as a (z, y, x) array, and "DataSetInfo"
// describes the volume with text attributes. A block read cuts exactly the
// requested box out of the requested level; the caller gives offset and size in
// voxels of that level. "Scene/Content" holds what was placed or traced in the
// volume: spots ("Points0", "Points1", ...) and filaments ("Filaments0", ...).
//
// Reads may run on several threads at once. Each kind of handle (level group,
// time-point group, channel group, data set) is opened, counted and closed under
// its own lock; no two of these locks are held together and the sample read holds
// none of them.
class HDF5Reader : public IReader
{
public:
    // HDF5's handle type (hid_t), kept out of this header.
    using Handle = int64_t;

    HDF5Reader() = default;
    ~HDF5Reader() override;

    HDF5Reader(const HDF5Reader&) = delete;
    HDF5Reader& operator=(const HDF5Reader&) = delete;

    // Opens the file and reads its description. A size attribute that is not a
    // number throws std::invalid_argument, one outside the int range std::out_of_range.
    void OpenFile(const std::string& path);

    // One channel of the block at a level, as a single-channel raster of the sample
    // type. Voxels outside the stored data set, frames beyond the frame count and
    // reads that fail stay zero.
    Raster ReadBlockOfChannel(glm::ivec3 offset, glm::ivec3 size, int frame, int channel, int level);

    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame, int resolutionLevel) override;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return m_frameCount; }
    using IReader::GetVoxelDimensions;
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    // The channel count, at most 4.
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return true; }
    int GetResolutionLayersCount() override { return m_resolutionLayers; }
    // "Channel k: " and the channel's stored name, one per channel.
    std::vector<std::string> GetChannelNames() override;
    // The channel count becomes the list's length.
    void SetIncludedChannels(const std::vector<int>& channels) override;
    HDF5Reader* GetNativeHDF5Reader() override { return this; }
    std::string GetVoxelUnit() override { return m_voxelUnit; }

    // The share of the value range that the data uses, from the stored level-0
    // histograms: the highest non-empty bin over all frames and channels, scaled to [0, 1].
    virtual float GetDataRangeUsage();
    // The spots of the scene: one list per points group that could be read, in group
    // order, each point measured from the minimum corner of the volume's box.
    virtual std::vector<std::vector<glm::vec3>> GetCounts();
    // The filaments of the scene as one skeleton, measured like the spots. The
    // vertex ids of each filament group follow on from those of the groups before
    // it, so ids never repeat.
    virtual SWCP::Graph GetSWCGraph();

    // Minus the physical box minimum: what turns file coordinates into volume ones.
    glm::vec3 GetOriginOffset() const { return m_originOffset; }

private:
    // Opens a child (group or data set) of an open parent under the lock of its kind
    // and counts the handle in that kind's table; -1 when it does not exist.
    Handle Acquire(Handle parent, const std::string& name, bool dataSet, std::mutex& lock,
                   std::map<Handle, int32_t>& table);
    void Release(Handle handle, bool dataSet, std::mutex& lock, std::map<Handle, int32_t>& table);
    // Reads the box of one open data set into the raster; false when the read failed.
    bool ReadSamples(Handle dataSet, glm::ivec3 offset, glm::ivec3 size, Raster& raster);
    // A damaged scene is told once: the file does not change under the reader.
    void TellDamagedScene();
    // Reads the whole table `name` of the group at `where` (its rows of `columns`
    // values, as float or int64) and takes its rows from the budget. A missing table
    // gives false; one of another shape or type, one beyond the budget and one that
    // does not read give false with a warning.
    template <typename T>
    bool ReadSceneTable(Handle group, const std::string& where, const char* name, size_t columns,
                        uint64_t& rowBudget, std::vector<T>& values);

    Handle m_dataSetGroup = -1;
    Handle m_infoGroup = -1;
    Handle mFileId = -1;
    Handle m_currentDataSet = -1;
    glm::vec3 m_imageSizeF{0.0f};
    glm::vec3 m_voxelSize{0.0f};
    std::mutex m_levelLock;
    std::mutex m_timePointLock;
    std::mutex m_channelLock;
    std::mutex m_dataSetLock;
    std::map<Handle, int32_t> m_levelTable;
    std::map<Handle, int32_t> m_timePointTable;
    std::map<Handle, int32_t> m_channelTable;
    std::map<Handle, int32_t> m_dataSetTable;
    glm::vec3 m_originOffset{0.0f};
    glm::ivec3 m_size{0};
    int32_t m_frameCount = 0;
    int32_t m_resolutionLayers = 0;
    std::string m_voxelUnit;
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    int32_t m_channelCount = 0;
    std::atomic<bool> m_sceneDamageTold{false};
};

// A source over an Imaris file. Exceptions of HDF5Reader::OpenFile pass through.
DataProvider OpenHDF5(const std::string& path);
