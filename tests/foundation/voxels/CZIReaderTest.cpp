#include "FormatTestWriters.h"
#include "foundation/voxels/raster/RasterTestSupport.h"

#include "foundation/voxels/CZIReader.h"
#include "foundation/voxels/CZISegment.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

using namespace ZvTest;

namespace
{
std::string Xml(const std::string& image, const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?><ImageDocument><Metadata><Information><Image>" + image +
           "</Image></Information>" + extra + "</Metadata></ImageDocument>";
}

const std::string kSmallImage = "<SizeX>4</SizeX><SizeY>2</SizeY><PixelType>Gray8</PixelType>";

class CZIReaderTest : public ::testing::Test
{
protected:
    std::string Save(const CziFile& spec, const std::string& name = "image.czi")
    {
        const auto path = m_dir / name;
        WriteBytes(path, MakeCZI(spec));
        return path.string();
    }

    TempDir m_dir;
};

CziSubBlock Tile(int x, int y, int w, int h, const Bytes& pixels, int channel = 0, int time = 0)
{
    CziSubBlock block;
    block.dims = {{'X', x, w}, {'Y', y, h}, {'Z', 0, 1}, {'T', time, 1}, {'C', channel, 1}};
    block.pixels = pixels;
    return block;
}

std::vector<uint8_t> Read(IReader& reader, glm::ivec3 offset, glm::ivec3 size, int frame = 0)
{
    return Samples<uint8_t>(reader.ReadBlock(offset, size, frame));
}
} // namespace

TEST(CZISegmentTest, KindsFollowTheIds)
{
    const std::vector<std::pair<std::string, CziSegmentKind>> cases = {
        {"ZISRAWFILE", CziSegmentKind::File},
        {"ZISRAWDIRECTORY", CziSegmentKind::Directory},
        {"ZISRAWSUBBLOCK", CziSegmentKind::SubBlock},
        {"ZISRAWMETADATA", CziSegmentKind::Metadata},
        {"ZISRAWATTACH", CziSegmentKind::Attachment},
        {"ZISRAWATTDIR", CziSegmentKind::AttachmentDirectory},
        {"DELETED", CziSegmentKind::Deleted},
        {"ZISRAWFILEX", CziSegmentKind::Unknown},
        {"", CziSegmentKind::Unknown},
        {"DELETEDX", CziSegmentKind::Unknown},
    };
    for (const auto& [id, kind] : cases)
    {
        char field[16] = {};
        std::memcpy(field, id.data(), id.size());
        EXPECT_EQ(GetSegmentKind(field), kind) << id;
        EXPECT_EQ(GetCZISegmentType(field), kind) << id;
    }
    EXPECT_EQ(static_cast<int>(CziSegmentKind::Deleted), 6);
    // Sixteen letters without a terminator are no id at all.
    EXPECT_EQ(GetSegmentKind("ZISRAWSUBBLOCKXY"), CziSegmentKind::Unknown);
}

TEST_F(CZIReaderTest, MetadataSegmentIsReadWhereverItIsPointedAt)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    spec.subBlocks = {Tile(0, 0, 4, 2, Bytes(8, 1))};
    const std::string path = Save(spec);
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);

    int64_t metadata = 0;
    file.Seek(32 + 60);
    file.ReadInt64(metadata);
    auto doc = ReadMetadataSegment(file, static_cast<uint64_t>(metadata));
    EXPECT_EQ(doc->child("ImageDocument").child("Metadata").child("Information").child("Image").child("SizeX").text().as_int(),
              4);

    // The sub-block's first bytes as an XML size: a warning, and whatever parses.
    testing::internal::CaptureStdout();
    doc = ReadCZIMetadata(file, 112);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: wrong metadata position.");
    EXPECT_FALSE(doc->first_child());
}

