#pragma once

#include "foundation/voxels/DataProvider.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

// A box of a volume on a BossDB service (collections of experiments, each with
// channels) read through the reader interface. Browsing lists what the service
// holds; OpenExperiment fixes one channel and a box; ReadBlock fetches any block of
// that box as blosc-compressed cutouts, one per channel, at the channel's base
// resolution and one time point at a time. Every call blocks its thread until its
// requests are done; reads of one opened reader may run on several threads at once.
class BossDBReader : public IReader
{
public:
    // The settings that hold the API's base address (no trailing "/") and the access
    // token sent with every request.
    static constexpr const char* s_apiUrl = "bossDBApiUrl";
    static constexpr const char* s_apiToken = "bossDBApiToken";
    // The settings that bound a cutout's attempts and the pause between them.
    static constexpr const char* kMaxAttemptsSetting = "bossDBMaxAttempts";
    static constexpr const char* kRetryPauseSetting = "bossDBRetryPauseMs";

    BossDBReader() = default;
    BossDBReader(const BossDBReader&) = default;
    BossDBReader& operator=(const BossDBReader&) = default;
    ~BossDBReader() override = default;

    // Browsing: each list in the service's order; empty, with a logged line, when the
    // service cannot be reached or answers something else.
    std::vector<std::string> GetCollections();
    std::vector<std::string> GetCollectionExperiments(const std::string& collection);
    std::vector<std::string> GetCollectionExperimentsChannels(const std::string& collection,
                                                              const std::string& experiment);
    // 8, 16, 32 or 64 for the channel's "datatype" (any letter case); 0 for anything else.
    int GetChannelBitDepth(const std::string& collection, const std::string& experiment, const std::string& channel);

    // Fetches the experiment, its coordinate frame and its channels; channels of
    // 64-bit samples are left out. The outcome shows in the reader's state and the log.
    void OpenExperiment(const std::string& collection, const std::string& experiment, const std::string& channel,
                        glm::ivec3 offset, glm::ivec3 size);

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    // The block at offset within the opened box. A plain read fetches the opened
    // channel; with included channels, index i fetches kept channel i. Empty, with a
    // logged line, when a channel cannot be read or a cutout fails every attempt.
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return m_size; }
    int GetFrameCount() override { return 1; }
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override { return m_dataType; }
    // At most 4.
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return true; }
    // The kept channels.
    std::vector<std::string> GetChannelNames() override { return m_channelNames; }
    void SetIncludedChannels(const std::vector<int>& channels) override;
    std::string GetVoxelUnit() override { return m_voxelUnit; }

    // The extent of the experiment's coordinate frame.
    glm::ivec3 GetTotalSize() const { return m_totalSize; }

private:
    // What a cutout needs of one kept channel.
    struct ChannelInfo
    {
        std::string dataType;
        // -1 when the description names none that fits.
        int baseResolution = -1;
    };

    // The API's base address followed by "/".
    static std::string ApiBase();
    static std::string Token();
    // A name as one path segment, percent-encoded.
    static std::string Segment(const std::string& name);
    std::string ExperimentUrl() const;
    // One channel's cutout of the block, retried up to the bound; refused blocks are
    // fetched as octants. Empty after the last failed attempt.
    Raster GetRasterFromRequest(glm::ivec3 offset, glm::ivec3 size, int frame, int index, Raster::DataType type);
    Raster GetRasterChunksFromRequest(glm::ivec3 offset, glm::ivec3 size, int frame, int index, Raster::DataType type);
    // The channel a read of channel index i takes its name and resolution from; false,
    // with a logged line, when there is none or its samples are not GetDataType().
    bool ChannelForIndex(int index, std::string& name, int& baseResolution) const;

    std::string m_collection;
    std::string m_experiment;
    std::string m_channel;
    // The channels whose samples are not 64-bit, in the service's order, and their descriptions.
    std::vector<std::string> m_channelNames;
    std::vector<ChannelInfo> m_channelInfos;
    int m_channelsCount = 0;
    ProjectIO::DataType m_dataType = ProjectIO::UINT8;
    std::string m_voxelUnit;
    glm::vec3 m_voxelSize{1.0f};
    glm::ivec3 m_totalSize{0};
    glm::ivec3 m_offset{0};
    glm::ivec3 m_size{0};
};

// A reader opened on the box; empty when the box leaves the coordinate frame.
DataProvider GetBossDBDataProvider(const std::string& collection, const std::string& experiment,
                                   const std::string& channel, glm::ivec3 offset, glm::ivec3 size);
