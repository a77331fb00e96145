#include "projectfileio/MaskOctreeReader.h"
#include "support/GeometryOnlyProject.h"
#include "support/LogCapture.h"
#include "support/MaskFileBytes.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
using ZvTest::MaskFileBytes;

std::string Bytes(const Raster& raster)
{
    if (!raster.Valid())
        return std::string();
    return std::string(reinterpret_cast<const char*>(raster.GetData()), raster.GetDataSize());
}

class MaskOctreeReaderTest : public ::testing::Test
{
protected:
    // A reader over the given mask file of a project with this geometry.
    void Open(int k, int height, glm::ivec3 blockSize, const std::string& maskBytes)
    {
        ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), maskBytes);
        Bind(k, height, blockSize);
    }
    void Bind(int k, int height, glm::ivec3 blockSize)
    {
        m_project = ProjectIO::Project(std::make_shared<ZvTest::GeometryOnlyProject>(k, height, blockSize, m_dir / "p.zvg"));
        m_reader.Init(m_project, ProjectIO::UINT8, 1, blockSize, 1, height);
    }

    // A file of this geometry in which every node of the tree has its own record.
    static MaskFileBytes FullTree(int k, int height, glm::ivec3 blockSize)
    {
        MaskFileBytes file;
        file.blockSize = blockSize;
        file.height = height;
        int nodes = 0;
        for (int level = 0, count = 1; level <= height; ++level, count *= k)
            nodes += count;
        file.perFrame = nodes;
        size_t capacity = 1;
        while (capacity < static_cast<size_t>(nodes))
            capacity *= 2;
        file.entries.assign(capacity, 0);
        for (int node = 0; node < nodes; ++node)
            file.AddRecord(node, file.Payload(node));
        return file;
    }

    ZvTest::TempDir m_dir;
    ProjectIO::Project m_project{nullptr};
    MaskOctreeReader m_reader;
};

TEST_F(MaskOctreeReaderTest, BlockOffsetsFollowTheDigitsOfTheIndex)
{
    struct Case
    {
        int k;
        int level;
        int index;
        glm::vec3 origin;
    };
    // Block (64, 64, 32), height 3.
    const Case cases[] = {
        {8, 0, 5, glm::vec3(0.0f)},
        {8, 1, 7, glm::vec3(256, 256, 128)},
        {8, 1, 1, glm::vec3(256, 0, 0)},
        {8, 3, 7, glm::vec3(64, 64, 32)},
        {8, 3, 7 * 64, glm::vec3(256, 256, 128)},
        {8, 2, 4 * 8 + 2, glm::vec3(0, 128, 128)},
        {4, 1, 3, glm::vec3(256, 256, 0)},
        {4, 3, 3 * 16 + 1, glm::vec3(256 + 64, 256, 0)},
    };
    for (const Case& c : cases)
    {
        Bind(c.k, 3, glm::ivec3(64, 64, 32));
        const glm::vec3 origin = m_reader.GetBlockOffset(0, c.level, c.index);
        EXPECT_EQ(origin, c.origin) << "k " << c.k << " level " << c.level << " index " << c.index;
    }
}

