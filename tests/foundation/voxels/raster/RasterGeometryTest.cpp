#include "RasterTestSupport.h"

#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using glm::ivec3;
using ZvTest::MakeRaster;
using ZvTest::Samples;

namespace
{
std::vector<uint8_t> Sequence(size_t count, uint8_t first = 1)
{
    std::vector<uint8_t> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

// A packed R8 raster: rows without padding, as an imported file may hold them.
Raster Packed(ivec3 size, const std::vector<uint8_t>& values)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "packed.raster").string();
    ZvTest::WriteRasterFile(path, {Raster::R8, size.x, size.y, size.z, int32_t(values.size()), -1}, values);
    Raster r;
    r.Import(path);
    return r;
}
} // namespace

TEST(RasterGeometry, CropCopiesTheRegionIntoANewBuffer)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {3, 3, 2}, Sequence(18));

    const Raster inner = source.Crop({1, 1, 1}, {2, 2, 1});
    EXPECT_EQ(inner.GetSize(), ivec3(2, 2, 1));
    EXPECT_EQ(Samples<uint8_t>(inner), (std::vector<uint8_t>{14, 15, 17, 18}));

    const Raster whole = source.Crop({0, 0, 0}, {3, 3, 2});
    EXPECT_NE(whole.GetData(), source.GetData());
    EXPECT_EQ(Samples<uint8_t>(whole), Samples<uint8_t>(source));

    EXPECT_EQ(source.Crop({2, 0, 0}, {2, 1, 1}).GetData(), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Can not crop, out of bounds!"), std::string::npos);
}

TEST(RasterGeometry, PlaceIntoPaddedAndPackedRasters)
{
    const Raster block = MakeRaster<uint8_t>(Raster::R8, {2, 2, 1}, {1, 2, 3, 4});

    // Padded target: rows of 4 bytes.
    Raster padded = Raster::ConstructEmpty(Raster::R8, {3, 3, 2});
    padded.Place(block, {1, 1, 1});
    EXPECT_EQ(Samples<uint8_t>(padded), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, 4}));

    // Packed target and packed source: their rows are found from their byte sizes.
    Raster packedTarget = Packed({3, 2, 1}, {9, 9, 9, 9, 9, 9});
    EXPECT_FALSE(packedTarget.Valid());
    packedTarget.Place(block, {1, 0, 0});
    EXPECT_EQ(std::vector<uint8_t>(packedTarget.GetData(), packedTarget.GetData() + 6),
              (std::vector<uint8_t>{9, 1, 2, 9, 3, 4}));

    Raster fromPacked = Raster::ConstructEmpty(Raster::R8, {3, 2, 1});
    fromPacked.Place(Packed({3, 2, 1}, {1, 2, 3, 4, 5, 6}), {0, 0, 0});
    EXPECT_EQ(Samples<uint8_t>(fromPacked), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(RasterGeometry, PlaceRefusalsLeaveTheTargetAlone)
{
    ZvTest::ScriptedMessageBoxes boxes;
    Raster target = MakeRaster<uint8_t>(Raster::R8, {2, 2, 1}, {5, 5, 5, 5});
    target.Place(Raster::ConstructEmpty(Raster::R8, {2, 2, 1}), {1, 0, 0});
    target.Place(Raster::ConstructEmpty(Raster::R16, {1, 1, 1}), {0, 0, 0});
    target.Place(Raster(), {0, 0, 0});
    target.PlaceResized(Raster::ConstructEmpty(Raster::R8, {1, 1, 1}), {1, 1, 0}, {2, 1, 1});
    EXPECT_EQ(Samples<uint8_t>(target), (std::vector<uint8_t>{5, 5, 5, 5}));

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].text.find("Can not place, out of bounds!"), std::string::npos);
    EXPECT_NE(shown[1].text.find("Different datatypes!"), std::string::npos);
    EXPECT_NE(shown[2].text.find("Can not place, out of bounds!"), std::string::npos);
}

TEST(RasterGeometry, PlaceUpSampledClipsToTheTarget)
{
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {2, 2, 2}, Sequence(8));
    Raster target = Raster::ConstructEmpty(Raster::R8, {3, 3, 3});
    target.PlaceUpSampled(source, {2, 2, 2}, {0, 0, 0});
    const std::vector<uint8_t> voxels = Samples<uint8_t>(target);
    ASSERT_EQ(voxels.size(), 27u);
    // Every voxel (i, j, k) holds source voxel (i/2, j/2, k/2).
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(voxels[(k * 3 + j) * 3 + i], 1 + (i / 2) + 2 * (j / 2) + 4 * (k / 2));

    // Offset and clipped: only the first two voxels of row 0 fit.
    Raster small = Raster::ConstructEmpty(Raster::R8, {3, 1, 1});
    small.PlaceUpSampled(MakeRaster<uint8_t>(Raster::R8, {1, 1, 1}, {7}), {3, 3, 3}, {1, 0, 0});
    EXPECT_EQ(Samples<uint8_t>(small), (std::vector<uint8_t>{0, 7, 7}));
}

