#include "MaskProgramFixture.h"

#include "support/LogCapture.h"

#include <algorithm>

using namespace MarchingCubes;
using ZvTest::s_unitBox;
using ZvTest::ByteAt;
using ZvTest::MakeRaster;
using ZvTest::WordAt;

namespace
{
const glm::ivec3 s_size(8);

template <typename Expected>
void ForEachVoxel(Expected expected)
{
    for (int z = 0; z < s_size.z; ++z)
        for (int y = 0; y < s_size.y; ++y)
            for (int x = 0; x < s_size.x; ++x)
                expected(x, y, z);
}

class MaskRasterPassTest : public ZvTest::MaskProgramTest
{
};
} // namespace

TEST_F(MaskRasterPassTest, ByteModeMarksTheChannelOfVoxelsOverTheThresholdInsideTheRegion)
{
    // Channel values rise along x, y and z; the threshold lets values above 51 in.
    const auto value = [](int x, int y, int z, int c) { return uint16_t((x + y + z) * 8 + c * 20); };
    struct Case
    {
        const char* name;
        Raster::DataType type;
        int channel;
        int bytesPerChannel;
        Box region;
    };
    const std::vector<Case> cases = {
        {"one channel, whole volume", Raster::R8, 0, 1, s_unitBox},
        {"one channel, lower half in x", Raster::R8, 0, 1, {glm::vec3(0.0f), glm::vec3(0.5f, 1.0f, 1.0f)}},
        {"third of four 8-bit channels", Raster::RGBA8, 2, 1, s_unitBox},
        {"second of two 16-bit channels", Raster::RG16, 1, 2, s_unitBox},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool wide = c.bytesPerChannel == 2;
        // 16-bit samples reach the threshold at the same fraction of their range.
        Raster raster = MakeRaster(c.type, s_size, [&](int x, int y, int z, int ch)
                                   { return uint16_t(value(x, y, z, ch) * (wide ? 257 : 1)); });
        SetThreshold(0.2f, 1.0f);
        PrepareMaskRaster(raster, m_program, m_noMask, {}, c.region, s_unitBox, c.channel, c.bytesPerChannel, 0, 0, 0);
        const int voxelBytes = int(raster.GetBytesPerVoxel());
        ForEachVoxel(
            [&](int x, int y, int z)
            {
                const bool inRegion = (x + 0.5f) / 8.0f <= c.region.second.x;
                const bool inside = inRegion && value(x, y, z, c.channel) > 51;
                for (int b = 0; b < voxelBytes; ++b)
                {
                    const bool chosen = b == c.channel * c.bytesPerChannel;
                    ASSERT_EQ(ByteAt(raster, x, y, z, b), chosen && inside ? 255 : 0)
                        << x << "," << y << "," << z << " byte " << b;
                }
            });
    }
}

TEST_F(MaskRasterPassTest, SplitModeGivesEachVoxelItsLabel)
{
    // Mask ids 3 in the lower half along x, 7 in the upper half where y < 4.
    const Raster ids = MakeRaster(Raster::R16, s_size, [](int x, int y, int, int)
                                  { return uint16_t(x < 4 ? 3 : y < 4 ? 7 : 0); });
    VoxelGrid maskBlock;
    maskBlock.Create();
    maskBlock.Upload(ids);
    const auto own = [](int x, int y, int z) { return uint16_t(z < 2 ? 0 : 1000 + x + 10 * y + 100 * z); };
    struct Case
    {
        const char* name;
        uint8_t cullOnly;
        uint8_t applyMask;
        std::function<uint16_t(int, int, int)> expected;
    };
    const std::vector<Case> cases = {
        {"mask ids are the labels", 0, 1, [&](int x, int y, int z) { return WordAt(ids, x, y, z); }},
        {"the mask culls, the voxels keep their values", 1, 1,
         [&](int x, int y, int z) { return WordAt(ids, x, y, z) != 0 ? own(x, y, z) : uint16_t(0); }},
        {"without the mask the voxels over the threshold keep theirs", 0, 0, own},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Raster raster = MakeRaster(Raster::R16, s_size, [&](int x, int y, int z, int) { return own(x, y, z); });
        PrepareMaskRaster(raster, m_program, maskBlock, {}, s_unitBox, s_unitBox, 0, 2, 1, c.cullOnly, c.applyMask);
        ASSERT_EQ(raster.GetDataType(), Raster::R16);
        ForEachVoxel([&](int x, int y, int z)
                     { ASSERT_EQ(WordAt(raster, x, y, z), c.expected(x, y, z)) << x << "," << y << "," << z; });
    }
}