TEST_F(MaskOctreeReaderTest, PointsFindTheNodeThatCoversThemAndReadItsBlock)
{
    struct Case
    {
        int k;
        int level;
        glm::vec3 point;
        int node;
        glm::vec3 origin;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Blocks of 4 voxels, height 1: the volume is 8 voxels wide.
    const Case cases[] = {
        {8, 1, glm::vec3(1, 1, 1), 1, glm::vec3(0)},
        {8, 1, glm::vec3(5, 1, 6), 6, glm::vec3(4, 0, 4)},
        {8, 1, glm::vec3(4, 4, 4), 8, glm::vec3(4, 4, 4)},
        {8, 1, glm::vec3(-3, -100, -1), 1, glm::vec3(0)},
        // Beyond the integer range counts as the smallest integer: the low half.
        {8, 1, glm::vec3(100, 1e30f, 9), 6, glm::vec3(4, 0, 4)},
        {8, 1, glm::vec3(nan, 5, 1), 3, glm::vec3(0, 4, 0)},
        {8, 0, glm::vec3(7, 7, 7), 0, glm::vec3(0)},
        // A quadtree ignores z.
        {4, 1, glm::vec3(5, 5, 1000), 4, glm::vec3(4, 4, 0)},
        {4, 1, glm::vec3(5, 1, -1000), 2, glm::vec3(4, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const MaskFileBytes file = FullTree(c.k, 1, glm::ivec3(4));
        Open(c.k, 1, glm::ivec3(4), file.Bytes());
        int level = c.level;
        const auto [raster, origin] = m_reader.GetBlockByPoint(0, level, c.point);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(origin, c.origin) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(raster.GetDataType(), Raster::R16);
        EXPECT_EQ(Bytes(raster), file.Payload(c.node)) << "expected node " << c.node;
    }
}

TEST_F(MaskOctreeReaderTest, AnOddEntryClimbsToTheAncestorThatHoldsTheMask)
{
    // Height 2: node 9 is the first of level 2, its parent is node 1.
    MaskFileBytes file = FullTree(8, 2, glm::ivec3(4));
    file.entries[9] = 1;
    ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), file.Bytes());
    Bind(8, 2, glm::ivec3(4));
    int level = 2;
    auto [raster, origin] = m_reader.GetBlockByPoint(0, level, glm::vec3(1, 1, 1));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(origin, glm::vec3(0));
    EXPECT_EQ(Bytes(raster), file.Payload(1));

    // Up two levels when the parent's entry is odd too.
    file.entries[1] = 3;
    ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), file.Bytes());
    Bind(8, 2, glm::ivec3(4));
    level = 2;
    std::tie(raster, origin) = m_reader.GetBlockByPoint(0, level, glm::vec3(1, 1, 1));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(Bytes(raster), file.Payload(0));

    // A zero entry: an empty raster at the node's own origin, the level unchanged.
    file.entries[10] = 0;
    ZvTest::WriteFileBytes((m_dir / "p.zvk").string(), file.Bytes());
    Bind(8, 2, glm::ivec3(4));
    level = 2;
    std::tie(raster, origin) = m_reader.GetBlockByPoint(0, level, glm::vec3(5, 1, 1));
    EXPECT_EQ(level, 2);
    EXPECT_EQ(origin, glm::vec3(4, 0, 0));
    EXPECT_FALSE(raster.Valid());
}

TEST_F(MaskOctreeReaderTest, GetBlockReadsTheRecordOfTheNodeForEveryTimePoint)
{
    MaskFileBytes file;
    file.blockSize = glm::ivec3(8, 4, 4);
    file.AddRecord(2, file.Payload(2));
    file.AddRecord(5, file.Payload(5));
    // A block size that is not a multiple of 4 reads at the rounded mask block size.
    Open(8, 1, glm::ivec3(6, 3, 4), file.Bytes());
    for (int timepoint : {0, 3})
    {
        const Raster raster = m_reader.GetBlock(timepoint, 5, MemoryReservation());
        EXPECT_EQ(raster.GetSize(), glm::ivec3(8, 4, 4));
        EXPECT_EQ(Bytes(raster), file.Payload(5));
    }
    EXPECT_EQ(Bytes(m_reader.GetBlock(0, 2, MemoryReservation())), file.Payload(2));
}