TEST(RasterGeometry, PlacingARasterIntoItselfReadsTheOriginalVoxels)
{
    Raster r = MakeRaster<uint8_t>(Raster::R8, {4, 1, 1}, {1, 2, 3, 4});
    r.PlaceUpSampled(r, {2, 1, 1}, {0, 0, 0});
    EXPECT_EQ(Samples<uint8_t>(r), (std::vector<uint8_t>{1, 1, 2, 2}));

    Raster s = MakeRaster<uint8_t>(Raster::R8, {4, 1, 1}, {1, 2, 3, 4});
    s.PlaceResized(s, {0, 0, 0}, {4, 1, 1});
    EXPECT_EQ(Samples<uint8_t>(s), (std::vector<uint8_t>{1, 2, 3, 4}));
    s.Place(s, {0, 0, 0});
    EXPECT_EQ(Samples<uint8_t>(s), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(RasterGeometry, ResizeAndPlaceResizedPickNearestSourceVoxels)
{
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {4, 1, 1}, {10, 20, 30, 40});
    EXPECT_EQ(Samples<uint8_t>(source.Resize({2, 1, 1})), (std::vector<uint8_t>{20, 40}));
    EXPECT_EQ(Samples<uint8_t>(source.Resize({8, 1, 1})), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));

    // Unaligned: rows packed at the start of the buffer.
    const Raster twoRows = MakeRaster<uint8_t>(Raster::R8, {3, 2, 1}, {1, 2, 3, 4, 5, 6});
    const Raster packed = twoRows.Resize({3, 2, 1}, false);
    EXPECT_EQ(std::vector<uint8_t>(packed.GetData(), packed.GetData() + 6), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5}));

    Raster target = Raster::ConstructEmpty(Raster::R8, {5, 1, 1});
    target.PlaceResized(source, {1, 0, 0}, {2, 1, 1});
    EXPECT_EQ(Samples<uint8_t>(target), (std::vector<uint8_t>{0, 20, 40, 0, 0}));
}

TEST(RasterGeometry, MirrorYReversesRows)
{
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {2, 3, 1}, Sequence(6));
    EXPECT_EQ(Samples<uint8_t>(source.MirrorY()), (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    const Raster oneRow = MakeRaster<uint8_t>(Raster::R8, {3, 1, 2}, Sequence(6));
    EXPECT_EQ(Samples<uint8_t>(oneRow.MirrorY()), Samples<uint8_t>(oneRow));
}

TEST(RasterGeometry, DownSampleMeans)
{
    EXPECT_EQ(Samples<uint8_t>(MakeRaster<uint8_t>(Raster::R8, {2, 2, 2}, Sequence(8)).DownSample2X()),
              (std::vector<uint8_t>{5}));
    EXPECT_EQ(Samples<uint16_t>(
                  MakeRaster<uint16_t>(Raster::R16, {2, 2, 2}, {60000, 60000, 60000, 60000, 60000, 60000, 60000, 60001})
                      .DownSample2X()),
              (std::vector<uint16_t>{60000}));
    EXPECT_EQ(Samples<uint32_t>(
                  MakeRaster<uint32_t>(Raster::R32, {2, 2, 2}, std::vector<uint32_t>(8, 4000000000u)).DownSample2X()),
              (std::vector<uint32_t>{4000000000u}));
    // Float means keep their fraction.
    EXPECT_FLOAT_EQ(Samples<float>(MakeRaster<float>(Raster::RF, {2, 2, 2}, std::vector<float>(8, 0.4f)).DownSample2X())[0],
                    0.4f);

    // Channels are averaged apart; an odd last voxel is dropped.
    std::vector<uint8_t> rg;
    for (uint8_t i = 1; i <= 8; ++i)
    {
        rg.push_back(i);
        rg.push_back(uint8_t(10 * i));
    }
    const Raster twoChannels = MakeRaster<uint8_t>(Raster::RG8, {2, 2, 2}, rg);
    EXPECT_EQ(Samples<uint8_t>(twoChannels.DownSample2X()), (std::vector<uint8_t>{5, 45}));
    EXPECT_EQ(MakeRaster<uint8_t>(Raster::R8, {3, 5, 1}, Sequence(15)).DownSample2X().GetSize(), ivec3(1, 2, 0));
}

TEST(RasterGeometry, DownSampleBorderRepeatsTheEvenVoxel)
{
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {5, 5, 5}, Sequence(125));
    const Raster result = source.DownSample2X({1, 1, 1});
    ASSERT_EQ(result.GetSize(), ivec3(2, 2, 2));
    const std::vector<uint8_t> voxels = Samples<uint8_t>(result);
    // (1,1,1) is source voxel (2,2,2) alone; (0,0,0) the mean of the 2 x 2 x 2 corner.
    EXPECT_EQ(voxels[7], 1 + 2 + 2 * 5 + 2 * 25);
    const int corner = (1 + 2 + 6 + 7 + 26 + 27 + 31 + 32 + 4) / 8;
    EXPECT_EQ(voxels[0], corner);
}