TEST_F(MaskRasterPassTest, HalfFloatLabelsComeBackAs16BitLabels)
{
    // Half floats 0.25 and 0: the labels are their 16-bit fractions.
    Raster raster = MakeRaster(Raster::RHF, s_size, [](int x, int, int, int) { return uint16_t(x < 3 ? 0x3400 : 0); });
    PrepareMaskRaster(raster, m_program, m_noMask, {}, s_unitBox, s_unitBox, 0, 2, 1, 0, 0);
    EXPECT_EQ(raster.GetDataType(), Raster::R16);
    EXPECT_EQ(WordAt(raster, 2, 5, 5), 16384);
    EXPECT_EQ(WordAt(raster, 3, 5, 5), 0);
}

TEST_F(MaskRasterPassTest, TheClosingRangeClearsTheLayersAtAndBeyondAClosedSide)
{
    ClosingRange range;
    range.min = {2, -1, -1};
    range.max = {-1, -1, 6};
    for (const uint8_t split : {uint8_t(0), uint8_t(1)})
    {
        SCOPED_TRACE(split ? "labels" : "bytes");
        Raster raster = MakeRaster(split ? Raster::R16 : Raster::R8, s_size, [](int, int, int, int) { return 200; });
        PrepareMaskRaster(raster, m_program, m_noMask, range, s_unitBox, s_unitBox, 0, split ? 2 : 1, split, 0, 0);
        ForEachVoxel(
            [&](int x, int y, int z)
            {
                const bool kept = x > 2 && z < 6;
                const uint16_t v = split ? WordAt(raster, x, y, z) : ByteAt(raster, x, y, z, 0);
                ASSERT_EQ(v != 0, kept) << x << "," << y << "," << z;
            });
    }
}

TEST_F(MaskRasterPassTest, RequestsThePassCannotServeLeaveAnEmptyRaster)
{
    struct Case
    {
        const char* name;
        Raster::DataType type;
        int32_t channel;
        int32_t bytesPerChannel;
        uint8_t splitByLabel;
        Box region;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"labels from bytes", Raster::R8, 0, 1, 1, s_unitBox, "labels need a single 16-bit channel"},
        {"channel past the voxel", Raster::RG16, 2, 2, 0, s_unitBox, "the channel lies outside the voxel"},
        {"negative channel", Raster::RG16, -1, 2, 0, s_unitBox, "the channel lies outside the voxel"},
        {"no bytes per channel", Raster::R8, 0, 0, 0, s_unitBox, "the channel lies outside the voxel"},
        {"labels without bytes per channel", Raster::R16, 0, 0, 1, s_unitBox, "the channel lies outside the voxel"},
        {"32-bit integers", Raster::R32, 0, 4, 0, s_unitBox, "32-bit integer voxels are not supported"},
        {"flat region", Raster::R8, 0, 1, 0, {glm::vec3(0.2f), glm::vec3(0.2f, 0.8f, 0.8f)}, nullptr},
        {"region outside the volume", Raster::R8, 0, 1, 0, {glm::vec3(1.5f), glm::vec3(2.0f)}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Raster raster = Raster::ConstructEmpty(c.type, s_size);
        std::memset(raster.GetData(), 0x5a, raster.GetDataSize());
        ZvTest::LogCapture log;
        PrepareMaskRaster(raster, m_program, m_noMask, {}, c.region, s_unitBox, c.channel, c.bytesPerChannel,
                          c.splitByLabel, 0, 0);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("cannot be prepared")) << log.Text();
        const uint8_t* data = raster.GetData();
        EXPECT_TRUE(std::all_of(data, data + raster.GetDataSize(), [](uint8_t b) { return b == 0; }));
    }

    // A raster without voxels is left alone.
    Raster empty;
    ZvTest::LogCapture log;
    PrepareMaskRaster(empty, m_program, m_noMask, {}, s_unitBox, s_unitBox, 0, 1, 0, 0, 0);
    EXPECT_TRUE(log.Contains("the raster holds no voxels")) << log.Text();
}
