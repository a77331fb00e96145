#pragma once

#include "foundation/voxels/DataProvider.h"

#include <json/value.h>

#include <memory>
#include <mutex>
#include <string>

class Nd2ReadSdk;

// Nikon ND2 files through the ND2 reading library: size and sample layout from the
// file's attributes, voxel size from its metadata, depth and frame count from its
// acquisition loops, and blocks copied row by row out of decoded images.
class Nd2Reader : public IReader
{
public:
    Nd2Reader();
    ~Nd2Reader() override;
    Nd2Reader(const Nd2Reader&) = delete;
    Nd2Reader& operator=(const Nd2Reader&) = delete;

    // Closes any open file, then opens the path (UTF-8). Values of an earlier file
    // stay when this one does not open.
    virtual void OpenFile(const std::string& path);
    bool LastOpenFileSucceeded() const { return m_file != nullptr; }

    using IReader::GetVoxelDimensions;
    using IReader::ReadBlock;
    Raster ReadBlock(glm::ivec3 offset, glm::ivec3 size, int frame) override;
    glm::ivec3 GetSize() override { return {m_width, m_height, m_depth}; }
    int GetFrameCount() override { return m_frameCount; }
    glm::vec3 GetVoxelDimensions() override { return m_voxelSize; }
    ProjectIO::DataType GetDataType() override;
    ProjectIO::Channels GetChannelsCount() override;
    bool HasSupportOfArbitraryReads() override { return false; }

private:
    void Close();
    // Fills the fields from the open file; false when its texts are malformed.
    bool ReadDescription();

    std::shared_ptr<Nd2ReadSdk> m_sdk;
    void* m_file = nullptr;
    Json::Value m_attributes;
    Json::Value m_metadata;
    glm::vec3 m_voxelSize{1.0f};
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_frameCount = 1;
    bool m_timeBeforeZ = true;
    // The attribute values every read sets the picture up with.
    int m_bitsPerComponent = 0;
    int m_componentCount = 0;
    std::mutex m_mutex;
};

// A handle over a new ND2 reader opened on the path; a file that does not open
// gives a reader of size 0.
DataProvider OpenNd2(std::string path);
