#include "foundation/voxels/projectreaders/CombinedVolumeReader.h"

#include "OpenProjectsFixture.h"

#include "foundation/voxels/projectaccess/ProjectBlockAccess.h"
#include "support/LogCapture.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using ZvTest::PatternReader;

// Every project is 16 voxels a side with voxels of 1 unit, so unplaced it spans
// [-8, 8] on each axis around the room's origin.
constexpr glm::ivec3 kEdge(16);

class CombinedVolumeReaderTest : public ZvTest::OpenProjectsTest
{
protected:
    // Opens two converted projects: the first at the origin, the second placed by the matrix.
    void OpenBoth(const boost::filesystem::path& current, const boost::filesystem::path& attached,
                  const glm::mat4& placement)
    {
        Open(current, false);
        Open(attached, true, placement);
    }

    // A reader whose grid has steps of 1 unit: as many steps along the diagonal as
    // the common box's diagonal is long.
    static DataProvider UnitGrid(Core* core, glm::vec3 extent)
    {
        DataProvider reader = GetCombinedDataProvider(core);
        reader.SetSampleMagnitude(glm::length(extent));
        return reader;
    }

    static Raster ReadAll(DataProvider& reader, int frame)
    {
        return reader.ReadBlock(glm::ivec3(0), reader.GetSize(), frame);
    }

    static PatternReader::Pattern Constant(double value)
    {
        return [value](int, int, int, int channel, int) { return value + channel; };
    }
};

TEST_F(CombinedVolumeReaderTest, BothProjectsAppearWhereTheyStandInTheRoom)
{
    // The current project varies in slabs of 4 voxels along x and y; the attached
    // one along its own y, and stands turned a quarter about z with its centre at
    // x = 24: its local (x, y) is the room's (24 - y, x).
    const auto current = Convert("current", kEdge, ProjectIO::UINT8, 1, 1,
                                 [](int x, int y, int, int, int) { return 1 + x / 4 + 10 * (y / 4); });
    const auto attached =
        Convert("attached", kEdge, ProjectIO::UINT8, 1, 1, [](int, int y, int, int, int) { return 100 + y / 4; });
    OpenBoth(current, attached,
             glm::rotate(Translation(glm::vec3(24, 0, 0)), glm::half_pi<float>(), glm::vec3(0, 0, 1)));

    // The common box is [-8, 32] x [-8, 8] x [-8, 8]; grid voxel g lies at g - 8.
    DataProvider reader = UnitGrid(m_core.get(), glm::vec3(40, 16, 16));
    EXPECT_EQ(reader.GetChannelsCount(), ProjectIO::TwoChannels);
    const Raster block = ReadAll(reader, 0);
    ASSERT_TRUE(block.Valid());
    ASSERT_GE(block.GetSize().x, 39);
    ASSERT_GE(block.GetSize().y, 15);

    // Samples in the middle of the slabs, on both axes: the steps are 1 along each.
    for (int gy : {2, 6, 10, 14})
        for (int gx : {2, 6, 10, 14})
        {
            EXPECT_EQ(Sample(block, gx, gy, 8, 0), uint32_t(1 + gx / 4 + 10 * (gy / 4))) << gx << ", " << gy;
            EXPECT_EQ(Sample(block, gx, gy, 8, 1), 0u) << gx << ", " << gy;
        }
    // The grid point on the current project's minimum face samples its first voxel.
    EXPECT_EQ(Sample(block, 0, 2, 8, 0), 1u);
    // The attached project's y runs against the room's x.
    for (int gx : {26, 30, 34, 38})
    {
        EXPECT_EQ(Sample(block, gx, 8, 8, 1), uint32_t(100 + (40 - gx) / 4)) << gx;
        EXPECT_EQ(Sample(block, gx, 8, 8, 0), 0u) << gx;
    }
    // Between the two boxes nothing is sampled.
    EXPECT_EQ(Sample(block, 20, 8, 8, 0), 0u);
    EXPECT_EQ(Sample(block, 20, 8, 8, 1), 0u);

    // Nor far beyond the grid, up to the last offset a block can have.
    const Raster far = reader.ReadBlock(glm::ivec3(std::numeric_limits<int>::max() - 1, 0, 0), glm::ivec3(4, 1, 1), 0);
    ASSERT_TRUE(far.Valid());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Sample(far, x, 0, 0, 0) + Sample(far, x, 0, 0, 1), 0u) << x;
}

