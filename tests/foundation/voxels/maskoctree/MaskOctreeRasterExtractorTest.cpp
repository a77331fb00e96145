#include "foundation/voxels/maskoctree/MaskOctreeRasterExtractor.h"
#include "projectfileio/BlockTree.h"
#include "support/GeometryOnlyProject.h"
#include "support/MaskFileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using ZvTest::MaskFileBytes;

uint16_t LabelAt(const Raster& raster, int x, int y, int z)
{
    uint16_t id;
    std::memcpy(&id, raster.GetScanLinePtr(y, z, true) + 2 * x, 2);
    return id;
}

class MaskOctreeRasterExtractorTest : public ::testing::Test
{
protected:
    // A mask file for a tree of k children and the height; every node listed in
    // own gets a record of its own, every other node of the tree the odd entry
    // that sends readers to its parent.
    MaskFileBytes Write(int k, int height, const std::vector<int>& own)
    {
        MaskFileBytes file;
        file.blockSize = glm::ivec3(4);
        file.height = height;
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(k, height));
        file.perFrame = nodes;
        size_t capacity = 1;
        while (capacity < static_cast<size_t>(nodes))
            capacity *= 2;
        file.entries.assign(capacity, 0);
        for (int node = 0; node < nodes; ++node)
            file.entries[static_cast<size_t>(node)] = 1;
        for (int node : own)
            file.AddRecord(node, file.Payload(node));
        ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), file.Bytes());
        m_project = ProjectIO::Project(
            std::make_shared<ZvTest::GeometryOnlyProject>(k, height, glm::ivec3(4), m_dir / "p.zvg"));
        return file;
    }

    // The label that node's record holds at a voxel of its block.
    static uint16_t Stored(const MaskFileBytes& file, int node, glm::ivec3 v)
    {
        const std::string payload = file.Payload(node);
        uint16_t id;
        std::memcpy(&id, payload.data() + (v.z * 4 + v.y) * 8 + 2 * v.x, 2);
        return id;
    }

    // Compares every voxel of the box with expect (position in full-resolution voxels).
    static void ExpectBox(const Raster& box, glm::ivec3 corner, const std::function<uint16_t(glm::ivec3)>& expect)
    {
        ASSERT_TRUE(box.Valid());
        const glm::ivec3 size = box.GetSize();
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    ASSERT_EQ(LabelAt(box, x, y, z), expect(corner + glm::ivec3(x, y, z)))
                        << "at " << x << " " << y << " " << z;
    }

    ZvTest::TempDir m_dir;
    ProjectIO::Project m_project{nullptr};
    MaskOctreeRasterExtractor m_extractor;
};

TEST_F(MaskOctreeRasterExtractorTest, BoxesOfTheFinestLevelCopyTheStoredLabels)
{
    // Height 1, blocks of 4: an 8-voxel cube of eight records.
    const MaskFileBytes file = Write(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    const auto label = [&](glm::ivec3 p) -> uint16_t
    {
        if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= 8 || p.y >= 8 || p.z >= 8)
            return 0;
        const int node = 1 + (p.x >= 4) + 2 * (p.y >= 4) + 4 * (p.z >= 4);
        return Stored(file, node, p % 4);
    };
    struct Case
    {
        glm::ivec3 corner;
        glm::ivec3 size;
    };
    const Case cases[] = {
        {{0, 0, 0}, {8, 8, 8}},
        {{2, 1, 3}, {5, 6, 4}},
        {{3, 3, 5}, {2, 2, 1}},
        // Past the extent, and below it: zeros there, and nothing read outside.
        {{5, 6, 6}, {7, 9, 5}},
        {{-3, -2, -1}, {6, 5, 3}},
        {{-10, 9, 0}, {4, 4, 1}},
    };
    for (const Case& c : cases)
    {
        const Raster box = m_extractor.GetCustomBlock(m_project, 0, 1, glm::vec3(c.corner), glm::vec3(c.size));
        EXPECT_EQ(box.GetDataType(), Raster::R16);
        EXPECT_EQ(box.GetSize(), c.size);
        SCOPED_TRACE(testing::Message() << "corner " << c.corner.x << " " << c.corner.y << " " << c.corner.z);
        ExpectBox(box, c.corner, label);
    }
}

TEST_F(MaskOctreeRasterExtractorTest, ABlockOfACoarserLevelIsEnlargedToTheRequestedLevel)
{
    // Height 2, only the root holds a record: two levels coarser than the finest.
    for (int k : {8, 4})
    {
        SCOPED_TRACE(k);
        const MaskFileBytes file = Write(k, 2, {0});
        const glm::ivec3 extent(16, 16, k == 8 ? 16 : 4);
        const auto label = [&](glm::ivec3 p) -> uint16_t
        {
            if (glm::any(glm::lessThan(p, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(p, extent)))
                return 0;
            // Four times in x and y; in z only for an octree.
            return Stored(file, 0, glm::ivec3(p.x / 4, p.y / 4, k == 8 ? p.z / 4 : p.z));
        };
        const Raster whole = m_extractor.GetCustomBlock(m_project, 0, 2, glm::vec3(0), glm::vec3(extent));
        ExpectBox(whole, glm::ivec3(0), label);
        // A box that starts on a coarse voxel's edge and leaves the volume.
        const Raster part = m_extractor.GetCustomBlock(m_project, 0, 2, glm::vec3(8, 4, 0), glm::vec3(12, 4, 2));
        ExpectBox(part, glm::ivec3(8, 4, 0), label);
    }
}

TEST_F(MaskOctreeRasterExtractorTest, NoMaskFileOrAnUnreadableBoxGivesNoLabels)
{
    m_project = ProjectIO::Project(std::make_shared<ZvTest::GeometryOnlyProject>(8, 1, glm::ivec3(4), m_dir / "p.zvg"));
    const Raster zeros = m_extractor.GetCustomBlock(m_project, 0, 1, glm::vec3(0), glm::vec3(8, 8, 2));
    ExpectBox(zeros, glm::ivec3(0), [](glm::ivec3) { return uint16_t(0); });

    EXPECT_FALSE(m_extractor.GetCustomBlock(m_project, 0, 1, glm::vec3(0), glm::vec3(-1, 4, 4)).Valid());
    EXPECT_FALSE(m_extractor.GetCustomBlock(m_project, 0, 1, glm::vec3(0), glm::vec3(1e30f)).Valid());
    EXPECT_FALSE(m_extractor.GetCustomBlock(m_project, 0, 5, glm::vec3(0), glm::vec3(4)).Valid());

    // The reader follows the project it is asked about.
    Write(8, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    const Raster masked = m_extractor.GetCustomBlock(m_project, 0, 1, glm::vec3(0), glm::vec3(4));
    EXPECT_NE(LabelAt(masked, 1, 0, 0), 0);
}
} // namespace