TEST_F(CZIReaderTest, MetadataSizeOutsideTheFileGivesAnEmptyDocument)
{
    for (int32_t size : {-1, -100000, 1 << 30})
    {
        CziFile spec;
        spec.xml = Xml(kSmallImage);
        spec.xmlSize = size;
        const TQ::FileHandle file =
            TQ::FileSystem::OpenFile(Save(spec), TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
        int64_t metadata = 0;
        file.Seek(32 + 60);
        file.ReadInt64(metadata);
        EXPECT_FALSE(ReadMetadataSegment(file, static_cast<uint64_t>(metadata))->first_child()) << size;

        CZIReader reader;
        EXPECT_TRUE(reader.OpenFile(Save(spec)));
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0, 0, 1)) << size;
    }
}

TEST_F(CZIReaderTest, OpenFailuresNameTheirCause)
{
    struct Case
    {
        std::string firstId;
        int64_t directory;
        int64_t metadata;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"ZISRAWFILEX", -1, -1, "W: WARNING: Input file does not start with a ZISRAWFILE segment."},
        {"ZISRAWDIRECTORY", -1, -1, "W: WARNING: Input file does not start with a ZISRAWFILE segment."},
        {"ZISRAWFILE", 0, -1, "W: WARNING: Missing subblock position."},
        {"ZISRAWFILE", 0, 0, "W: WARNING: Missing subblock position."},
        {"ZISRAWFILE", -1, 0, "W: WARNING: Missing metadata position."},
    };
    for (const Case& c : cases)
    {
        CziFile spec;
        spec.xml = Xml(kSmallImage);
        spec.firstId = c.firstId;
        spec.directoryPosition = c.directory;
        spec.metadataPosition = c.metadata;
        LogCapture log;
        CZIReader reader;
        EXPECT_FALSE(reader.OpenFile(Save(spec)));
        EXPECT_TRUE(log.Contains(c.warning + "\n")) << log.Text();
        EXPECT_TRUE(log.Contains("File:")) << log.Text();
        EXPECT_EQ(reader.GetSize(), glm::ivec3(0));
    }

    LogCapture log;
    DataProvider provider = OpenCZI((m_dir / "missing.czi").string());
    EXPECT_TRUE(provider.Valid());
    EXPECT_EQ(provider.GetSize(), glm::ivec3(0));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CZIReaderTest, PlanesLargerThanAReaderAllocatesAreRefusedAtOpening)
{
    // A size beyond the int range reads as the largest int: 2 x 2^31 16-bit samples.
    CziFile spec;
    spec.xml = Xml("<SizeX>2</SizeX><SizeY>69999999999999999999999</SizeY><PixelType>Gray16</PixelType>");
    LogCapture log;
    CZIReader reader;
    EXPECT_FALSE(reader.OpenFile(Save(spec)));
    EXPECT_TRUE(log.Contains("W: WARNING: The image plane of 2 x 2147483647 is too large to read.\n")) << log.Text();
    EXPECT_EQ(reader.GetSize(), glm::ivec3(0));

    // Up to the bound, the plane opens.
    spec.xml = Xml("<SizeX>65536</SizeX><SizeY>32768</SizeY><PixelType>Gray16</PixelType>");
    CZIReader large;
    EXPECT_TRUE(large.OpenFile(Save(spec, "large.czi")));
    EXPECT_EQ(large.GetSize(), glm::ivec3(65536, 32768, 1));
}

