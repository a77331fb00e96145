#pragma once

#include "foundation/voxels/DataProvider.h"
#include "platform/slidebooksdk/SlideBookSdk.h"

#include <string>

// 3i SlideBook files through the SlideBook reading library. A file holds several
// captures, offered as the reader's volumes; blocks are whole planes of every
// channel of the selected capture, as 16-bit samples. Not copyable: the library's
// file object has one owner.
class IIIReader : public IReader
{
public:
    IIIReader() = default;
    ~IIIReader() override = default;

    void OpenFile(std::string path);
    // Whether the library gave a file object.
    bool IsOpen() const { return static_cast<bool>(m_file); }

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override;
    int GetFrameCount() override;
    glm::vec3 GetVoxelDimensions() override;
    ProjectIO::DataType GetDataType() override { return ProjectIO::UINT16; }
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return false; }
    std::vector<std::string> GetChannelNames() override;
    int GetVolumeCount() override;
    std::vector<VolumeInfo> GetVolumeInfo() override;
    void SetSelectedVolume(int volume) override;
    std::string GetWindowString() override { return m_windowString; }
    std::string GetContrastString() override { return m_contrastString; }
    OpticalModel GetDefaultOpticalModel() override { return MIP; }

private:
    SBReadFileOwner m_file;
    int m_selectedCapture = 0;
    std::string m_windowString;
    std::string m_contrastString;
};

// A handle over a new SlideBook reader opened on the path; capture 0 is read until
// another is selected. A file that does not open gives an empty reader.
DataProvider Open3i(std::string path);
