#pragma once

#include "projectfileio/ProjectImplInterface.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <utility>

namespace ZvTest
{
// A project of nothing but its tree's geometry and the paths of its block file and
// mask file (the block file's with the extension ".zvk"): what the readers of the
// mask file ask of a project.
class GeometryOnlyProject final : public ProjectIO::ProjectImplInterface
{
public:
    // The project's name is the block file's stem unless one is given.
    GeometryOnlyProject(int k, int height, glm::ivec3 blockSize, boost::filesystem::path zvg, std::string name = "")
        : m_k(k), m_height(height), m_blockSize(blockSize), m_zvg(std::move(zvg)), m_name(std::move(name))
    {
    }

    void InitMemoryReservation() override {}
    void Init(ProjectIO::DataType, ProjectIO::Channels, glm::ivec3, int, int) override {}
    void Terminate() override {}
    void Wait() override {}
    bool AddBlock(Raster, int, int, MemoryReservation, bool) override { return false; }
    Raster GetBlock(int, int, bool, std::function<bool()>) override { return Raster(); }
    Raster GetBlockSynchronous(int, int, MemoryReservation, bool) override { return Raster(); }
    void FinalizeConversion() override {}
    bool FreeBlock() override { return false; }
    void UpdateCacheSize() override {}
    ProjectIO::ProjectStatus GetStatus() const override { return ProjectIO::PS_VALID; }
    MemoryReserver GetReserver() override { return MemoryReserver(); }
    int GetFrameCount() const override { return 1; }
    int GetPyramidHeight() const override { return m_height; }
    int GetTreeK() const override { return m_k; }
    glm::ivec3 GetBlockSize() override { return m_blockSize; }
    ProjectIO::Channels GetChannelCount() const override { return ProjectIO::SingleChannel; }
    ProjectIO::DataType GetDataType() const override { return ProjectIO::UINT8; }
    boost::filesystem::path GetPathToZvgFile() override { return m_zvg; }
    boost::filesystem::path GetPathToZvkFile() const override
    {
        boost::filesystem::path zvk = m_zvg;
        return zvk.replace_extension(".zvk");
    }
    uint64_t GetCacheSize() override { return 0; }
    void SetMinCacheSize(uint64_t) override {}
    void SetMaxCacheSize(uint64_t) override {}
    uint64_t GetMaxCacheSize() override { return 0; }
    glm::mat4 GetSWCTransform() override { return glm::mat4(1.0f); }
    glm::vec3 GetVoxelSize() override { return glm::vec3(1.0f); }
    void CreateIndex() override {}
    std::string GetProjectName() override { return m_name.empty() ? m_zvg.stem().string() : m_name; }

private:
    int m_k;
    int m_height;
    glm::ivec3 m_blockSize;
    boost::filesystem::path m_zvg;
    std::string m_name;
};
} // namespace ZvTest