TEST_F(CZIReaderTest, MetadataGivesSizesChannelsFramesAndTypes)
{
    struct Case
    {
        std::string name;
        std::string image;
        std::string extra;
        glm::ivec3 size;
        int channels;
        int frames;
        ProjectIO::DataType type;
        std::vector<std::string> names;
    };
    const std::string channels6 = "<Dimensions><Channels><Channel Name=\"a\"/><Channel Name=\"b\"/><Channel/>"
                                  "<Channel Name=\"d\"/><Channel Name=\"e\"/><Channel Name=\"f\"/></Channels></Dimensions>";
    const std::vector<Case> cases = {
        {"no SizeZ", "<SizeX>5</SizeX><SizeY>3</SizeY>", "", {5, 3, 1}, 1, 1, ProjectIO::UINT8, {}},
        {"SizeZ 0", "<SizeX>5</SizeX><SizeY>3</SizeY><SizeZ>0</SizeZ>", "", {5, 3, 1}, 1, 1, ProjectIO::UINT8, {}},
        {"SizeC 0", "<SizeX>1</SizeX><SizeY>1</SizeY><SizeZ>7</SizeZ><SizeC>0</SizeC>", "", {1, 1, 7}, 1, 1,
         ProjectIO::UINT8, {}},
        {"six channels", "<SizeC>6</SizeC>", channels6, {0, 0, 1}, 4, 1, ProjectIO::UINT8,
         {"a", "b", "", "d", "e", "f"}},
        {"no Channels element", "<SizeC>3</SizeC>", "", {0, 0, 1}, 3, 1, ProjectIO::UINT8, {}},
        {"SizeT without TimeSeries", "<SizeT>20</SizeT>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT8, {}},
        {"TimeSeries false", "<SizeT>20</SizeT><TimeSeries>false</TimeSeries>", "", {0, 0, 1}, 1, 1,
         ProjectIO::UINT8, {}},
        {"TimeSeries true", "<SizeT>20</SizeT><TimeSeries>true</TimeSeries>", "", {0, 0, 1}, 1, 20, ProjectIO::UINT8,
         {}},
        {"Gray16", "<PixelType>Gray16</PixelType>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT16, {}},
        {"Gray32", "<PixelType>Gray32</PixelType>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT32, {}},
        {"Gray32x", "<PixelType>Gray32x</PixelType>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT8, {}},
        {"Gray32Float", "<PixelType>Gray32Float</PixelType>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT8, {}},
        {"Bgr24", "<PixelType>Bgr24</PixelType>", "", {0, 0, 1}, 1, 1, ProjectIO::UINT8, {}},
    };
    for (const Case& c : cases)
    {
        CziFile spec;
        spec.xml = Xml(c.image, c.extra);
        CZIReader reader;
        ASSERT_TRUE(reader.OpenFile(Save(spec))) << c.name;
        EXPECT_EQ(reader.GetSize(), c.size) << c.name;
        EXPECT_EQ(reader.GetChannelsCount(), c.channels) << c.name;
        EXPECT_EQ(reader.GetFrameCount(), c.frames) << c.name;
        EXPECT_EQ(reader.GetDataType(), c.type) << c.name;
        EXPECT_EQ(reader.GetChannelNames(), c.names) << c.name;
        EXPECT_FALSE(reader.IsTiled()) << c.name;
    }

    CziFile spec;
    spec.xml = Xml(kSmallImage + "<SizeC>6</SizeC>", channels6);
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    EXPECT_EQ(reader.GetIncludedChannels(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(CZIReaderTest, ScalingAndTileModeFromTheMetadata)
{
    const std::string scaling = "<Scaling><Items><Distance Id=\"X\"><Value>2e-07</Value></Distance>"
                                "<Distance Id=\"Y\"><Value>2.5e-7</Value></Distance>"
                                "<Distance Id=\"Z\"><Value>0</Value></Distance></Items></Scaling>"
                                "<Experiment><TileAcquisitionMode>Mosaic</TileAcquisitionMode></Experiment>";
    // The same document as UTF-8 and as UTF-16LE: the parser tells them apart.
    for (bool utf16 : {false, true})
    {
        CziFile spec;
        const std::string xml = Xml(kSmallImage, scaling);
        if (utf16)
        {
            const Bytes wide = Utf16LE(xml);
            spec.xml.assign(wide.begin(), wide.end());
        }
        else
            spec.xml = xml;
        CZIReader reader;
        ASSERT_TRUE(reader.OpenFile(Save(spec)));
        EXPECT_EQ(reader.GetSize(), glm::ivec3(4, 2, 1)) << utf16;
        EXPECT_NEAR(reader.GetVoxelDimensions().x, 0.2f, 1e-6f) << utf16;
        EXPECT_NEAR(reader.GetVoxelDimensions().y, 0.25f, 1e-6f) << utf16;
        EXPECT_EQ(reader.GetVoxelDimensions().z, 1.0f) << utf16;
        EXPECT_TRUE(reader.IsTiled()) << utf16;
        EXPECT_EQ(reader.GetVoxelUnit(), "");
    }
}

TEST_F(CZIReaderTest, OpeningWritesNoFileIntoTheWorkingFolder)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    const std::string path = Save(spec);
    TempDir work;
    const auto previous = boost::filesystem::current_path();
    boost::filesystem::current_path(work.Path());
    CZIReader reader;
    const bool opened = reader.OpenFile(path);
    boost::filesystem::current_path(previous);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(boost::filesystem::is_empty(work.Path()));
}

TEST_F(CZIReaderTest, TilesAreStitchedByPositionUpsideDown)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    // Stored bottom row first: rows "A" then "B" land as B at y 0 and A at y 1.
    spec.subBlocks = {Tile(0, 0, 3, 2, {1, 2, 3, 4, 5, 6}), Tile(2, 0, 2, 2, {7, 8, 9, 10})};
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    // The later tile covers column 2.
    EXPECT_EQ(Read(reader, {0, 0, 0}, {4, 2, 1}), (std::vector<uint8_t>{4, 5, 9, 10, 1, 2, 7, 8}));
    // A box inside: cropped from both tiles.
    EXPECT_EQ(Read(reader, {1, 1, 0}, {2, 1, 1}), (std::vector<uint8_t>{2, 7}));
    // A frame no sub-block carries: zeros.
    EXPECT_EQ(Read(reader, {0, 0, 0}, {4, 2, 1}, 1), std::vector<uint8_t>(8, 0));
}

TEST_F(CZIReaderTest, SubBlockFieldsDecideWhatIsPlaced)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    CziSubBlock withMetadata = Tile(0, 0, 4, 1, {1, 2, 3, 4});
    withMetadata.metadataSize = 200;
    CziSubBlock empty = Tile(0, 1, 4, 1, {9, 9, 9, 9});
    empty.dataSize = 0;
    CziSubBlock otherFrame = Tile(0, 1, 4, 1, {8, 8, 8, 8}, 0, 1);
    CziSubBlock otherChannel = Tile(0, 1, 4, 1, {7, 7, 7, 7}, 1);
    // "C" and "T" anywhere from the fourth entry on, the last of each counting.
    CziSubBlock reordered;
    reordered.dims = {{'X', 1, 2}, {'Y', 1, 1}, {'Z', 0, 1}, {'C', 5, 1}, {'C', 0, 1}, {'T', 0, 1}};
    reordered.pixels = {5, 6};
    spec.subBlocks = {withMetadata, empty, otherFrame, otherChannel, reordered};
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    EXPECT_EQ(Read(reader, {0, 0, 0}, {4, 2, 1}), (std::vector<uint8_t>{1, 2, 3, 4, 0, 5, 6, 0}));
    EXPECT_EQ(Read(reader, {0, 0, 0}, {4, 2, 1}, 1), (std::vector<uint8_t>{0, 0, 0, 0, 8, 8, 8, 8}));
}

TEST_F(CZIReaderTest, IncludedChannelsMakeTheResult)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage + "<SizeC>3</SizeC>");
    for (int c = 0; c < 3; ++c)
        spec.subBlocks.push_back(Tile(0, 0, 4, 2, Bytes(8, static_cast<uint8_t>(10 * (c + 1))), c));
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    EXPECT_EQ(reader.GetChannelsCount(), 3);

    reader.SetIncludedChannels({2, 0});
    const Raster two = reader.ReadBlock({0, 0, 0}, {1, 1, 1}, 0);
    EXPECT_EQ(two.GetDataType(), Raster::RG8);
    EXPECT_EQ(Samples<uint8_t>(two), (std::vector<uint8_t>{30, 10}));

    ScriptedMessageBoxes boxes;
    reader.SetIncludedChannels({0, 1, 2, 0, 1});
    EXPECT_EQ(reader.GetChannelsCount(), 4);
    EXPECT_FALSE(reader.ReadBlock({0, 0, 0}, {4, 2, 1}, 0).Valid());
}

TEST_F(CZIReaderTest, SixteenBitSamples)
{
    CziFile spec;
    spec.xml = Xml("<SizeX>2</SizeX><SizeY>1</SizeY><PixelType>Gray16</PixelType>");
    spec.subBlocks = {Tile(0, 0, 2, 1, {0x34, 0x12, 0xFF, 0xFF})};
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    EXPECT_EQ(Samples<uint16_t>(reader.ReadBlock({0, 0, 0}, {2, 1, 1}, 0)), (std::vector<uint16_t>{0x1234, 0xFFFF}));
}

TEST_F(CZIReaderTest, UnreadableSubBlocksAreSkipped)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    CziSubBlock compressed = Tile(0, 0, 4, 2, Bytes(8, 1));
    compressed.compression = 4;
    CziSubBlock pyramid = Tile(0, 0, 4, 2, Bytes(8, 2));
    pyramid.pyramidType = 1;
    CziSubBlock negativeMetadata = Tile(0, 0, 4, 2, Bytes(8, 3));
    negativeMetadata.metadataSize = -300;
    CziSubBlock shortData = Tile(0, 0, 4, 2, Bytes(8, 4));
    shortData.dataSize = 5;
    CziSubBlock negativeData = Tile(0, 0, 4, 2, Bytes(8, 5));
    negativeData.dataSize = -8;
    CziSubBlock hugeSize = Tile(0, 0, 4, 2, Bytes(8, 6));
    hugeSize.dims[0].size = 1 << 30;
    // Three sizes whose product leaves the 64-bit range.
    CziSubBlock hugeVolume = Tile(0, 0, 4, 2, Bytes(8, 6));
    for (int a = 0; a < 3; ++a)
        hugeVolume.dims[a].size = 1 << 30;
    CziSubBlock zeroSize = Tile(0, 0, 4, 2, Bytes(8, 7));
    zeroSize.dims[1].size = 0;
    CziSubBlock twoDimensions = Tile(0, 0, 4, 2, Bytes(8, 8));
    twoDimensions.dims.resize(2);
    CziSubBlock good = Tile(1, 1, 1, 1, {42});
    spec.subBlocks = {compressed, pyramid, negativeMetadata, shortData, negativeData, hugeSize, hugeVolume, zeroSize,
                      twoDimensions, good};
    CZIReader reader;
    ASSERT_TRUE(reader.OpenFile(Save(spec)));
    LogCapture log;
    EXPECT_EQ(Read(reader, {0, 0, 0}, {4, 2, 1}), (std::vector<uint8_t>{0, 0, 0, 0, 0, 42, 0, 0}));
    EXPECT_TRUE(log.Contains("W: WARNING: 2 compressed or pyramid sub-blocks skipped")) << log.Text();
    log.Clear();
    Read(reader, {0, 0, 0}, {4, 2, 1});
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CZIReaderTest, TruncatedFilesReadWithoutFault)
{
    CziFile spec;
    spec.xml = Xml(kSmallImage);
    spec.subBlocks = {Tile(0, 0, 4, 2, Bytes(8, 1)), Tile(0, 0, 2, 2, Bytes(4, 2))};
    const Bytes whole = MakeCZI(spec);
    CZIReader full;
    ASSERT_TRUE(full.OpenFile(Save(spec)));
    const Raster expected = full.ReadBlock({0, 0, 0}, {4, 2, 1}, 0);
    // Cut anywhere inside the directory: the entries before the cut still read.
    for (size_t cut = 112; cut < whole.size(); cut += 13)
    {
        WriteBytes(m_dir / "cut.czi", Bytes(whole.begin(), whole.begin() + cut));
        CZIReader reader;
        if (!reader.OpenFile((m_dir / "cut.czi").string()))
            continue;
        testing::internal::CaptureStdout();
        const Raster r = reader.ReadBlock({0, 0, 0}, {4, 2, 1}, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(r.GetDataSize() == 0 || r.GetSize() == glm::ivec3(4, 2, 1)) << cut;
    }
    EXPECT_EQ(Samples<uint8_t>(expected), (std::vector<uint8_t>{2, 2, 1, 1, 2, 2, 1, 1}));
}
