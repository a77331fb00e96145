#pragma once

#include "projectfileio/ProjectImplInterface.h"
#include "projectfileio/metadata/DBPrefixIterator.h"

#include <gtest/gtest.h>
#include <leveldb/options.h>

#include <string>
#include <vector>

namespace ZvTest
{
// An implementation with nothing but its metadata database (opened as a project
// opens it, with the experiment "default") and a block size, for the record
// operations and the handle operations that use them.
class RecordsOnlyProject final : public ProjectIO::ProjectImplInterface
{
public:
    explicit RecordsOnlyProject(const boost::filesystem::path& folder)
    {
        m_dbAccessor.SetPath(folder);
        leveldb::Options options;
        options.create_if_missing = true;
        EXPECT_TRUE(InitDB(options));
    }

    ProjectIO::DBAccessor& DB() { return m_dbAccessor; }

    // Every key under the prefix, in key order.
    std::vector<std::string> Keys(const std::string& prefix = "")
    {
        std::vector<std::string> keys;
        for (ProjectIO::DBPrefixIterator it(m_dbAccessor, prefix); it.Valid(); it.Next())
            keys.push_back(it.GetKey());
        return keys;
    }

    void InitMemoryReservation() override {}
    void Init(ProjectIO::DataType, ProjectIO::Channels, glm::ivec3, int, int) override {}
    void Terminate() override {}
    void Wait() override {}
    bool AddBlock(Raster, int, int, MemoryReservation, bool) override { return false; }
    Raster GetBlock(int, int, bool, std::function<bool()>) override { return Raster(); }
    Raster GetBlockSynchronous(int, int path, MemoryReservation, bool) override
    {
        readPaths.push_back(path);
        return Raster();
    }
    void FinalizeConversion() override {}
    bool FreeBlock() override { return false; }
    void UpdateCacheSize() override {}
    ProjectIO::ProjectStatus GetStatus() const override { return ProjectIO::PS_VALID; }
    MemoryReserver GetReserver() override { return MemoryReserver(); }
    int GetFrameCount() const override { return 1; }
    int GetPyramidHeight() const override { return pyramidHeight; }
    int GetTreeK() const override { return 8; }
    glm::ivec3 GetBlockSize() override { return blockSize; }
    ProjectIO::Channels GetChannelCount() const override { return ProjectIO::SingleChannel; }
    ProjectIO::DataType GetDataType() const override { return ProjectIO::UINT8; }
    boost::filesystem::path GetPathToZvgFile() override { return "records.zvg"; }
    uint64_t GetCacheSize() override { return 0; }
    void SetMinCacheSize(uint64_t) override {}
    void SetMaxCacheSize(uint64_t) override {}
    uint64_t GetMaxCacheSize() override { return 0; }
    glm::mat4 GetSWCTransform() override { return glm::mat4(1.0f); }
    glm::vec3 GetVoxelSize() override { return glm::vec3(1.0f); }
    void CreateIndex() override {}
    std::string GetProjectName() override { return "records"; }

    glm::ivec3 blockSize{8, 8, 4};
    int pyramidHeight = 1;
    // The paths of the blocks read synchronously, in order.
    std::vector<int> readPaths;
};
} // namespace ZvTest