TEST_F(CombinedVolumeReaderTest, ChannelsFollowTheModeAndSamplesKeepTheirValuesInTheWiderType)
{
    struct Case
    {
        ProjectIO::DataType attachedType;
        int currentChannels;
        int attachedChannels;
        bool stitch;
        ProjectIO::DataType type;
        std::vector<uint32_t> currentOnly, both, attachedOnly;
    };
    // The current project holds 10 (and 11), the attached one 200 (and 201) or 1000;
    // the attached one stands 8 units along x, so the two overlap on [0, 8).
    const std::vector<Case> cases = {
        {ProjectIO::UINT8, 2, 1, false, ProjectIO::UINT8, {10, 11, 0}, {10, 11, 200}, {0, 0, 200}},
        {ProjectIO::UINT8, 2, 1, true, ProjectIO::UINT8, {10, 11}, {200, 11}, {200, 0}},
        {ProjectIO::UINT16, 1, 1, false, ProjectIO::UINT16, {10, 0}, {10, 1000}, {0, 1000}},
        {ProjectIO::UINT16, 1, 2, true, ProjectIO::UINT16, {10, 0}, {1000, 1001}, {1000, 1001}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string suffix = std::to_string(n++);
        const auto current = Convert("current" + suffix, kEdge, ProjectIO::UINT8, c.currentChannels, 1, Constant(10));
        const auto attached = Convert("attached" + suffix, kEdge, c.attachedType, c.attachedChannels, 1,
                                      Constant(c.attachedType == ProjectIO::UINT8 ? 200 : 1000));
        OpenBoth(current, attached, Translation(glm::vec3(8, 0, 0)));

        DataProvider reader = UnitGrid(m_core.get(), glm::vec3(24, 16, 16));
        reader.SetStitchMode(c.stitch);
        EXPECT_EQ(reader.GetDataType(), c.type);
        ASSERT_EQ(int(reader.GetChannelsCount()), int(c.currentOnly.size()));
        const Raster block = ReadAll(reader, 0);
        ASSERT_TRUE(block.Valid());
        EXPECT_EQ(RasterTypes::SampleType(block.GetDataType()), c.type);
        for (int channel = 0; channel < int(c.currentOnly.size()); ++channel)
        {
            EXPECT_EQ(Sample(block, 4, 8, 8, channel), c.currentOnly[size_t(channel)]) << "channel " << channel;
            EXPECT_EQ(Sample(block, 12, 8, 8, channel), c.both[size_t(channel)]) << "channel " << channel;
            EXPECT_EQ(Sample(block, 20, 8, 8, channel), c.attachedOnly[size_t(channel)]) << "channel " << channel;
        }
    }
}

TEST_F(CombinedVolumeReaderTest, StitchingKeepsTheLargerValueWhereBothCover)
{
    const auto current = Convert("current", kEdge, ProjectIO::UINT8, 1, 1, Constant(30));
    const auto attached = Convert("attached", kEdge, ProjectIO::UINT8, 1, 1,
                                  [](int, int y, int, int, int) { return y < 8 ? 5 : 50; });
    OpenBoth(current, attached, Translation(glm::vec3(8, 0, 0)));
    DataProvider reader = UnitGrid(m_core.get(), glm::vec3(24, 16, 16));
    reader.SetStitchMode(true);
    const Raster block = ReadAll(reader, 0);
    ASSERT_TRUE(block.Valid());
    EXPECT_EQ(Sample(block, 12, 4, 8, 0), 30u);
    EXPECT_EQ(Sample(block, 12, 12, 8, 0), 50u);
    EXPECT_EQ(Sample(block, 20, 4, 8, 0), 5u);
}

TEST_F(CombinedVolumeReaderTest, TheShorterProjectShowsItsLastFrameWhateverTheReadOrderAndLayout)
{
    const auto current = Convert("current", kEdge, ProjectIO::UINT8, 1, 3,
                                 [](int, int, int, int, int frame) { return 10 + frame; });
    const auto attached = Convert("attached", kEdge, ProjectIO::UINT8, 1, 5,
                                  [](int, int, int, int, int frame) { return 100 + frame; });
    OpenBoth(current, attached, Translation(glm::vec3(24, 0, 0)));

    struct Case
    {
        std::vector<int> frames;
        bool planes;
    };
    for (const Case& c : {Case{{0, 1, 2, 3, 4}, false}, Case{{4, 3, 0, 2, 1}, false}, Case{{4, 0, 3}, true}})
    {
        DataProvider reader = UnitGrid(m_core.get(), glm::vec3(40, 16, 16));
        EXPECT_EQ(reader.GetFrameCount(), 5);
        const glm::ivec3 size = reader.GetSize();
        for (int frame : c.frames)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame << (c.planes ? " as a plane" : ""));
            const Raster block = c.planes ? reader.ReadBlock(glm::ivec3(0, 0, 8), glm::ivec3(size.x, size.y, 1), frame)
                                          : ReadAll(reader, frame);
            ASSERT_TRUE(block.Valid());
            const int z = c.planes ? 0 : 8;
            EXPECT_EQ(Sample(block, 4, 8, z, 0), uint32_t(10 + std::min(frame, 2)));
            EXPECT_EQ(Sample(block, 36, 8, z, 1), uint32_t(100 + frame));
        }
    }
    DataProvider reader = GetCombinedDataProvider(m_core.get());
    for (int frame : {-1, 5})
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), frame).Valid()) << frame;
        EXPECT_TRUE(log.Contains("no frame")) << frame;
    }
}

