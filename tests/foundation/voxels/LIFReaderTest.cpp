#include "FormatTestWriters.h"
#include "foundation/voxels/raster/RasterTestSupport.h"

#include "foundation/voxels/LIFReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace ZvTest;

namespace
{
struct Dim
{
    int elements;
    std::string length;
    std::string bytesInc; // empty: no attribute
};

std::string LifXml(int version, const std::vector<std::pair<int, std::string>>& channels, const std::vector<Dim>& dims,
                   int timeStamps = -1)
{
    std::string xml = "<LMSDataContainerHeader Version=\"" + std::to_string(version) +
                      "\"><Element Name=\"series\"><Data><Image><ImageDescription><Channels>";
    for (const auto& [resolution, bytesInc] : channels)
        xml += "<ChannelDescription Resolution=\"" + std::to_string(resolution) + "\"" +
               (bytesInc.empty() ? "" : " BytesInc=\"" + bytesInc + "\"") + "/>";
    xml += "</Channels><Dimensions>";
    for (size_t i = 0; i < dims.size(); ++i)
        xml += "<DimensionDescription DimID=\"" + std::to_string(i + 1) + "\" NumberOfElements=\"" +
               std::to_string(dims[i].elements) + "\" Length=\"" + dims[i].length + "\"" +
               (dims[i].bytesInc.empty() ? "" : " BytesInc=\"" + dims[i].bytesInc + "\"") + "/>";
    xml += "</Dimensions></ImageDescription></Image></Data>";
    if (timeStamps >= 0)
    {
        xml += "<TimeStampList>";
        for (int t = 0; t < timeStamps; ++t)
            xml += "<TimeStamp/>";
        xml += "</TimeStampList>";
    }
    return xml + "</Element></LMSDataContainerHeader>";
}

class LIFReaderTest : public ::testing::Test
{
protected:
    std::string Save(const LifFile& spec)
    {
        const auto path = m_dir / ("file" + std::to_string(m_count++) + ".lif");
        WriteBytes(path, MakeLIF(spec));
        return path.string();
    }

    TempDir m_dir;
    int m_count = 0;
};
} // namespace

TEST_F(LIFReaderTest, DescriptionComesFromTheXml)
{
    struct Case
    {
        std::string name;
        std::vector<std::pair<int, std::string>> channels;
        std::vector<Dim> dims;
        int timeStamps;
        int channelCount;
        ProjectIO::DataType type;
        glm::ivec3 size;
        glm::vec3 voxel;
        int frames;
    };
    const std::vector<Case> cases = {
        {"five channels", {{8, ""}, {8, ""}, {8, ""}, {8, ""}, {8, ""}}, {{512, "3.687500e-004", ""}}, -1, 4,
         ProjectIO::UINT8, {512, 0, 0}, {float(3.6875e-4) / 512.0f, 0, 0}, 1},
        {"12 bits", {{12, ""}}, {{2, "1e-3", ""}, {4, "2", ""}}, 0, 1, ProjectIO::UINT16, {2, 4, 0}, {0.0005f, 0.5f, 0}, 1},
        {"16 bits", {{8, ""}, {16, ""}}, {{1, "1", ""}, {1, "1", ""}, {1, "1", ""}}, 3, 2, ProjectIO::UINT16,
         {1, 1, 1}, {1, 1, 1}, 3},
        {"32 bits", {{32, ""}}, {{1, "", ""}, {1, "", ""}, {5, "1.0e-5", ""}, {7, "9", ""}}, 2, 1, ProjectIO::UINT32,
         {1, 1, 5}, {0, 0, 2e-6f}, 2},
    };
    for (const Case& c : cases)
    {
        LifFile spec;
        spec.xml = LifXml(2, c.channels, c.dims, c.timeStamps);
        LIFReader reader;
        reader.OpenFile(Save(spec));
        EXPECT_EQ(reader.GetChannelsCount(), c.channelCount) << c.name;
        EXPECT_EQ(reader.GetDataType(), c.type) << c.name;
        EXPECT_EQ(reader.GetSize(), c.size) << c.name;
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(reader.GetVoxelDimensions()[a], c.voxel[a], std::abs(c.voxel[a]) * 1e-5f) << c.name << a;
        EXPECT_EQ(reader.GetFrameCount(), c.frames) << c.name;
    }
}

TEST_F(LIFReaderTest, MemoryBlocksOfBothVersionsNumberTheFrames)
{
    for (int version : {1, 2})
    {
        for (bool utf16 : {true, false})
        {
            LifFile spec;
            spec.version = version;
            spec.utf16 = utf16;
            spec.xml = LifXml(version, {{8, ""}}, {{2, "1", ""}, {1, "1", ""}, {1, "1", ""}}, 2);
            spec.blocks = {{}, {1, 2}, {}, {3, 4}};
            LIFReader reader;
            reader.OpenFile(Save(spec));
            EXPECT_EQ(Samples<uint8_t>(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 0)), (std::vector<uint8_t>{1, 2}))
                << version << utf16;
            EXPECT_EQ(Samples<uint8_t>(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 1)), (std::vector<uint8_t>{3, 4}))
                << version << utf16;
            // No third block: nothing to read.
            EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 2).Valid()) << version << utf16;
        }
    }
}

