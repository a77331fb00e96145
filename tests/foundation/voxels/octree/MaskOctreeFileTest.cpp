#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/MaskOctreeFile.h"
#include "foundation/voxels/octree/TestMaskWriter.h"
#include "projectfileio/MaskOctreeReader.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/LogCapture.h"
#include "support/MaskFileBytes.h"
#include "support/ScriptedMessageBoxes.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
namespace fs = boost::filesystem;
using ZvTest::MaskFileBytes;
using ZvTest::ReadFileBytes;
using ZvTest::WriteFileBytes;

size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

class MaskOctreeFileTest : public ZvTest::StandardProjectTest
{
protected:
    void TearDown() override
    {
        ConfigManager::SetBoolVariable("demoMode", false);
        m_file.Unbind();
        m_project.Close();
        StandardProjectTest::TearDown();
    }

    // A finished project "p" with 8-bit blocks and no mask file yet.
    void MakeProject(glm::ivec3 blockSize, int height, int frames)
    {
        m_blockSize = blockSize;
        m_height = height;
        m_frames = frames;
        WriteProject("p", blockSize, height, frames).Close();
        m_project = ProjectIO::OpenProject(BlockFile("p"));
        ASSERT_EQ(m_project.GetStatus(), ProjectIO::PS_VALID);
        m_writer = std::make_unique<ZvTest::TestMaskWriter>(
            MaskPath(), [this](bool atIndexOffset) { return m_file.AppendIndex(atIndexOffset); });
    }

    void Bind() { m_file.Bind(m_project, 8, m_frames, m_height, m_blockSize); }

    fs::path MaskPath() const { return m_dir / "p" / "p.zvk"; }
    fs::path BackupPath() const { return m_dir / "p" / "p.mib"; }
    std::string MaskBytes() const { return ReadFileBytes(MaskPath().string()); }

    ProjectIO::Project m_project{nullptr};
    glm::ivec3 m_blockSize{0};
    int m_height = 0;
    int m_frames = 0;
    MaskOctreeFile m_file;
    std::unique_ptr<ZvTest::TestMaskWriter> m_writer;
};

TEST_F(MaskOctreeFileTest, AMissingFileIsCreatedWithItsHeadersAndAnEmptyTable)
{
    // Block size rounded up to multiples of 4 for the masks: (8, 8, 4).
    MakeProject(glm::ivec3(6, 5, 4), 1, 2);
    Bind();
    const std::string bytes = MaskBytes();
    // Two frames of 9 nodes: a table of 32 entries.
    const size_t n = 32;
    ASSERT_EQ(bytes.size(), 36 + 24 + 8 * n);
    const int32_t header[] = {0x5EDA8A6D, 2, 8, 8, 4, 2, 1, 1, 1};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(IntAt(bytes, 4 * i), header[i]) << "header field " << i;
    EXPECT_EQ(IntAt(bytes, 36), int32_t(n));
    EXPECT_EQ(IntAt(bytes, 40), 9);
    EXPECT_EQ(IntAt(bytes, 44), int32_t(n));
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(UInt64At(bytes, 48 + 8 * i), 0u);
    EXPECT_EQ(UInt64At(bytes, bytes.size() - 12), 36u);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "INDX");
    EXPECT_EQ(m_file.GetIndexOffset(), 36u);
    EXPECT_EQ(m_file.GetPath(), MaskPath());

    // The opening that follows the creation takes its backup.
    const std::string backup = ReadFileBytes(BackupPath().string());
    ASSERT_EQ(backup.size(), 16 + 24 + 8 * n);
    EXPECT_EQ(UInt64At(backup, 0), 36u);
    EXPECT_EQ(UInt64At(backup, 8), bytes.size());
    EXPECT_EQ(backup.substr(16), bytes.substr(36));
}

TEST_F(MaskOctreeFileTest, InDemoModeNothingIsWrittenOrReserved)
{
    MakeProject(glm::ivec3(4), 1, 1);
    ConfigManager::SetBoolVariable("demoMode", true);
    Bind();
    EXPECT_FALSE(fs::exists(MaskPath()));
    m_file.AppendBlock(3, m_writer.get());
    m_file.InitFile();
    EXPECT_TRUE(m_writer->calls.empty());
    EXPECT_EQ(m_file.GetBlockReference(3), 0u);
    EXPECT_EQ(m_file.GetIndexOffset(), 36u);
    EXPECT_FALSE(fs::exists(MaskPath()));
}

