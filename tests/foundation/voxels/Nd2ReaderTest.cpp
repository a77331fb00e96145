#include "VendorLibraryScope.h"

#include "foundation/voxels/Nd2Reader.h"
#include "platform/nd2sdk/FakeNd2ReadSdk.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Loops = std::vector<std::pair<std::string, uint32_t>>;

std::string Attributes(int width, int height, int bits, int components)
{
    return "{\"widthPx\":" + std::to_string(width) + ",\"heightPx\":" + std::to_string(height) +
           ",\"bitsPerComponentInMemory\":" + std::to_string(bits) +
           ",\"componentCount\":" + std::to_string(components) + "}";
}

// A one-pixel 8-bit file whose pixel is its sequence index, so a read shows which
// image it came from.
std::shared_ptr<FakeNd2ReadSdk> SequenceFile(const Loops& loops)
{
    auto sdk = std::make_shared<FakeNd2ReadSdk>();
    sdk->attributes = Attributes(1, 1, 8, 1);
    sdk->loops = loops;
    sdk->pixel = [](uint32_t seq, uint32_t, size_t) { return static_cast<uint8_t>(seq); };
    return sdk;
}

TEST(Nd2Reader, LoopOrderDecidesTheSequenceIndex)
{
    struct Case
    {
        Loops loops;
        glm::ivec3 size;
        int frames;
        int z, frame, sequence;
    } cases[] = {
        {{{"TimeLoop", 3}, {"ZStackLoop", 5}}, {1, 1, 5}, 3, 2, 1, 7},
        {{{"ZStackLoop", 5}, {"TimeLoop", 3}}, {1, 1, 5}, 3, 2, 1, 7},
        {{{"ZStackLoop", 5}, {"TimeLoop", 3}}, {1, 1, 5}, 3, 4, 0, 12},
        {{{"ZStackLoop", 5}}, {1, 1, 5}, 1, 3, 0, 3},
        {{{"TimeLoop", 3}}, {1, 1, 1}, 3, 0, 2, 2},
        // Other loops take no part.
        {{{"XYPosLoop", 4}, {"ZStackLoop", 2}}, {1, 1, 2}, 1, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        auto sdk = SequenceFile(c.loops);
        ZvTest::Nd2Scope scope(sdk);
        DataProvider provider = OpenNd2("/data/a.nd2");
        EXPECT_EQ(provider.GetSize(), c.size);
        EXPECT_EQ(provider.GetFrameCount(), c.frames);
        const Raster block = provider.ReadBlock(glm::ivec3(0, 0, c.z), glm::ivec3(1, 1, 1), c.frame);
        ASSERT_TRUE(block.Valid());
        EXPECT_EQ(block.GetData()[0], c.sequence) << c.loops[0].first << " z " << c.z << " frame " << c.frame;
        EXPECT_EQ(sdk->decoded, std::vector<uint32_t>{uint32_t(c.sequence)});
    }
}

TEST(Nd2Reader, AttributesGiveSampleTypeChannelsAndVoxelSize)
{
    struct Case
    {
        int bits, components;
        ProjectIO::DataType type;
        ProjectIO::Channels channels;
    } cases[] = {
        {8, 1, ProjectIO::UINT8, ProjectIO::SingleChannel},
        {12, 3, ProjectIO::UINT16, ProjectIO::ThreeChannels},
        {16, 2, ProjectIO::UINT16, ProjectIO::TwoChannels},
        {32, 4, ProjectIO::FLOAT, ProjectIO::FourChannels},
        {16, 6, ProjectIO::UINT16, ProjectIO::SingleChannel},
    };
    for (const Case& c : cases)
    {
        auto sdk = std::make_shared<FakeNd2ReadSdk>();
        sdk->attributes = Attributes(7, 3, c.bits, c.components);
        ZvTest::Nd2Scope scope(sdk);
        Nd2Reader reader;
        reader.OpenFile("/data/a.nd2");
        ASSERT_TRUE(reader.LastOpenFileSucceeded());
        EXPECT_EQ(reader.GetDataType(), c.type) << c.bits;
        EXPECT_EQ(reader.GetChannelsCount(), c.channels) << c.components;
        EXPECT_EQ(reader.GetSize(), glm::ivec3(7, 3, 1));
        EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(1.0f));
    }

    auto sdk = std::make_shared<FakeNd2ReadSdk>();
    sdk->metadata = R"({"channels":[{"volume":{"axesCalibration":[0.25,0.5,2.0]}}]})";
    ZvTest::Nd2Scope scope(sdk);
    Nd2Reader reader;
    reader.OpenFile("/data/a.nd2");
    EXPECT_EQ(reader.GetVoxelDimensions(), glm::vec3(0.25f, 0.5f, 2.0f));
    EXPECT_EQ(sdk->heldTexts, 0);
}

