#include "projectfileio/RasterTypeTable.h"

#include <gtest/gtest.h>

using namespace ProjectIO;

TEST(RasterTypeTable, EveryPairTranslatesBothWays)
{
    const DataType samples[] = {UINT8, UINT16, UINT32, FLOAT, HALF_FLOAT};
    const int expected[5][4] = {{0, 3, 6, 9}, {1, 4, 7, 10}, {2, 5, 8, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}};
    for (int s = 0; s < 5; ++s)
        for (int c = 1; c <= 4; ++c)
        {
            const Raster::DataType type = DataTypeAndChannelToRasterType(samples[s], static_cast<Channels>(c));
            EXPECT_EQ(type, expected[s][c - 1]) << s << "," << c;
            DataType back = UINT8;
            Channels channels = SingleChannel;
            RasterTypeToDataTypeAndChannel(type, back, channels);
            EXPECT_EQ(back, samples[s]);
            EXPECT_EQ(channels, c);
        }
}

TEST(RasterTypeTable, UnknownInputsGiveMinusOne)
{
    EXPECT_EQ(DataTypeAndChannelToRasterType(FLOAT, static_cast<Channels>(5)), -1);
    EXPECT_EQ(DataTypeAndChannelToRasterType(UINT8, static_cast<Channels>(0)), -1);
    EXPECT_EQ(DataTypeAndChannelToRasterType(static_cast<DataType>(5), SingleChannel), -1);

    for (const int type : {20, -1})
    {
        DataType sample = UINT8;
        Channels channels = SingleChannel;
        RasterTypeToDataTypeAndChannel(static_cast<Raster::DataType>(type), sample, channels);
        EXPECT_EQ(sample, -1);
        EXPECT_EQ(channels, -1);
    }
}

TEST(RasterTypeTable, DisplayNames)
{
    EXPECT_EQ(GetDataTypeAsString(UINT8), "8-Bit");
    EXPECT_EQ(GetDataTypeAsString(UINT16), "16-Bit");
    EXPECT_EQ(GetDataTypeAsString(UINT32), "32-Bit");
    EXPECT_EQ(GetDataTypeAsString(HALF_FLOAT), "Half-Float");
    EXPECT_EQ(GetDataTypeAsString(static_cast<DataType>(4)), "Float");
    EXPECT_EQ(GetDataTypeAsString(static_cast<DataType>(5)), "");
}