TEST_F(MaskOctreeFileTest, ReservationsFollowEachOtherAndANodeIsReservedOnce)
{
    MakeProject(glm::ivec3(8, 8, 4), 1, 1);
    Bind();
    // P = 16 bytes per row x 8 rows x 4 slices.
    const uint64_t payload = 512;
    EXPECT_EQ(m_file.GetPayloadSize(), payload);
    m_file.AppendBlock(3, m_writer.get());
    m_file.AppendBlock(5, m_writer.get());
    m_file.AppendBlock(3, m_writer.get());
    ASSERT_EQ(m_writer->calls.size(), 2u);
    EXPECT_EQ(m_writer->calls[0].offset, 36u);
    EXPECT_EQ(m_writer->calls[0].payloadSize, payload);
    EXPECT_EQ(m_writer->calls[1].offset, 36 + payload + 24);
    EXPECT_EQ(m_file.GetIndexOffset(), 36 + 2 * (payload + 24));
    EXPECT_EQ(m_file.GetBlockOffsetByID(5), 36 + payload + 24 + 20);

    // The file ends with the current table, which the next opening finds.
    Bind();
    EXPECT_EQ(m_file.GetBlockReference(3), 36u);
    EXPECT_EQ(m_file.GetBlockReference(5), 36 + payload + 24);
    EXPECT_EQ(m_file.GetIndexOffset(), 36 + 2 * (payload + 24));

    // Without a writer nothing is reserved: the record would never be written.
    m_file.AppendBlock(6, nullptr);
    EXPECT_EQ(m_file.GetBlockReference(6), 0u);
}

TEST_F(MaskOctreeFileTest, StaleEntriesKeepTheirRecordAndPositionsSkipTheFlag)
{
    MakeProject(glm::ivec3(8, 8, 4), 1, 1);
    MaskFileBytes stored;
    stored.blockSize = glm::ivec3(8, 8, 4);
    stored.records.assign(8192 - 36, '\0');
    stored.entries[5] = 4097; // a stale record at 4096
    stored.entries[6] = 1;    // stale, no record
    WriteFileBytes(MaskPath().string(), stored.Bytes());
    Bind();

    EXPECT_EQ(m_file.GetBlockOffsetByID(5), 4116u);
    m_file.AppendBlock(5, m_writer.get());
    EXPECT_TRUE(m_writer->calls.empty()) << "a stale record is still a record";
    m_file.AppendBlock(6, m_writer.get());
    ASSERT_EQ(m_writer->calls.size(), 1u);
    EXPECT_EQ(m_writer->calls[0].offset, 8192u);
    EXPECT_EQ(m_file.GetBlockReference(6), 8193u) << "the new record stays stale until it is rebuilt";

    ZvTest::LogCapture log;
    EXPECT_EQ(m_file.GetBlockOffsetByID(7), 0u);
    EXPECT_TRUE(log.Contains("Mask block meta data is corrupted.")) << log.Text();
    ZvTest::ScriptedMessageBoxes boxes;
    EXPECT_EQ(m_file.GetBlockOffsetByID(16), 0u);
    m_file.AppendBlock(-1, m_writer.get());
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const TQ::Platform::MessageBoxRequest& box : boxes.Shown())
        EXPECT_EQ(box.text.rfind("Out of index.", 0), 0u) << box.text;
    EXPECT_EQ(m_writer->calls.size(), 1u);
}

