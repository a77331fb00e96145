#pragma once

#include "foundation/voxels/DataProvider.h"
#include "platform/olympussdk/OlympusSdk.h"

#include <memory>
#include <mutex>
#include <string>

// Olympus image files through the Olympus image library. The file is described by
// its first area (group 0, level 0, area 0) and read in arbitrary sub-blocks, one
// library image per channel, z position and wavelength. The library lives from the
// first reader's construction to the last one's destruction. One thread at a time.
class OlympusReader : public IReader
{
public:
    OlympusReader();
    ~OlympusReader() override;
    OlympusReader(const OlympusReader&) = delete;
    OlympusReader& operator=(const OlympusReader&) = delete;

    // Closes a previous file, then opens the path (UTF-8).
    void OpenFile(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return true; }
    std::vector<std::string> GetChannelNames() override;
    void SetIncludedChannels(const std::vector<int>& channels) override;

    // Number of live readers.
    static int32_t s_instanceCount;

private:
    void CloseAccessor();
    // Runs query on the first area; returns fallback when the file has none.
    template <typename Result, typename Query>
    Result WithFirstArea(Result fallback, Query query);

    int32_t m_includedCount = 0;
    IdaHandle m_accessor = nullptr;
    IdaHandle m_file = nullptr;
    // The library every live reader shares.
    std::shared_ptr<OlympusSdk> m_sdk;

    static std::mutex s_instanceMutex;
    static std::shared_ptr<OlympusSdk> s_library;
};

// A handle over a new Olympus reader opened on the path.
DataProvider OpenOlympus(std::string path);