TEST_F(CombinedVolumeReaderTest, TheMagnitudeSetsAnIsotropicGridOverTheCommonBox)
{
    const auto current = Convert("current", kEdge, ProjectIO::UINT8, 1, 1, Constant(1));
    const auto attached = Convert("attached", kEdge, ProjectIO::UINT8, 1, 1, Constant(2));
    OpenBoth(current, attached, Translation(glm::vec3(24, 0, 0)));

    // Each project's diagonal is sqrt(3) * 16 of its voxels; the common box is 40 x 16 x 16.
    DataProvider reader = GetCombinedDataProvider(m_core.get());
    EXPECT_NEAR(reader.GetSampleMagnitude(), std::sqrt(3.0f) * 16.0f, 1e-3f);
    reader.SetSampleMagnitude(100.0f);
    EXPECT_EQ(reader.GetSize(), glm::ivec3(87, 34, 34)); // 100 * (40, 16, 16) / 45.956
    for (float refused : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        reader.SetSampleMagnitude(refused);
        EXPECT_EQ(reader.GetSampleMagnitude(), 100.0f);
    }
    reader.SetSampleMagnitude(0.0f);
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));

    // Boxes without depth in the room give a grid without depth.
    m_core->GetProject()->GetTransformation()->SetDimensions(glm::vec3(1, 1, 0));
    m_core->GetAttachedProject()->GetTransformation()->SetDimensions(glm::vec3(1, 1, 0));
    DataProvider flat = GetCombinedDataProvider(m_core.get());
    const glm::ivec3 size = flat.GetSize();
    EXPECT_EQ(size.z, 0);
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
}

TEST_F(CombinedVolumeReaderTest, WithoutBothProjectsTheReaderIsEmpty)
{
    const auto path = Convert("only", kEdge, ProjectIO::UINT8, 1, 1, Constant(1));
    struct Case
    {
        const char* what;
        bool current;
        bool attached;
    };
    for (const Case& c : {Case{"no project", false, false}, Case{"current only", true, false},
                          Case{"attached only", false, true}})
    {
        SCOPED_TRACE(c.what);
        m_core->CloseProjects();
        if (c.current)
            Open(path, false);
        if (c.attached)
            Open(path, true);
        DataProvider reader = GetCombinedDataProvider(m_core.get());
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_EQ(reader.GetFrameCount(), 0);
        EXPECT_EQ(int(reader.GetChannelsCount()), 0);
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(4), 0).Valid());
    }
    EXPECT_EQ(GetCombinedDataProvider(nullptr).GetSize(), glm::ivec3(0));
}

