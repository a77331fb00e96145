#include "configsettings/ConfigManager.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>

#include <vector>

namespace
{
constexpr int kCells = 8;

// A region box over (0, 0, 0)..(8, 8, 8): one cell per unit.
class UnitRegion final : public ICountRegionBox
{
public:
    glm::vec3 GetMin() const override { return glm::vec3(0.0f); }
    glm::vec3 GetMax() const override { return glm::vec3(float(kCells)); }
    bool GetShowRoi() const override { return true; }
    bool GetIsRoiDrawn() const override { return true; }
    void SetShowRoi(bool) override {}
};

class RegionHost final : public ICountingHost
{
public:
    ICountRegionBox* GetRegionBox() override { return &region; }
    UnitRegion region;
};

// An overlap mask of the test's own: an 8^3 R16 texture that starts full of 7s,
// so that the clear shows as well as the marks.
class TestMask final : public IOverlapMask
{
public:
    TestMask()
    {
        glGenTextures(1, &texture);
        Fill(7);
    }
    ~TestMask() override { glDeleteTextures(1, &texture); }

    void Fill(uint16_t value)
    {
        const std::vector<uint16_t> cells(kCells * kCells * kCells, value);
        glBindTexture(GL_TEXTURE_3D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_R16, kCells, kCells, kCells, 0, GL_RED, GL_UNSIGNED_SHORT, cells.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_3D, 0);
    }

    std::vector<uint16_t> Read() const
    {
        std::vector<uint16_t> cells(kCells * kCells * kCells, 0xFFFF);
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glGetTextureImage(texture, 0, GL_RED, GL_UNSIGNED_SHORT, GLsizei(cells.size() * 2), cells.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return cells;
    }

    glm::ivec3 GetBlockSize() const override { return glm::ivec3(kCells); }
    void ResetOverlapMask(bool) override
    {
        ++resets;
        Fill(0);
    }
    uint32_t GetOverlapMaskGrid() const override { return texture; }
    uint16_t GetMaskID() const override { return 5; }
    void SetMaskModified(bool on) override { modified = on; }

    GLuint texture = 0;
    int resets = 0;
    bool modified = false;
};

size_t Cell(int x, int y, int z)
{
    return size_t(x + kCells * (y + kCells * z));
}

class CountingPointMaskTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
    }

    ZvTest::TempDir dir;
    ZvTest::ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
};
} // namespace

TEST_F(CountingPointMaskTest, PointsStrictlyInsideMarkExactlyTheirCells)
{
    RegionHost host;
    CountingPointManager store;
    store.InjectCore(&host);
    store.InsertPoint({0.5f, 0.5f, 0.5f}, 0);
    store.InsertPoint({3.2f, 4.7f, 1.1f}, 1);
    store.InsertPoint({7.9f, 7.9f, 7.9f}, 2);
    // On the box's boundary: not strictly inside, so nothing is marked for it.
    store.InsertPoint({0.0f, 2.5f, 2.5f}, 3);
    store.InsertPoint({8.0f, 2.5f, 2.5f}, 3);
    TestMask mask;
    store.CreateMaskRasterWithPoints(mask);

    const std::vector<uint16_t> cells = mask.Read();
    std::vector<uint16_t> expected(cells.size(), 0);
    for (size_t at : {Cell(0, 0, 0), Cell(3, 4, 1), Cell(7, 7, 7)})
        expected[at] = 5;
    EXPECT_EQ(cells, expected);
    EXPECT_TRUE(mask.modified);
}

TEST_F(CountingPointMaskTest, WithoutAPointInsideTheMaskIsOnlyCleared)
{
    RegionHost host;
    CountingPointManager store;
    store.InjectCore(&host);
    store.InsertPoint({-1.0f, 2.0f, 2.0f}, 0);
    TestMask mask;
    store.CreateMaskRasterWithPoints(mask);
    EXPECT_EQ(mask.resets, 1);
    EXPECT_EQ(mask.Read(), std::vector<uint16_t>(kCells * kCells * kCells, 0));
    EXPECT_FALSE(mask.modified);
}