TEST(RasterGeometry, DownSampleLabelsTakeTheMostFrequent)
{
    const auto labelOf = [](std::vector<uint16_t> labels) {
        return Samples<uint16_t>(MakeRaster<uint16_t>(Raster::R16, {2, 2, 2}, labels).DownSample2X({0, 0, 0}, true))[0];
    };
    EXPECT_EQ(labelOf({7, 3, 3, 7, 9, 9, 9, 7}), 9);
    EXPECT_EQ(labelOf({1, 2, 3, 4, 5, 6, 7, 8}), 1);
    // 4 and 6 both come three times; 6 got there first.
    EXPECT_EQ(labelOf({4, 4, 6, 6, 6, 4, 1, 2}), 6);
    // A mean would blur labels into one that exists nowhere.
    EXPECT_EQ(labelOf({100, 100, 100, 100, 300, 300, 300, 1}), 100);
}

// A large raster down-sampled one octant at a time into its place in the result
// must give the bytes of the whole down-sample, border and row padding included.
TEST(RasterGeometry, DownSampleIntoOctantsMatchesTheWhole)
{
    struct Case
    {
        Raster::DataType type;
        int sampleBytes;
        bool labelMode;
    };
    const Case cases[] = {{Raster::R8, 1, false},  {Raster::RG8, 1, false}, {Raster::R16, 2, false},
                          {Raster::R32, 4, false}, {Raster::RF, 4, false},  {Raster::R16, 2, true}};
    // Odd-width rows (6 one-byte samples) are padded to 8 bytes.
    const ivec3 octant(6, 4, 2);
    // The border ends inside the upper octants on x and y, so their own limits matter.
    const ivec3 border(2, 1, 1);
    uint32_t state = 12345;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type) * 2 + c.labelMode);
        Raster parts[8];
        Raster whole = Raster::ConstructEmpty(c.type, 2 * octant);
        for (int i = 0; i < 8; ++i)
        {
            parts[i] = Raster::ConstructEmpty(c.type, octant);
            const ivec3 size = parts[i].GetSize();
            const uint64_t rowBytes = uint64_t(size.x) * parts[i].GetBytesPerVoxel();
            for (int z = 0; z < size.z; ++z)
                for (int y = 0; y < size.y; ++y)
                    for (uint64_t b = 0; b < rowBytes; ++b)
                    {
                        state = state * 1664525u + 1013904223u;
                        // Few distinct labels, so ties and majorities occur; small floats stay finite.
                        uint8_t value = uint8_t(state >> 24);
                        if (c.labelMode)
                            value &= 3;
                        if (c.type == Raster::RF && b % 4 == 3)
                            value &= 0x3F;
                        parts[i].GetScanLinePtr(y, z, true)[b] = value;
                    }
            whole.Place(parts[i], Raster::GetMask(i) * octant);
        }
        const Raster expected = whole.DownSample2X(border, c.labelMode);
        Raster result = Raster::ConstructEmpty(c.type, octant);
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(parts[i].DownSample2XInto(result, Raster::GetMask(i) * (octant / 2), octant - border, c.labelMode));
        ASSERT_EQ(result.GetDataSize(), expected.GetDataSize());
        EXPECT_EQ(std::memcmp(result.GetData(), expected.GetData(), expected.GetDataSize()), 0);
    }

    // A region that leaves the target, or another type, writes nothing.
    Raster target = MakeRaster<uint8_t>(Raster::R8, {2, 2, 2}, std::vector<uint8_t>(8, 9));
    const Raster source = MakeRaster<uint8_t>(Raster::R8, {4, 4, 4}, std::vector<uint8_t>(64, 1));
    EXPECT_FALSE(source.DownSample2XInto(target, {1, 0, 0}, {2, 2, 2}, false));
    EXPECT_FALSE(MakeRaster<uint16_t>(Raster::R16, {2, 2, 2}, std::vector<uint16_t>(8, 1))
                     .DownSample2XInto(target, {0, 0, 0}, {1, 1, 1}, false));
    EXPECT_EQ(Samples<uint8_t>(target), std::vector<uint8_t>(8, 9));
}

TEST(RasterGeometry, DownSampleOfHalfFloatsStaysZero)
{
    ZvTest::ScriptedMessageBoxes boxes;
    Raster half = Raster::ConstructEmpty(Raster::RHF, {4, 2, 2});
    std::memset(half.GetData(), 0x3C, half.GetDataSize());
    const Raster result = half.DownSample2X();
    EXPECT_EQ(result.GetSize(), ivec3(2, 1, 1));
    EXPECT_EQ(Samples<uint16_t>(result), (std::vector<uint16_t>{0, 0}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Data type not supported"), std::string::npos);
}