TEST_F(CombinedVolumeReaderTest, MoreThanFourChannelsAreRefusedAndFloatSamplesStayZero)
{
    const auto three = Convert("three", kEdge, ProjectIO::UINT8, 3, 1, Constant(10));
    const auto two = Convert("two", kEdge, ProjectIO::UINT8, 2, 1, Constant(20));
    OpenBoth(three, two, Translation(glm::vec3(8, 0, 0)));
    DataProvider reader = UnitGrid(m_core.get(), glm::vec3(24, 16, 16));
    EXPECT_EQ(int(reader.GetChannelsCount()), 5);
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(ReadAll(reader, 0).Valid());
        EXPECT_TRUE(log.Contains("5 channels"));
    }
    reader.SetStitchMode(true);
    const Raster stitched = ReadAll(reader, 0);
    ASSERT_TRUE(stitched.Valid());
    EXPECT_EQ(Sample(stitched, 12, 8, 8, 1), 21u);
    EXPECT_EQ(Sample(stitched, 12, 8, 8, 2), 12u);

    const auto floats = Convert("floats", kEdge, ProjectIO::FLOAT, 1, 1, Constant(0.5));
    OpenBoth(three, floats, Translation(glm::vec3(8, 0, 0)));
    DataProvider mixed = UnitGrid(m_core.get(), glm::vec3(24, 16, 16));
    EXPECT_EQ(mixed.GetDataType(), ProjectIO::FLOAT);
    ZvTest::LogCapture log;
    for (int read = 0; read < 2; ++read)
    {
        const Raster block = ReadAll(mixed, 0);
        ASSERT_TRUE(block.Valid());
        const uint8_t* bytes = block.GetData();
        EXPECT_TRUE(std::all_of(bytes, bytes + block.GetDataSize(), [](uint8_t b) { return b == 0; }));
    }
    const std::string text = log.Text();
    const std::string warning = "not resampled";
    ASSERT_NE(text.find(warning), std::string::npos);
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
}

TEST_F(CombinedVolumeReaderTest, ConvertsIntoOneProjectThatHoldsBothInTheirPlaces)
{
    const auto current = Convert("current", kEdge, ProjectIO::UINT8, 1, 2,
                                 [](int x, int, int, int, int frame) { return 1 + x / 4 + 50 * frame; });
    const auto attached = Convert("attached", kEdge, ProjectIO::UINT8, 1, 1, Constant(200));
    OpenBoth(current, attached, Translation(glm::vec3(24, 0, 0)));
    DataProvider reader = UnitGrid(m_core.get(), glm::vec3(40, 16, 16));
    const glm::ivec3 size = reader.GetSize();

    // The conversion reads the planes on several workers at once.
    const auto combined = Convert("combined", reader);
    ProjectIO::Project project = ProjectIO::OpenProject(combined);
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_EQ(project.GetChannelCount(), ProjectIO::TwoChannels);
    EXPECT_EQ(project.GetFrameCount(), 2);
    for (int frame : {0, 1})
    {
        const Raster block =
            GetCustomBlock(project, frame, project.GetPyramidHeight(), glm::vec3(0), glm::vec3(size), true);
        ASSERT_TRUE(block.Valid());
        for (int gx : {2, 6, 10, 14})
            EXPECT_EQ(Sample(block, gx, 8, 8, 0), uint32_t(1 + gx / 4 + 50 * frame)) << gx;
        EXPECT_EQ(Sample(block, 36, 8, 8, 1), 200u);
        EXPECT_EQ(Sample(block, 20, 8, 8, 0) + Sample(block, 20, 8, 8, 1), 0u);
    }
}
} // namespace
