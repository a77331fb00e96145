#include "RasterTestSupport.h"

#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <variant>

using glm::ivec3;
using ZvTest::MakeRaster;
using ZvTest::Samples;

namespace
{
using Sample = std::variant<uint8_t, uint16_t, uint32_t, float>;

Raster Single(Raster::DataType type, Sample value)
{
    return std::visit([&](auto v) { return MakeRaster<decltype(v)>(type, {1, 1, 1}, {v}); }, value);
}

Sample First(const Raster& r)
{
    switch (r.GetDataType())
    {
    case Raster::R8: return Samples<uint8_t>(r)[0];
    case Raster::R16: return Samples<uint16_t>(r)[0];
    case Raster::R32: return Samples<uint32_t>(r)[0];
    default: return Samples<float>(r)[0];
    }
}

struct Case
{
    const char* name;
    Raster::DataType sourceType;
    Sample input;
    std::function<Raster(const Raster&)> operation;
    Raster::DataType resultType;
    Sample expected;
};
} // namespace

TEST(RasterConversion, SampleRules)
{
    const auto to8 = [](const Raster& r) { return r.ConvertTo8Bit(); };
    const auto to16 = [](const Raster& r) { return r.ConvertTo16Bit(); };
    const auto toFloat = [](const Raster& r) { return r.ConvertToFloat(); };
    const auto inverse = [](const Raster& r) { return r.Inverse(); };
    const auto linear = [](float scale, float offset) {
        return [=](const Raster& r) { return r.LinearTransform(scale, offset); };
    };
    const Case cases[] = {
        {"8 to 16 shifts", Raster::R8, uint8_t(255), to16, Raster::R16, uint16_t(65280)},
        {"16 to 8 keeps the high byte", Raster::R16, uint16_t(0x1234), to8, Raster::R8, uint8_t(0x12)},
        {"32 to 8 keeps the highest byte", Raster::R32, uint32_t(0xA1B2C3D4), to8, Raster::R8, uint8_t(0xA1)},
        {"32 to 16", Raster::R32, uint32_t(0xA1B2C3D4), to16, Raster::R16, uint16_t(0xA1B2)},
        {"8 to float", Raster::R8, uint8_t(1), toFloat, Raster::RF, std::bit_cast<float>(0x3B808081u)},
        {"8 max to float", Raster::R8, uint8_t(255), toFloat, Raster::RF, 1.0f},
        {"16 to float", Raster::R16, uint16_t(1), toFloat, Raster::RF, std::bit_cast<float>(0x37800080u)},
        {"16 max to float", Raster::R16, uint16_t(65535), toFloat, Raster::RF, 1.0f},
        {"32 max to float", Raster::R32, uint32_t(4294967295u), toFloat, Raster::RF, 1.0f},
        {"32 to float steps by 2^-32", Raster::R32, uint32_t(0x80000000u), toFloat, Raster::RF, 0.5f},
        {"float to 8 truncates", Raster::RF, 0.5f, to8, Raster::R8, uint8_t(127)},
        {"float to 8 clamps above", Raster::RF, 1.5f, to8, Raster::R8, uint8_t(255)},
        {"float to 8 clamps below", Raster::RF, -0.5f, to8, Raster::R8, uint8_t(0)},
        {"float to 16", Raster::RF, 1.0f, to16, Raster::R16, uint16_t(65535)},
        {"float to 16 clamps", Raster::RF, 2.0f, to16, Raster::R16, uint16_t(65535)},
        {"float to 16 truncates", Raster::RF, 0.5f, to16, Raster::R16, uint16_t(32767)},
        {"float NaN to 8", Raster::RF, std::numeric_limits<float>::quiet_NaN(), to8, Raster::R8, uint8_t(0)},
        {"float NaN to 16", Raster::RF, std::numeric_limits<float>::quiet_NaN(), to16, Raster::R16, uint16_t(0)},
        {"same type float copies", Raster::RF, 0.3f, toFloat, Raster::RF, 0.3f},
        {"same type copies", Raster::R16, uint16_t(777), to16, Raster::R16, uint16_t(777)},
        {"inverse 8", Raster::R8, uint8_t(10), inverse, Raster::R8, uint8_t(245)},
        {"inverse 16", Raster::R16, uint16_t(10), inverse, Raster::R16, uint16_t(65525)},
        {"inverse 32", Raster::R32, uint32_t(5), inverse, Raster::R32, uint32_t(4294967290u)},
        {"inverse float", Raster::RF, 0.25f, inverse, Raster::RF, 0.75f},
        {"linear 8 clamps above", Raster::R8, uint8_t(200), linear(2, 10), Raster::R8, uint8_t(255)},
        {"linear 8 clamps below", Raster::R8, uint8_t(5), linear(-1, 0), Raster::R8, uint8_t(0)},
        {"linear 16", Raster::R16, uint16_t(1000), linear(0.5f, 3), Raster::R16, uint16_t(503)},
        {"linear 32 wraps", Raster::R32, uint32_t(0), linear(1, -1), Raster::R32, uint32_t(4294967295u)},
        {"linear float", Raster::RF, 0.5f, linear(3, -1), Raster::RF, 0.5f},
    };
    for (const Case& c : cases)
    {
        const Raster result = c.operation(Single(c.sourceType, c.input));
        ASSERT_EQ(result.GetDataType(), c.resultType) << c.name;
        EXPECT_TRUE(result.Valid()) << c.name;
        EXPECT_EQ(First(result), c.expected) << c.name;
    }
}