TEST_F(MaskOctreeReaderTest, RecordsThatAreNotOneMaskBlockGiveAnEmptyRaster)
{
    MaskFileBytes file;
    file.AddRecord(1, file.Payload(1) + "xx");                        // payload too long
    file.AddRecord(2, file.Payload(2).substr(0, 16));                 // payload too short
    const uint64_t cut = file.AddRecord(3, file.Payload(3));
    file.records[cut - MaskFileBytes::kHeaderLength + 20 + file.PayloadSize()] = 'X'; // end marker broken
    file.AddRecord(4, file.Payload(4));
    file.entries[4] = 1u << 20;                                       // past the end of the file
    file.AddRecord(6, file.Payload(6), 0);
    file.entries[7] = file.entries[6];                                // names node 6, asked as node 7
    Open(8, 1, glm::ivec3(4), file.Bytes());

    ZvTest::LogCapture log;
    for (int node : {1, 2, 3, 4, 5})
        EXPECT_FALSE(m_reader.GetBlock(0, node, MemoryReservation()).Valid()) << node;
    EXPECT_TRUE(log.Contains("Failed to read block")) << log.Text();

    // A record of another node still reads, but the mismatch is reported.
    log.Clear();
    EXPECT_EQ(Bytes(m_reader.GetBlock(0, 7, MemoryReservation())), file.Payload(6));
    EXPECT_TRUE(log.Contains("Block path 6 is not valid")) << log.Text();

    // Outside the index nothing is read.
    log.Clear();
    EXPECT_FALSE(m_reader.GetBlock(0, 16, MemoryReservation()).Valid());
    EXPECT_FALSE(m_reader.GetBlock(0, -1, MemoryReservation()).Valid());
    EXPECT_TRUE(log.Contains("Out of index.")) << log.Text();
    EXPECT_FALSE(log.Contains("Failed to read block")) << log.Text();
}

TEST_F(MaskOctreeReaderTest, FilesThatAreNotSoundMaskFilesAreRefused)
{
    MaskFileBytes sound;
    sound.AddRecord(1, sound.Payload(1));
    const std::string bytes = sound.Bytes();
    const auto with = [&](auto change)
    {
        MaskFileBytes file = sound;
        change(file);
        return file.Bytes();
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"wrong magic", with([](MaskFileBytes& f) { f.magic = 0x6C67767A; })},
        {"wrong version", with([](MaskFileBytes& f) { f.version = 3; })},
        {"flagged version", with([](MaskFileBytes& f) { f.version = 2 | 0x10000; })},
        {"another block size", with([](MaskFileBytes& f) { f.blockSize = glm::ivec3(8, 4, 4); })},
        {"no tail", bytes.substr(0, bytes.size() - 4)},
        {"cut in the headers", bytes.substr(0, 20)},
        {"empty", std::string()},
        {"table offset past the end", bytes.substr(0, bytes.size() - 12) + ZvTest::Le64(1u << 30) + "INDX"},
        {"table offset inside the headers", bytes.substr(0, bytes.size() - 12) + ZvTest::Le64(8) + "INDX"},
        {"count larger than the file", [&] {
             std::string b = bytes;
             const size_t table = MaskFileBytes::kHeaderLength + sound.records.size();
             b.replace(table + 8, 4, ZvTest::Le32(0x7FFFFFF0));
             return b;
         }()},
        {"garbage", std::string(300, '\xA5') + "INDX"},
    };
    for (const Case& c : cases)
    {
        ZvTest::LogCapture log;
        Open(8, 1, glm::ivec3(4), c.bytes);
        EXPECT_TRUE(log.Contains("Zvk file is broken.")) << c.what;
        EXPECT_FALSE(m_reader.GetBlock(0, 1, MemoryReservation()).Valid()) << c.what;
        EXPECT_EQ(ZvTest::ReadFileBytes((m_dir / "p.zvk").string()), c.bytes) << c.what << ": never written";
    }

    // A project without a mask file leaves the reader empty, without a report.
    boost::filesystem::remove(m_dir / "p.zvk");
    ZvTest::LogCapture log;
    Bind(8, 1, glm::ivec3(4));
    EXPECT_FALSE(log.Contains("Zvk file is broken."));
}
} // namespace