TEST(Nd2Reader, BlocksCopyTheirColumnsAndStayInsideThePicture)
{
    // Width 5 at one byte: picture rows are 8 bytes apart.
    auto sdk = std::make_shared<FakeNd2ReadSdk>();
    sdk->attributes = Attributes(5, 3, 8, 1);
    sdk->loops = {{"ZStackLoop", 2}};
    sdk->pixel = [](uint32_t seq, uint32_t row, size_t byte) {
        return static_cast<uint8_t>(byte < 5 ? 100 * seq + 10 * row + byte : 0xEE);
    };
    ZvTest::Nd2Scope scope(sdk);
    {
        Nd2Reader reader;
        reader.OpenFile("/data/a.nd2");
        // Reaches past the right and bottom edges and one plane below the stack.
        const Raster block = reader.ReadBlock(glm::ivec3(1, 1, 1), glm::ivec3(6, 3, 2), 0);
        ASSERT_TRUE(block.Valid());
        const std::vector<std::vector<uint8_t>> plane0 = {
            {111, 112, 113, 114, 0, 0}, {121, 122, 123, 124, 0, 0}, {0, 0, 0, 0, 0, 0}};
        for (int y = 0; y < 3; ++y)
        {
            const uint8_t* row = block.GetScanLinePtr(y, 0, true);
            EXPECT_EQ(std::vector<uint8_t>(row, row + 6), plane0[y]) << "row " << y;
            const uint8_t* below = block.GetScanLinePtr(y, 1, true);
            EXPECT_EQ(std::vector<uint8_t>(below, below + 6), std::vector<uint8_t>(6, 0)) << "row " << y;
        }
        // One decode for the one plane inside the stack.
        EXPECT_EQ(sdk->decoded, std::vector<uint32_t>{1});
        EXPECT_EQ(sdk->heldPictures, 0);
    }
    EXPECT_EQ(sdk->openFiles, 0);
}

TEST(Nd2Reader, FailuresLeaveTheReaderConsistent)
{
    auto sdk = SequenceFile({{"ZStackLoop", 4}});
    sdk->refused = {"/data/missing.nd2"};
    sdk->failingIndices = {2};
    ZvTest::Nd2Scope scope(sdk);
    ZvTest::LogCapture log;
    {
        Nd2Reader reader;
        reader.OpenFile("/data/a.nd2");
        ASSERT_TRUE(reader.LastOpenFileSucceeded());

        // A plane that does not decode stays zero and is reported.
        const Raster block = reader.ReadBlock(glm::ivec3(0, 0, 1), glm::ivec3(1, 1, 2), 0);
        EXPECT_EQ(block.GetScanLinePtr(0, 0, true)[0], 1);
        EXPECT_EQ(block.GetScanLinePtr(0, 1, true)[0], 0);
        EXPECT_TRUE(log.Contains("ND2 image 2 could not be decoded"));

        // A file that does not open: the earlier file's values stay, silently.
        log.Clear();
        reader.OpenFile("/data/missing.nd2");
        EXPECT_FALSE(reader.LastOpenFileSucceeded());
        EXPECT_EQ(reader.GetSize(), glm::ivec3(1, 1, 4));
        EXPECT_EQ(log.Text(), "");
        EXPECT_EQ(sdk->openFiles, 0);
        EXPECT_FALSE(reader.ReadBlock(glm::ivec3(0), glm::ivec3(1), 0).GetData()[0] != 0);

        // A description of the wrong kind is a failed open, not an exception.
        sdk->attributes = R"({"widthPx":"wide","heightPx":2})";
        EXPECT_NO_THROW(reader.OpenFile("/data/a.nd2"));
        EXPECT_FALSE(reader.LastOpenFileSucceeded());
        EXPECT_TRUE(log.Contains("description is malformed"));
    }
    EXPECT_EQ(sdk->openFiles, 0);
    EXPECT_EQ(sdk->heldTexts, 0);
}
} // namespace