TEST_F(MaskOctreeFileTest, AFileCutOffDuringAnAppendIsRepairedFromItsBackup)
{
    MakeProject(glm::ivec3(4), 1, 1);
    Bind();
    m_file.AppendBlock(1, m_writer.get());
    Bind(); // the backup now holds the table with node 1
    const std::string good = MaskBytes();
    const std::string goodBackup = ReadFileBytes(BackupPath().string());
    m_file.AppendBlock(2, m_writer.get());
    const std::string grown = MaskBytes();
    ASSERT_GT(grown.size(), good.size());

    // Cut off in the middle of the new table.
    const std::string cut = grown.substr(0, grown.size() - 40);
    WriteFileBytes(MaskPath().string(), cut);
    {
        ZvTest::LogCapture log;
        Bind();
        EXPECT_EQ(Count(log.Text(), "The .zvk file has been recovered with last backup."), 1u) << log.Text();
        EXPECT_FALSE(log.Contains("Zvk file is broken."));
    }
    EXPECT_EQ(MaskBytes(), good);
    EXPECT_EQ(m_file.GetBlockReference(1), 36u);
    EXPECT_EQ(m_file.GetBlockReference(2), 0u);
    EXPECT_EQ(ReadFileBytes(BackupPath().string()), goodBackup);

    // The same file without a backup is refused and left as it is, also by appends.
    WriteFileBytes(MaskPath().string(), cut);
    fs::remove(BackupPath());
    {
        ZvTest::LogCapture log;
        Bind();
        EXPECT_TRUE(log.Contains("Zvk file is broken.")) << log.Text();
    }
    EXPECT_TRUE(m_file.IsRefused());
    m_file.AppendBlock(3, m_writer.get());
    m_file.AppendIndex(true);
    m_file.AppendIndex(false);
    EXPECT_EQ(MaskBytes(), cut);
    EXPECT_FALSE(fs::exists(BackupPath()));
}

TEST_F(MaskOctreeFileTest, FilesOfAnotherKindAreRefusedEvenWithABackup)
{
    MakeProject(glm::ivec3(4), 1, 1);
    Bind();
    m_file.AppendBlock(1, m_writer.get());
    Bind();
    const std::string good = MaskBytes();
    const std::string backup = ReadFileBytes(BackupPath().string());

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string magic = good;
    PutInt(magic, 0, 0x6C67767A);
    std::string version = good;
    PutInt(version, 4, 3);
    std::string blockSize = good;
    PutInt(blockSize, 8, 8);
    const Case cases[] = {
        {"wrong magic", magic},
        {"wrong version", version},
        {"another block size", blockSize},
        {"cut in the headers", good.substr(0, 30)},
        {"empty", std::string()},
    };
    for (const Case& c : cases)
    {
        WriteFileBytes(MaskPath().string(), c.bytes);
        ZvTest::LogCapture log;
        Bind();
        EXPECT_TRUE(log.Contains("Zvk file is broken.")) << c.what;
        m_file.AppendBlock(2, m_writer.get());
        m_file.AppendIndex(true);
        EXPECT_EQ(MaskBytes(), c.bytes) << c.what << ": never written";
        EXPECT_EQ(ReadFileBytes(BackupPath().string()), backup) << c.what;
    }
    EXPECT_TRUE(m_writer->calls.size() == 1u);
}