TEST(RasterConversion, ChannelsAndPaddingSurvive)
{
    // Three RGB8 voxels: 9 bytes in a padded row of 12.
    Raster source = MakeRaster<uint8_t>(Raster::RGB8, {3, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(100);
    source.AssignMemoryReservation(reserver.Reserve(12));
    const Raster wide = source.ConvertTo16Bit();
    EXPECT_EQ(wide.GetDataType(), Raster::RGB16);
    EXPECT_EQ(wide.GetDataSize(), 20u);
    EXPECT_TRUE(wide.Valid());
    EXPECT_EQ(Samples<uint16_t>(wide), (std::vector<uint16_t>{256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304}));
    EXPECT_EQ(Samples<uint8_t>(wide.ConvertTo8Bit()), Samples<uint8_t>(source));

    // Conversions that replace a block keep its share of the budget.
    EXPECT_TRUE(wide.GetReservation().SharesWith(source.GetReservation()));

    // One channel to 16 bits.
    const Raster green = source.ConvertToR16Bit(1);
    EXPECT_EQ(green.GetDataType(), Raster::R16);
    EXPECT_EQ(Samples<uint16_t>(green), (std::vector<uint16_t>{512, 1280, 2048}));
    EXPECT_FALSE(green.GetReservation().SharesWith(source.GetReservation()));
}

TEST(RasterConversion, OneChannelTo16BitsFollowsTheSampleRules)
{
    // The second channel of two voxels of each sample type; the first channel is
    // there to be skipped.
    struct R16Case
    {
        const char* name;
        Raster source;
        std::vector<uint16_t> expected;
    };
    const R16Case cases[] = {
        {"8 shifts", MakeRaster<uint8_t>(Raster::RG8, {2, 1, 1}, {9, 0x12, 9, 0xFF}), {0x1200, 0xFF00}},
        {"32 keeps the high half", MakeRaster<uint32_t>(Raster::RG32, {2, 1, 1}, {9, 0xA1B2C3D4, 9, 0xFFFF}),
         {0xA1B2, 0}},
        {"float spans the range", MakeRaster<float>(Raster::RGF, {2, 1, 1}, {9.0f, 1.0f, 9.0f, -1.0f}), {65535, 0}},
        {"16 copies", MakeRaster<uint16_t>(Raster::RG16, {2, 1, 1}, {9, 777, 9, 65535}), {777, 65535}},
    };
    for (const R16Case& c : cases)
    {
        const Raster result = c.source.ConvertToR16Bit(1);
        ASSERT_EQ(result.GetDataType(), Raster::R16) << c.name;
        EXPECT_TRUE(result.Valid()) << c.name;
        EXPECT_EQ(Samples<uint16_t>(result), c.expected) << c.name;
    }
}

TEST(RasterConversion, HalfFloatsAreRefused)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const Raster half = Raster::ConstructEmpty(Raster::RHF, {2, 2, 2});
    const std::function<Raster()> operations[] = {
        [&] { return half.ConvertTo8Bit(); },      [&] { return half.ConvertTo16Bit(); },
        [&] { return half.ConvertToFloat(); },     [&] { return half.Inverse(); },
        [&] { return half.LinearTransform(1, 0); }, [&] { return half.ConvertToR16Bit(0); },
    };
    for (const auto& operation : operations)
    {
        const Raster result = operation();
        EXPECT_EQ(result.GetData(), nullptr);
        EXPECT_EQ(result.GetSize(), ivec3(0));
    }
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_NE(shown[0].text.find("Data type not supported"), std::string::npos);
    EXPECT_NE(shown[5].text.find("This conversion is redundant."), std::string::npos);
    EXPECT_NE(shown[6].text.find("Wrong data type for conversion."), std::string::npos);
}

TEST(RasterConversion, CombineAndExtractChannels)
{
    ZvTest::ScriptedMessageBoxes boxes;
    const Raster red = MakeRaster<uint16_t>(Raster::R16, {2, 1, 1}, {1, 2});
    const Raster greenBlue = MakeRaster<uint16_t>(Raster::RG16, {2, 1, 1}, {10, 20, 30, 40});

    const Raster rgb = Raster::Combine(red, greenBlue);
    EXPECT_EQ(rgb.GetDataType(), Raster::RGB16);
    EXPECT_EQ(Samples<uint16_t>(rgb), (std::vector<uint16_t>{1, 10, 20, 2, 30, 40}));
    EXPECT_EQ(Samples<uint16_t>(rgb.ExtractChannel(2)), (std::vector<uint16_t>{20, 40}));
    EXPECT_EQ(Raster::Combine(red, red, red, red).GetDataType(), Raster::RGBA16);
    EXPECT_TRUE(boxes.Shown().empty());

    struct Refusal
    {
        Raster result;
        const char* message;
    };
    const Raster rgb8 = Raster::ConstructEmpty(Raster::RGB8, {2, 1, 1});
    const Refusal refusals[] = {
        {Raster::Combine(rgb8, rgb8), "Too many channels. 4 is maximum!"},
        {Raster::Combine(red, Raster::ConstructEmpty(Raster::R8, {2, 1, 1})), "Different datatypes!"},
        {Raster::Combine(red, Raster::ConstructEmpty(Raster::R16, {3, 1, 1})), "Different size!"},
        {rgb.ExtractChannel(3), "Wrong channel to extract"},
    };
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(refusals[i].result.GetData(), nullptr) << refusals[i].message;
        EXPECT_NE(shown[i].text.find(refusals[i].message), std::string::npos) << shown[i].text;
    }
}