TEST_F(LIFReaderTest, PlanesOfTwoChannelsComeOutInOrder)
{
    // 3 x 2 pixels, 2 channels, 3 planes; sample = 100 c + 10 z + pixel.
    auto sample = [](int c, int z, int p) { return static_cast<uint8_t>(100 * c + 10 * z + p); };
    Bytes planeMajor, channelMajor;
    for (int z = 0; z < 3; ++z)
        for (int c = 0; c < 2; ++c)
            for (int p = 0; p < 6; ++p)
                planeMajor.push_back(sample(c, z, p));
    for (int c = 0; c < 2; ++c)
        for (int z = 0; z < 3; ++z)
            for (int p = 0; p < 6; ++p)
                channelMajor.push_back(sample(c, z, p));

    struct Case
    {
        std::string name;
        std::vector<std::pair<int, std::string>> channels;
        std::string zInc;
        Bytes block;
    };
    const std::vector<Case> cases = {
        {"no increments: plane after plane", {{8, ""}, {8, ""}}, "", planeMajor},
        {"increments of a plane-major block", {{8, "0"}, {8, "6"}}, "12", planeMajor},
        {"increments of a channel-major block", {{8, "0"}, {8, "18"}}, "6", channelMajor},
    };
    for (const Case& c : cases)
    {
        LifFile spec;
        spec.xml = LifXml(2, c.channels, {{3, "1", "1"}, {2, "1", "3"}, {3, "1", c.zInc}});
        spec.blocks = {c.block};
        LIFReader reader;
        reader.OpenFile(Save(spec));
        for (int z = 0; z < 3; ++z)
        {
            const Raster plane = reader.ReadBlock({0, 0, z}, {3, 2, 1}, 0);
            ASSERT_EQ(plane.GetDataType(), Raster::RG8) << c.name;
            std::vector<uint8_t> expected;
            for (int p = 0; p < 6; ++p)
                expected.insert(expected.end(), {sample(0, z, p), sample(1, z, p)});
            EXPECT_EQ(Samples<uint8_t>(plane), expected) << c.name << " z " << z;
        }
        // Rows of 3 two-byte voxels sit at the padded stride.
        EXPECT_EQ(reader.ReadBlock({0, 0, 0}, {3, 2, 1}, 0).GetScanLineSizeAligned(), 8u);
        // A box inside a plane.
        EXPECT_EQ(Samples<uint8_t>(reader.ReadBlock({1, 1, 2}, {2, 1, 1}, 0)),
                  (std::vector<uint8_t>{sample(0, 2, 4), sample(1, 2, 4), sample(0, 2, 5), sample(1, 2, 5)}))
            << c.name;
    }
}

TEST_F(LIFReaderTest, DamagedFilesAreReportedAndReadSafely)
{
    {
        LogCapture log;
        LIFReader reader;
        reader.OpenFile((m_dir / "missing.lif").string());
        EXPECT_TRUE(log.Contains("E: ERROR: Could not open specified LIF file\n")) << log.Text();
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {1, 1, 1}, 0).Valid());
    }
    {
        LifFile spec;
        spec.testValue = 7;
        spec.xml = LifXml(2, {{16, ""}}, {{2, "1", ""}, {1, "1", ""}, {1, "1", ""}});
        spec.blocks = {{1, 0, 2, 0}};
        LogCapture log;
        LIFReader reader;
        reader.OpenFile(Save(spec));
        EXPECT_TRUE(log.Contains("Incorrect test byte read before header of LIF file. Metadata is not guaranteed."));
        EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 0)), (std::vector<uint16_t>{1, 2}));
    }
    {
        // A block shorter than its plane, and a file cut inside its last block.
        LifFile spec;
        spec.xml = LifXml(1, {{8, ""}}, {{4, "1", ""}, {2, "1", ""}, {1, "1", ""}});
        spec.version = 1;
        spec.blocks = {{1, 2, 3}, {5, 6, 7, 8, 9, 10, 11, 12}};
        Bytes bytes = MakeLIF(spec);
        bytes.resize(bytes.size() - 3);
        WriteBytes(m_dir / "cut.lif", bytes);
        LogCapture log;
        LIFReader reader;
        reader.OpenFile((m_dir / "cut.lif").string());
        EXPECT_EQ(Samples<uint8_t>(reader.ReadBlock({0, 0, 0}, {4, 2, 1}, 0)), std::vector<uint8_t>(8, 0));
        EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {4, 2, 1}, 1).Valid());
    }
    {
        // A header length beyond the file.
        LifFile spec;
        spec.xml = LifXml(2, {{8, ""}}, {{1, "1", ""}});
        Bytes bytes = MakeLIF(spec);
        const int32_t length = 1 << 30;
        std::memcpy(bytes.data() + 4, &length, 4);
        WriteBytes(m_dir / "long.lif", bytes);
        LogCapture log;
        LIFReader reader;
        reader.OpenFile((m_dir / "long.lif").string());
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
        EXPECT_TRUE(log.Contains("does not fit the file")) << log.Text();
    }
}

TEST_F(LIFReaderTest, FactoryHoldsTheReader)
{
    LifFile spec;
    spec.xml = LifXml(2, {{8, ""}}, {{2, "1", ""}, {1, "1", ""}, {1, "1", ""}});
    spec.blocks = {{4, 5}};
    DataProvider provider = OpenLIF(Save(spec));
    ASSERT_TRUE(provider.Valid());
    EXPECT_EQ(provider.GetSize(), glm::ivec3(2, 1, 1));
    EXPECT_EQ(Samples<uint8_t>(provider.ReadBlock({0, 0, 0}, {2, 1, 1}, 0)), (std::vector<uint8_t>{4, 5}));
}