// Links someone placed at the mask file's and the backup's names are never written
// through: the files they point at (or the place a dangling one names) stay as they
// were, the link is refused with a message, and a plain backup is written again once
// the link has gone.
TEST_F(MaskOctreeFileTest, LinksAtTheMaskFileNamesAreNeverWrittenThrough)
{
    MakeProject(glm::ivec3(4), 1, 1);
    Bind();
    m_file.Unbind();
    const std::string good = MaskBytes();
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case
    {
        const char* what;
        fs::path link;
        bool dangling;
        const char* says;
    };
    const Case cases[] = {
        {"backup linked to a file of the user's", BackupPath(), false, "The mask index backup"},
        {"mask file linked to a file of the user's", MaskPath(), false, "The mask file"},
        {"mask file linked to a name in a private folder", MaskPath(), true, "The mask file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFileBytes(MaskPath().string(), good);
        const fs::path victim = elsewhere / (std::string(c.dangling ? "absent" : "mine") + c.link.extension().string());
        fs::remove(victim);
        if (!c.dangling)
        {
            // A copy of the real file, so that only the link tells it apart.
            WriteFileBytes(victim.string(), ReadFileBytes(c.link.string()));
            fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string before = c.dangling ? std::string() : ReadFileBytes(victim.string());
        fs::remove(c.link);
        fs::create_symlink(victim, c.link);
        {
            ZvTest::LogCapture log;
            Bind();
            m_file.AppendBlock(1, m_writer.get());
            m_file.AppendIndex(true);
            m_file.Unbind();
            EXPECT_TRUE(log.Contains(std::string(c.says) + " " + c.link.string() + " is a link")) << log.Text();
        }
        EXPECT_TRUE(fs::is_symlink(c.link));
        if (c.dangling)
        {
            EXPECT_FALSE(fs::exists(victim));
        }
        else
        {
            EXPECT_EQ(ReadFileBytes(victim.string()), before);
            EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        }
        fs::remove(c.link);
    }
    // Without the links the files are the project's own again.
    WriteFileBytes(MaskPath().string(), good);
    Bind();
    EXPECT_FALSE(m_file.IsRefused());
    EXPECT_FALSE(fs::is_symlink(BackupPath()));
    EXPECT_TRUE(fs::is_regular_file(BackupPath()));
}

// A table longer than the record that is written over its start: the tail of the
// old table must not be taken for the current one.
TEST_F(MaskOctreeFileTest, RecordsShorterThanTheTableAllSurviveTheNextOpening)
{
    // Records of 8 x 4 x 4 + 24 = 152 bytes, a table of 24 + 8 x 128 bytes.
    MakeProject(glm::ivec3(4), 2, 1);
    Bind();
    m_writer->Payload = ZvTest::PatternLabels;
    for (int node : {1, 2, 9})
        m_file.AppendBlock(node, m_writer.get());
    ASSERT_TRUE(m_writer->written);
    {
        ZvTest::LogCapture log;
        Bind();
        EXPECT_FALSE(log.Contains("Zvk file is broken.")) << log.Text();
    }
    EXPECT_EQ(m_file.GetBlockReference(1), 36u);
    EXPECT_EQ(m_file.GetBlockReference(2), 36u + 152);
    EXPECT_EQ(m_file.GetBlockReference(9), 36u + 2 * 152);
    EXPECT_EQ(MaskBytes().size(), 36 + 3 * 152 + 24 + 8 * 128);
}

TEST_F(MaskOctreeFileTest, WrittenBlocksReadBackThroughTheReaderAndTheProject)
{
    MakeProject(glm::ivec3(4), 2, 2);
    Bind();
    m_writer->Payload = ZvTest::PatternLabels;
    const int nodes[] = {0, 3, 20};
    for (int node : nodes)
        m_file.AppendBlock(node, m_writer.get());
    const uint64_t payload = m_file.GetPayloadSize();

    MaskOctreeReader reader;
    reader.Init(m_project, ProjectIO::UINT8, 1, m_blockSize, m_frames, m_height);
    for (int node : nodes)
    {
        for (int frame : {0, 1})
        {
            const Raster raster = reader.GetBlock(frame, node, MemoryReservation());
            ASSERT_TRUE(raster.Valid()) << node;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(raster.GetData()), raster.GetDataSize()),
                      ZvTest::PatternLabels(node, payload))
                << node;
        }
    }
    // Node 20 is index 11 of the leaf level: the upper x half of the root, then
    // the upper x and y halves below it.
    int level = 2;
    const auto [block, origin] = reader.GetBlockByPoint(0, level, glm::vec3(13, 5, 1));
    EXPECT_EQ(origin, glm::vec3(12, 4, 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize()),
              ZvTest::PatternLabels(20, payload));

    // The project reads the same records through the handle it shares with the file.
    const auto always = [] { return true; };
    for (int node : nodes)
    {
        const uint64_t reference = m_file.GetBlockReference(node);
        ASSERT_GE(reference, 36u);
        m_project.GetBlockWithMask(1, node, reference, true, always);
        Raster mask;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(mask = m_project.GetMaskBlockRaster(node)).Valid() && std::chrono::steady_clock::now() < deadline)
        {
            m_project.Wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(mask.Valid()) << node;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mask.GetData()), mask.GetDataSize()),
                  ZvTest::PatternLabels(node, payload))
            << node;
        EXPECT_TRUE(HoldsBlock(m_project.GetBlockWithMask(1, node, reference, false, always), 1, node)) << node;
    }
}
} // namespace
