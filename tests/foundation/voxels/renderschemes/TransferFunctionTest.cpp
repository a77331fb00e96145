#include "foundation/voxels/renderschemes/TransferPoints.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace
{
using Rgba = std::array<int, 4>;

Rgba Row(const TransferFunction& function, int row)
{
    const Raster raster = function.GetRaster();
    const uint8_t* texel = raster.GetData() + row * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

const glm::vec3 kBlack(0.0f);
const glm::vec3 kWhite(1.0f);
} // namespace

TEST(TransferFunction, RasterShapeAndFreshState)
{
    TransferFunction fresh;
    const Raster raster = fresh.GetRaster();
    EXPECT_EQ(raster.GetDataType(), Raster::RGBA8);
    EXPECT_EQ(raster.GetSize(), glm::ivec3(1, 255, 1));
    EXPECT_EQ(Row(fresh, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(Row(fresh, 254), (Rgba{0, 0, 0, 0}));

    // Built from lists, even empty ones: opaque white everywhere.
    TransferFunction empty({}, {});
    for (int row = 0; row < 255; ++row)
        ASSERT_EQ(Row(empty, row), (Rgba{255, 255, 255, 255})) << row;
}

TEST(TransferFunction, RampsInterpolateDownTheRows)
{
    // One colour point: constant, wherever it lies.
    TransferFunction red({{0.7f, {1.0f, 0.0f, 0.0f}}}, {});
    for (int row : {0, 100, 254})
        EXPECT_EQ(Row(red, row), (Rgba{255, 0, 0, 255})) << row;

    // Black to white: row 254 - i holds i, so 255 never occurs.
    TransferFunction grey({{0.0f, kBlack}, {1.0f, kWhite}}, {});
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(Row(grey, 254 - i), (Rgba{i, i, i, 255})) << i;

    // The insertion order does not matter for the raster and is kept in the list.
    TransferFunction reversed({{1.0f, kWhite}, {0.0f, kBlack}}, {});
    for (int row = 0; row < 255; ++row)
        ASSERT_EQ(Row(reversed, row), Row(grey, row)) << row;
    EXPECT_EQ(reversed.GetColorPoints()[0].first, 1.0f);

    // Opacity ramps the same way, independently of the colours.
    TransferFunction fade({}, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_EQ(Row(fade, 254), (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(Row(fade, 0), (Rgba{255, 255, 255, 254}));
}

TEST(TransferFunction, PointsAtOnePositionStepAtOnce)
{
    // A hard edge at 0.5: black below, white from the edge on, with no division by zero.
    TransferFunction edge({{0.0f, kBlack}, {0.5f, kBlack}, {0.5f, kWhite}, {1.0f, kWhite}}, {});
    EXPECT_EQ(Row(edge, 254), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Row(edge, 0), (Rgba{255, 255, 255, 255}));
    for (int row = 0; row < 255; ++row)
    {
        const Rgba texel = Row(edge, row);
        ASSERT_TRUE(texel[0] == 0 || texel[0] == 255) << row << " " << texel[0];
    }
}

TEST(TransferFunction, EditingOperations)
{
    TransferFunction function;
    function.AddColorPoint(kBlack);
    EXPECT_EQ(function.GetColorPoints().at(0).first, 1.0f);
    function.SetColorPointPosition(0, 0.0f);
    function.AddColorPoint(kWhite);
    EXPECT_EQ(Row(function, 0), (Rgba{254, 254, 254, 255}));

    function.AddAlphaPoint(0.25f, 0.3f);
    ASSERT_EQ(function.GetAlphaPoints().size(), 1u);
    EXPECT_EQ(function.GetAlphaPoints()[0], (TransferFunction::AlphaPoint{0.3f, 0.25f}));
    EXPECT_EQ(Row(function, 0)[3], 63);

    // Bad indices change nothing.
    const auto before = function.GetColorPoints();
    function.RemoveColorPoint(5);
    function.RemoveColorPoint(-1);
    function.SetColorPointColor(2, kBlack);
    function.SetAlphaPointValue(-3, 1.0f);
    EXPECT_EQ(function.GetColorPoints(), before);
    EXPECT_EQ(function.GetAlphaPoints()[0].second, 0.25f);

    function.RemoveColorPoint(0);
    EXPECT_EQ(function.GetColorPoints().size(), 1u);
    EXPECT_EQ(Row(function, 254), (Rgba{255, 255, 255, 63}));

    // A locked function ignores new point lists.
    function.SetLocked(true);
    function.SetPoints({}, {});
    EXPECT_EQ(function.GetColorPoints().size(), 1u);

    // Copies share the lookup pixels.
    TransferFunction unlocked;
    TransferFunction copy = unlocked;
    unlocked.SetPoints({}, {});
    EXPECT_EQ(Row(copy, 10), (Rgba{255, 255, 255, 255}));
}

TEST(TransferPoints, SerialisedFormSizesAndRoundTrip)
{
    const std::vector<TransferFunction::AlphaPoint> alphas = {{0.0f, 0.5f}, {1.0f, 1.0f}};
    const std::vector<TransferFunction::ColorPoint> colors = {{0.0f, {1, 0, 0}}, {0.5f, {0, 0.5f, 1}}};

    auto alphaBuffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::WriteTransferAlphaPoints(TQ::FileHandle(alphaBuffer, {}), alphas);
    EXPECT_EQ(alphaBuffer->GetSize(), 20u);
    auto colorBuffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::WriteTransferColorPoints(TQ::FileHandle(colorBuffer, {}), colors);
    EXPECT_EQ(colorBuffer->GetSize(), 36u);

    std::vector<TransferFunction::ColorPoint> readColors;
    TQSerialisation::ReadTransferColorPoints(
        TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(colorBuffer->GetPointerConst(), 36), {}), readColors);
    EXPECT_EQ(readColors, colors);

    // Cut short, or with a count larger than the bytes: the read error.
    std::vector<TransferFunction::AlphaPoint> readAlphas;
    EXPECT_THROW(TQSerialisation::ReadTransferAlphaPoints(
                     TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(alphaBuffer->GetPointerConst(), 17), {}),
                     readAlphas),
                 std::runtime_error);
    const char huge[] = {'\xff', '\xff', '\xff', '\x7f', 0, 0, 0, 0};
    EXPECT_THROW(TQSerialisation::ReadTransferColorPoints(
                     TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(huge, sizeof(huge)), {}), readColors),
                 std::runtime_error);
}

TEST(TransferPoints, MetadataStoreWithFallback)
{
    ZvTest::TempDir dir;
    ProjectIO::DBAccessor accessor;
    ZvTest::OpenMetadataDatabase(accessor, dir / "db");

    const std::vector<TransferFunction::AlphaPoint> fallback = {{0.5f, 0.5f}};
    EXPECT_EQ(LoadTransferAlphaPoints(accessor, "default::tf", fallback), fallback);

    const std::vector<TransferFunction::AlphaPoint> alphas = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    SaveTransferAlphaPoints(accessor, "default::tf", alphas);
    std::string stored;
    ASSERT_TRUE(accessor.Get("default::tf", &stored));
    EXPECT_EQ(stored.size(), 20u);
    EXPECT_EQ(LoadTransferAlphaPoints(accessor, "default::tf", fallback), alphas);

    const std::vector<TransferFunction::ColorPoint> colors = {{0.25f, {0.1f, 0.2f, 0.3f}}};
    SaveTransferColorPoints(accessor, "default::tc", colors);
    EXPECT_EQ(LoadTransferColorPoints(accessor, "default::tc", {}), colors);

    accessor.Put("default::tc", std::string("\x02\x00\x00\x00", 4));
    EXPECT_THROW(LoadTransferColorPoints(accessor, "default::tc", {}), std::runtime_error);
}
