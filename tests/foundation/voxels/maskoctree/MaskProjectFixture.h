#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/MaskOctreeFile.h"
#include "foundation/voxels/octree/TestMaskWriter.h"
#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/MaskFileLayout.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/RasterTypeTable.h"
#include "projectfileio/StandardProjectFixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace ZvTest
{
// Tiny finished projects whose voxels and mask labels are functions of the
// full-resolution position, written through project creation and the mask file.
class MaskProjectTest : public StandardProjectTest
{
protected:
    using VoxelValue = std::function<double(int channel, glm::ivec3 position)>;
    using MaskLabel = std::function<uint16_t(glm::ivec3 position)>;

    void TearDown() override
    {
        for (ProjectIO::Project& project : m_open)
            project.Close();
        m_open.clear();
        StandardProjectTest::TearDown();
    }

    // A finished, reopened project "name" whose finest-level voxels hold value.
    ProjectIO::Project MakeProject(const std::string& name, ProjectIO::DataType type, ProjectIO::Channels channels,
                                   glm::ivec3 blockSize, int height, const VoxelValue& value)
    {
        {
            ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
            project.Init(type, channels, blockSize, 1, height);
            const Raster::DataType rasterType = ProjectIO::DataTypeAndChannelToRasterType(type, channels);
            const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
            const int finest = static_cast<int>(ProjectIO::BlockTree::FirstPathOfLevel(8, height));
            for (int node = 0; node < nodes; ++node)
            {
                Raster block = Raster::ConstructEmpty(rasterType, blockSize);
                if (node >= finest)
                    Fill(block, type, channels, GetBlockOffset(project, 0, height, node - finest), value);
                AddBlock(project, block, 0, node);
            }
            project.FinilizeConversion();
            project.Close();
        }
        ProjectIO::Project project = ProjectIO::OpenProject(BlockFile(name));
        EXPECT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
        m_open.push_back(project);
        return project;
    }

    // Writes a mask file whose finest-level records hold label at each position.
    void WriteMasks(ProjectIO::Project& project, const MaskLabel& label)
    {
        const int height = project.GetPyramidHeight();
        const glm::ivec3 blockSize = project.GetBlockSize();
        MaskOctreeFile file;
        file.Bind(project, 8, 1, height, blockSize);
        TestMaskWriter writer(project.GetPathToZvkFile(), [&](bool atIndexOffset) { return file.AppendIndex(atIndexOffset); });
        const int finest = static_cast<int>(ProjectIO::BlockTree::FirstPathOfLevel(8, height));
        writer.Payload = [&](int id, uint64_t size)
        {
            return Labels(GetBlockOffset(project, 0, height, id - finest), blockSize, size, label);
        };
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
        for (int node = finest; node < nodes; ++node)
            file.AppendBlock(node, &writer);
        file.Unbind();
    }

    // The bytes of one mask record: 16-bit labels, rows padded to 4 bytes.
    static std::string Labels(glm::vec3 origin, glm::ivec3 blockSize, uint64_t size, const MaskLabel& label)
    {
        const glm::ivec3 maskSize = ProjectIO::MaskFileLayout::BlockSize(blockSize);
        const size_t stride = static_cast<size_t>((2 * maskSize.x + 3) / 4 * 4);
        std::string bytes(size, '\0');
        for (int z = 0; z < blockSize.z; ++z)
            for (int y = 0; y < blockSize.y; ++y)
                for (int x = 0; x < blockSize.x; ++x)
                {
                    const uint16_t id = label(glm::ivec3(origin) + glm::ivec3(x, y, z));
                    const size_t at = (static_cast<size_t>(z) * maskSize.y + y) * stride + 2 * static_cast<size_t>(x);
                    if (at + 2 <= bytes.size())
                        std::memcpy(&bytes[at], &id, 2);
                }
        return bytes;
    }

private:
    static void Fill(Raster& block, ProjectIO::DataType type, int channels, glm::vec3 origin, const VoxelValue& value)
    {
        const glm::ivec3 size = block.GetSize();
        const size_t sample = block.GetBytesPerVoxel() / static_cast<size_t>(channels);
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    for (int c = 0; c < channels; ++c)
                    {
                        uint8_t* at = block.GetScanLinePtr(y, z, true) + block.GetBytesPerVoxel() * x + sample * c;
                        const double v = value(c, glm::ivec3(origin) + glm::ivec3(x, y, z));
                        if (type == ProjectIO::UINT8)
                            *at = static_cast<uint8_t>(v);
                        else if (type == ProjectIO::UINT16 || type == ProjectIO::HALF_FLOAT)
                        {
                            const uint16_t s = static_cast<uint16_t>(v);
                            std::memcpy(at, &s, 2);
                        }
                        else if (type == ProjectIO::FLOAT)
                        {
                            const float s = static_cast<float>(v);
                            std::memcpy(at, &s, 4);
                        }
                    }
    }

    std::vector<ProjectIO::Project> m_open;
};
} // namespace ZvTest
