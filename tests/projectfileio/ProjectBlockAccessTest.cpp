#include "StandardProjectFixture.h"

#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "projectfileio/ProjectOpening.h"
#include "support/RecordsOnlyProject.h"

#include <random>

using namespace ProjectIO;
using ZvTest::StandardProjectTest;

namespace
{
// The generating volume: 16 x 16 x 16 voxels at the finest level.
uint8_t Generated(int x, int y, int z)
{
    return static_cast<uint8_t>(1 + x + 16 * y + 7 * z);
}

constexpr int kBlock = 8;
} // namespace

class ProjectBlockAccessTest : public StandardProjectTest
{
protected:
    // Height 1: the root holds every second voxel, the eight finest blocks the rest.
    Project WriteVolume()
    {
        {
            Project project = CreateProject(m_dir.Path(), "volume");
            const glm::ivec3 size(kBlock);
            project.Init(UINT8, SingleChannel, size, 1, 1);
            AddBlock(project, MakeBlock(size, [](int x, int y, int z) { return Generated(2 * x, 2 * y, 2 * z); }), 0,
                     0);
            for (int u = 0; u < 8; ++u)
            {
                const glm::ivec3 cell(u & 1, (u >> 1) & 1, (u >> 2) & 1);
                AddBlock(project,
                         MakeBlock(size,
                                   [&](int x, int y, int z)
                                   { return Generated(cell.x * kBlock + x, cell.y * kBlock + y, cell.z * kBlock + z); }),
                         0, 1 + u);
            }
            project.FinilizeConversion();
        }
        return OpenProject(m_dir / "volume");
    }
};

TEST_F(ProjectBlockAccessTest, BlockOffsetsFollowTheInterleavedIndex)
{
    Project project = WriteVolume();
    EXPECT_EQ(GetBlockOffset(project, 0, 0, 0), glm::vec3(0));
    EXPECT_EQ(GetBlockOffset(project, 0, 1, 5), glm::vec3(8, 0, 8));
    EXPECT_EQ(GetBlockOffset(project, 0, 1, 6), glm::vec3(0, 8, 8));

    const PositionedBlock block = GetBlockAtPosition(project, 0, 1, glm::vec3(9, 3, 12), true);
    EXPECT_EQ(block.position, glm::vec3(8, 0, 8));
    ASSERT_TRUE(block.raster.Valid());
    EXPECT_EQ(block.raster.GetData()[0], Generated(8, 0, 8));
    EXPECT_FALSE(GetBlockAtPosition(project, 0, 1, glm::vec3(16, 0, 0), true).raster.Valid());
    EXPECT_FALSE(GetBlockAtPosition(project, 0, 1, glm::vec3(-1, 0, 0), true).raster.Valid());
}

TEST_F(ProjectBlockAccessTest, CustomBlocksEqualACropOfTheVolume)
{
    Project project = WriteVolume();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(-6, 18), extent(1, 20);
    for (int trial = 0; trial < 40; ++trial)
    {
        const glm::ivec3 o(offset(random), offset(random), offset(random));
        const glm::ivec3 s(extent(random), extent(random), extent(random));
        const bool synchronous = trial % 2 == 0;
        const Raster box = GetCustomBlock(project, 0, 1, glm::vec3(o), glm::vec3(s), synchronous);
        ASSERT_EQ(box.GetSize(), s);
        for (int z = 0; z < s.z; ++z)
            for (int y = 0; y < s.y; ++y)
                for (int x = 0; x < s.x; ++x)
                {
                    const glm::ivec3 v = o + glm::ivec3(x, y, z);
                    const bool inside = glm::all(glm::greaterThanEqual(v, glm::ivec3(0))) &&
                                        glm::all(glm::lessThan(v, glm::ivec3(16)));
                    ASSERT_EQ(box.GetScanLinePtr(y, z, true)[x], inside ? Generated(v.x, v.y, v.z) : 0)
                        << "trial " << trial << " at " << v.x << "," << v.y << "," << v.z;
                }
    }
}

TEST_F(ProjectBlockAccessTest, CoarseLevelsTakeFinestLevelCoordinates)
{
    Project project = WriteVolume();
    // The root covers the whole volume at half resolution.
    const Raster box = GetCustomBlock(project, 0, 0, glm::vec3(4, 0, 8), glm::vec3(8, 16, 8), true);
    ASSERT_EQ(box.GetSize(), glm::ivec3(4, 8, 4));
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(box.GetScanLinePtr(y, z, true)[x], Generated(2 * (x + 2), 2 * y, 2 * (z + 4)));
}

// Nodes are numbered as ints: a level numbered beyond them reads nothing rather
// than a node whose number wrapped.
TEST_F(ProjectBlockAccessTest, LevelsNumberedBeyondAnIntReadNothing)
{
    auto records = std::make_shared<ZvTest::RecordsOnlyProject>(m_dir / "tall");
    records->pyramidHeight = 12;
    const Project project(records);
    struct Case
    {
        int level;
        std::vector<int> paths;
    };
    const Case cases[] = {{1, {1}}, {10, {153391689}}, {11, {}}, {12, {}}};
    for (const Case& c : cases)
    {
        records->readPaths.clear();
        EXPECT_FALSE(GetBlockAtPosition(project, 0, c.level, glm::vec3(0.0f), true).raster.Valid());
        EXPECT_EQ(records->readPaths, c.paths) << "level " << c.level;
    }
}

TEST(ProjectBlockAccess, MaxValueStaysInsideTheRaster)
{
    Raster raster = Raster::ConstructEmpty(Raster::R8, glm::ivec3(5, 3, 2));
    raster.GetScanLinePtr(2, 1, true)[4] = 200;
    raster.GetScanLinePtr(0, 0, true)[1] = 50;
    EXPECT_EQ(GetMaxValue(raster, glm::ivec3(0), glm::ivec3(0)), 0);
    EXPECT_EQ(GetMaxValue(raster, glm::ivec3(0), glm::ivec3(4, 3, 2)), 50);
    EXPECT_EQ(GetMaxValue(raster, glm::ivec3(0), glm::ivec3(5, 3, 2)), 200);
    EXPECT_EQ(GetMaxValue(raster, glm::ivec3(-100), glm::ivec3(1000)), 200);
}
