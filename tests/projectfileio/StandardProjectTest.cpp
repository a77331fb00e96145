#include "StandardProjectFixture.h"

#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectOpening.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace ProjectIO;
using ZvTest::StandardProjectTest;

namespace
{
Raster WaitForBlock(Project& project, int frame, int path)
{
    Raster raster = project.GetBlock(frame, path, true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!raster.Valid() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Requesting again recovers a block evicted before this poll saw it.
        raster = project.GetBlock(frame, path, true);
    }
    return raster;
}

ProjectImplStandard& Standard(Project& project)
{
    return static_cast<ProjectImplStandard&>(*project.GetImplementation());
}
} // namespace

TEST_F(StandardProjectTest, HeightZeroFileHasTheExactLayout)
{
    {
        Project project = WriteProject("p", glm::ivec3(8, 8, 8), 0, 1);
        EXPECT_EQ(project.GetStatus(), PS_CONVERSION_DONE);
    }
    const std::string bytes = ReadBytes(BlockFile("p"));
    ASSERT_GE(bytes.size(), 36u + 24u);
    EXPECT_EQ(bytes.substr(0, 4), "zvgl");
    EXPECT_EQ(IntAt(bytes, 4), 2);
    const int32_t header[] = {8, 8, 8, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(IntAt(bytes, 8 + 4 * i), header[i]) << i;
    EXPECT_EQ(bytes.substr(36, 4), "fvgu");
    const int32_t dataSize = IntAt(bytes, 40);
    EXPECT_EQ(IntAt(bytes, 44), 0); // time point
    EXPECT_EQ(IntAt(bytes, 48), 0); // path
    EXPECT_EQ(IntAt(bytes, 52), 0); // LZ4 payload
    EXPECT_EQ(IntAt(bytes, 60), 512); // uncompressed length
    const size_t index = 36 + 24 + static_cast<size_t>(dataSize);
    EXPECT_EQ(bytes.substr(index - 4, 4), "ixhF");
    // capacity 1, one block per frame, one offset, then the tail.
    ASSERT_EQ(bytes.size(), index + 12 + 8 + 12);
    EXPECT_EQ(IntAt(bytes, index), 1);
    EXPECT_EQ(IntAt(bytes, index + 4), 1);
    EXPECT_EQ(IntAt(bytes, index + 8), 1);
    EXPECT_EQ(UInt64At(bytes, index + 12), 36u);
    EXPECT_EQ(UInt64At(bytes, index + 20), index);
    EXPECT_EQ(bytes.substr(index + 28, 4), "INDX");
}

TEST_F(StandardProjectTest, BlocksFromManyThreadsMapToTheirOwnRecords)
{
    const glm::ivec3 size(8, 8, 8);
    const int nodes = 585; // height 3
    {
        Project project = CreateProject(m_dir.Path(), "threads");
        project.Init(UINT8, SingleChannel, size, 1, 3);
        std::vector<std::thread> writers;
        for (int w = 0; w < 8; ++w)
            writers.emplace_back(
                [&, w]
                {
                    for (int p = w; p < nodes; p += 8)
                        AddBlock(project, MakeBlock(size, [&](int x, int y, int z) { return Voxel(0, p, x, y, z); }),
                                 0, p);
                });
        for (std::thread& writer : writers)
            writer.join();
        project.FinilizeConversion();
    }
    Project reopened = OpenProject(m_dir / "threads");
    ASSERT_EQ(reopened.GetStatus(), PS_VALID);
    for (int p = 0; p < nodes; ++p)
    {
        MemoryReservation reservation = reopened.GetReserver().Reserve(4096);
        ASSERT_TRUE(HoldsBlock(reopened.GetBlockSynchronous(0, p, reservation, false), 0, p)) << p;
    }
}

TEST_F(StandardProjectTest, OpeningReportsTheStateOfTheFile)
{
    struct Case
    {
        const char* name;
        std::function<void(std::string&)> damage;
        ProjectStatus status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"intact", [](std::string&) {}, PS_VALID, ""},
        {"notail", [](std::string& b) { b.resize(b.size() - 32); }, PS_CONVERSION_WAS_INTERRUPTED,
         "Zvg file is broken."},
        {"magic", [](std::string& b) { b[0] = 'x'; }, PS_INVALID, "Not a Ondravel project file."},
        {"newer", [](std::string& b) { PutInt(b, 4, 3); }, PS_INVALID,
         "The file was created by a newer version of Zovista."},
        {"indexoffset", [](std::string& b) { PutInt(b, b.size() - 12, IntAt(b, b.size() - 12) + 8); }, PS_INVALID,
         "The file is invalid. Conversion process was interrupted."},
        // The root's record, wherever the index puts it: records follow the order of compression.
        {"firstrecord", [](std::string& b) { b[UInt64At(b, UInt64At(b, b.size() - 12) + 12)] = 'x'; }, PS_INVALID,
         "Specified file is corrupted."},
    };
    for (const Case& c : cases)
    {
        WriteProject(c.name, glm::ivec3(8, 8, 8), 1, 1);
        std::string bytes = ReadBytes(BlockFile(c.name));
        c.damage(bytes);
        WriteBytes(BlockFile(c.name), bytes);
        ZvTest::LogCapture log;
        Project project = OpenProject(m_dir / c.name);
        EXPECT_EQ(project.GetStatus(), c.status) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
    }
}

TEST_F(StandardProjectTest, CraftedFilesAreRefusedWithoutACrash)
{
    WriteProject("good", glm::ivec3(8, 8, 8), 1, 1);
    const std::string good = ReadBytes(BlockFile("good"));
    // Records lie in the order in which their compression finished, so a block's
    // record is found through the index, never at a fixed offset.
    const size_t index = static_cast<size_t>(UInt64At(good, good.size() - 12));
    const auto recordOf = [&](int path) { return static_cast<size_t>(UInt64At(good, index + 12 + 8 * path)); };
    const size_t root = recordOf(0);
    const int leaf = 5;
    const size_t other = recordOf(leaf);

    struct Case
    {
        std::string name;
        std::string bytes;
        int damagedPath; // the block whose read must be refused if the file opens
        bool opens = false; // only a block other than the root is damaged
    };
    std::vector<Case> files;
    for (size_t length = 0; length < good.size(); length += 13)
        files.push_back({"cut" + std::to_string(length), good.substr(0, length), 0});
    const auto damaged = [&](size_t offset, int32_t value)
    {
        std::string bytes = good;
        PutInt(bytes, offset, value);
        return bytes;
    };
    // The record of the root block claims a gigabyte.
    files.push_back({"huge", damaged(root + 4, 1 << 30), 0});
    files.push_back({"count", damaged(index + 8, 0x7FFFFFFF), 0});
    // A block size no record can hold.
    files.push_back({"blocksize", damaged(8, 4096), 0});
    // The root payload announces a bigger block, or its LZ4 stream is broken.
    files.push_back({"payload", damaged(root + 24, 1 << 20), 0});
    files.push_back({"lz4", damaged(root + 28, 1 << 20), 0});
    // Damage to a record other than the root's is only seen when that block is read.
    files.push_back({"leafhuge", damaged(other + 4, 1 << 30), leaf, true});
    files.push_back({"leafpayload", damaged(other + 24, 1 << 20), leaf, true});

    for (const Case& c : files)
    {
        boost::filesystem::create_directories(m_dir / c.name);
        WriteBytes(BlockFile(c.name), c.bytes);
        // Broken files are refused without an exception reaching the caller.
        Project project;
        ASSERT_NO_THROW(project = OpenProject(m_dir / c.name)) << c.name;
        if (c.opens)
        {
            ASSERT_EQ(project.GetStatus(), PS_VALID) << c.name;
            MemoryReservation reservation = project.GetReserver().Reserve(4096);
            EXPECT_TRUE(HoldsBlock(project.GetBlockSynchronous(0, 0, reservation, false), 0, 0)) << c.name;
        }
        if (project.GetStatus() == PS_VALID)
        {
            MemoryReservation reservation = project.GetReserver().Reserve(4096);
            EXPECT_FALSE(project.GetBlockSynchronous(0, c.damagedPath, reservation, false).Valid()) << c.name;
        }
    }
}

// A negative time point or a node outside the tree names no block, so no reader waits for it.
TEST_F(StandardProjectTest, BlocksOutsideTheIndexDoNotExist)
{
    WriteProject("one", glm::ivec3(8, 8, 8), 1, 1);
    Project project = OpenProject(m_dir / "one");
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    EXPECT_TRUE(project.DoesBlockExist(0, 0));
    EXPECT_FALSE(project.DoesBlockExist(-1, 0));
    EXPECT_FALSE(project.DoesBlockExist(0, -1));
    EXPECT_FALSE(project.DoesBlockExist(0, 9)) << "a tree of height 1 has nine nodes";
    EXPECT_FALSE(project.DoesBlockExist(0, 1 << 20));
}

TEST_F(StandardProjectTest, ADamagedRecordIsReportedOnceAndKnownAbsent)
{
    WriteProject("good", glm::ivec3(8, 8, 8), 1, 1);
    const std::string good = ReadBytes(BlockFile("good"));
    const size_t index = static_cast<size_t>(UInt64At(good, good.size() - 12));
    const int leaf = 5;
    const size_t record = static_cast<size_t>(UInt64At(good, index + 12 + 8 * leaf));

    struct Case
    {
        std::string name;
        size_t offset; // from the record's start
        int32_t value;
    };
    // Header, framing and payload damage of the one leaf record; the file still opens.
    const Case cases[] = {
        {"marker", 0, 0x12345678},  {"size", 4, 1 << 30}, {"path", 12, 6},
        {"announced", 24, 1 << 20}, {"lz4", 28, -1},
    };
    for (const Case& c : cases)
    {
        std::string bytes = good;
        PutInt(bytes, record + c.offset, c.value);
        if (c.name == "lz4")
            PutInt(bytes, record + c.offset + 4, -1);
        boost::filesystem::create_directories(m_dir / c.name);
        WriteBytes(BlockFile(c.name), bytes);
        Project project = OpenProject(m_dir / c.name);
        ASSERT_EQ(project.GetStatus(), PS_VALID) << c.name;

        ZvTest::LogCapture log;
        std::atomic<int> asked{0};
        const auto stillWanted = [&] { return ++asked, true; };
        EXPECT_TRUE(project.DoesBlockExist(0, leaf)) << c.name;
        EXPECT_FALSE(project.GetBlock(0, leaf, true, stillWanted).Valid()) << c.name;
        // The read ends (decoding may follow it): the block is known absent and is
        // not queued again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (project.DoesBlockExist(0, leaf) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(project.DoesBlockExist(0, leaf)) << c.name;
        EXPECT_FALSE(project.GetBlock(0, leaf, true, stillWanted).Valid()) << c.name;
        MemoryReservation reservation = project.GetReserver().Reserve(4096);
        EXPECT_FALSE(project.GetBlockSynchronous(0, leaf, reservation, false).Valid()) << c.name;
        project.Wait();
        EXPECT_EQ(asked.load(), 1) << c.name;

        // One error line names the node; the blocks around it still read.
        const std::string text = log.Text();
        const std::string line = "E: The block of node 5, time point 0 (record at " + std::to_string(record) + ")";
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << c.name << "\n" << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << c.name << "\n" << text;
        EXPECT_TRUE(project.DoesBlockExist(0, leaf - 1)) << c.name;
        EXPECT_TRUE(HoldsBlock(WaitForBlock(project, 0, leaf - 1), 0, leaf - 1)) << c.name;
    }
}

TEST_F(StandardProjectTest, AsynchronousReadsQueueOnceAndHonourThePredicate)
{
    WriteProject("async", glm::ivec3(8, 8, 8), 1, 1);
    Project project = OpenProject(m_dir / "async");
    ASSERT_EQ(project.GetStatus(), PS_VALID);

    // Not requested: nothing is queued.
    std::atomic<int> asked{0};
    EXPECT_FALSE(project.GetBlock(0, 1, false, [&] { return ++asked, true; }).Valid());

    // Two requests before the read completes queue one read.
    EXPECT_FALSE(project.GetBlock(0, 2, true, [&] { return ++asked, true; }).Valid());
    project.GetBlock(0, 2, true, [&] { return ++asked, true; });
    EXPECT_TRUE(HoldsBlock(WaitForBlock(project, 0, 2), 0, 2));
    EXPECT_EQ(asked.load(), 1);

    // A read that is no longer wanted leaves the block requeuable.
    std::atomic<bool> declined{false};
    project.GetBlock(0, 3, true, [&] { return declined = true, false; });
    project.Wait();
    EXPECT_TRUE(declined.load());
    EXPECT_FALSE(project.GetBlock(0, 3, false).Valid());
    EXPECT_TRUE(HoldsBlock(WaitForBlock(project, 0, 3), 0, 3));
}

TEST_F(StandardProjectTest, EvictionFollowsUseAndANodesMaskLeavesWithItsFirstTimePoint)
{
    WriteProject("evict", glm::ivec3(8, 8, 8), 1, 2);
    Project project = OpenProject(m_dir / "evict");
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    ProjectImplStandard& impl = Standard(project);
    const auto read = [&](int frame, int path, bool cache)
    { return project.GetBlockSynchronous(frame, path, project.GetReserver().Reserve(4096), cache); };

    // Empty masks of nodes 0 and 1.
    impl.GetMaskBlock(0, 0, true, {});
    impl.GetMaskBlock(1, 0, true, {});
    project.Wait();
    ASSERT_TRUE(project.GetMaskBlockRaster(0).Valid());
    ASSERT_TRUE(project.GetMaskBlockRaster(1).Valid());

    // Synchronous reads that cache stamp the block; reading (1, 0) again moves it last.
    const std::pair<int, int> reads[] = {{1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 0}};
    for (const auto& [t, p] : reads)
        ASSERT_TRUE(HoldsBlock(read(t, p, true), t, p)) << t << " " << p;
    // One that does not cache leaves the block absent.
    ASSERT_TRUE(HoldsBlock(read(0, 3, false), 0, 3));
    EXPECT_FALSE(project.GetBlock(0, 3, false).Valid());

    struct Eviction
    {
        int frame, path;
        bool mask0, mask1;
    };
    const Eviction order[] = {{0, 0, false, true}, {0, 1, false, false}, {0, 2, false, false}, {1, 0, false, false}};
    for (const Eviction& e : order)
    {
        ASSERT_TRUE(impl.FreeBlock()) << e.frame << " " << e.path;
        EXPECT_FALSE(project.GetBlock(e.frame, e.path, false).Valid()) << e.frame << " " << e.path;
        EXPECT_EQ(project.GetMaskBlockRaster(0).Valid(), e.mask0) << e.frame << " " << e.path;
        EXPECT_EQ(project.GetMaskBlockRaster(1).Valid(), e.mask1) << e.frame << " " << e.path;
    }
    EXPECT_FALSE(impl.FreeBlock());
}

TEST_F(StandardProjectTest, StreamingEveryBlockUnderASmallBudgetCompletes)
{
    const glm::ivec3 size(16, 16, 16);
    WriteProject("stream", size, 2, 1);
    Project project = OpenProject(m_dir / "stream");
    ASSERT_EQ(project.GetStatus(), PS_VALID);
    // Room for a few blocks with their compressed copies.
    project.GetReserver().SetLimit(4 * (16 * 16 * 16) * 3);
    std::vector<std::thread> readers;
    std::atomic<int> complete{0};
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&, r]
            {
                for (int p = r; p < 73; p += 3)
                    if (HoldsBlock(WaitForBlock(project, 0, p), 0, p))
                        ++complete;
            });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(complete.load(), 73);
    EXPECT_LE(project.GetReserver().GetUsed(), project.GetReserver().GetLimit());
}

TEST_F(StandardProjectTest, CachedBlockIsReadableBeforeItReachesTheDisk)
{
    Project project = CreateProject(m_dir.Path(), "cache");
    project.Init(UINT8, SingleChannel, glm::ivec3(8, 8, 8), 1, 0);
    ASSERT_EQ(project.GetStatus(), PS_CONVERTING);
    {
        // Asked for before it is written, the block is not taken for damaged.
        ZvTest::LogCapture log;
        MemoryReservation early = project.GetReserver().Reserve(2048);
        EXPECT_FALSE(project.GetBlockSynchronous(0, 0, early, true).Valid());
        EXPECT_FALSE(project.GetBlock(0, 0, true).Valid());
        project.Wait();
        EXPECT_TRUE(project.DoesBlockExist(0, 0));
        EXPECT_FALSE(log.Contains("cannot be read")) << log.Text();
    }
    Raster block = MakeBlock(glm::ivec3(8, 8, 8), [](int x, int y, int z) { return Voxel(0, 0, x, y, z); });
    MemoryReservation reservation = project.GetReserver().Reserve(2048);
    project.AddBlock(block, 0, 0, reservation, true);
    EXPECT_TRUE(HoldsBlock(project.GetBlock(0, 0, false), 0, 0));
    project.FinilizeConversion();
    // Reading a finished conversion needs a fresh open.
    EXPECT_FALSE(project.GetBlock(0, 0, true).Valid());
}

TEST_F(StandardProjectTest, LiveAppendKeepsTheStoredIndexAndClosingWritesANewOne)
{
    const glm::ivec3 size(8, 8, 8);
    WriteProject("live", size, 1, 1);
    const std::string before = ReadBytes(BlockFile("live"));
    const uint64_t oldIndex = UInt64At(before, before.size() - 12);
    {
        Project project = OpenProject(m_dir / "live");
        ASSERT_EQ(project.GetStatus(), PS_VALID);
        // Other paths of the new time point first, its root last.
        for (int p = 8; p >= 0; --p)
            AddBlock(project, MakeBlock(size, [&](int x, int y, int z) { return Voxel(1, p, x, y, z); }), 1, p);
        project.Wait();
        EXPECT_EQ(project.GetFrameCount(), 2);
        // Appended records go behind the stored table, which stays whole until the close.
        const std::string appended = ReadBytes(BlockFile("live"));
        EXPECT_EQ(appended.substr(oldIndex, before.size() - oldIndex), before.substr(oldIndex));
        EXPECT_EQ(appended.substr(before.size(), 4), "fvgu");
        EXPECT_EQ(IntAt(appended, 8 + 12), 2); // frame count in the stored header
    }
    const std::string after = ReadBytes(BlockFile("live"));
    EXPECT_EQ(after.substr(after.size() - 4), "INDX");
    Project reopened = OpenProject(m_dir / "live");
    ASSERT_EQ(reopened.GetStatus(), PS_VALID);
    EXPECT_EQ(reopened.GetFrameCount(), 2);
    for (int t = 0; t < 2; ++t)
        for (int p = 0; p < 9; ++p)
        {
            MemoryReservation reservation = reopened.GetReserver().Reserve(4096);
            EXPECT_TRUE(HoldsBlock(reopened.GetBlockSynchronous(t, p, reservation, false), t, p)) << t << " " << p;
        }
}

TEST_F(StandardProjectTest, ClosingAnInterruptedConversionWritesNoIndex)
{
    {
        Project project = CreateProject(m_dir.Path(), "cut");
        project.Init(UINT8, SingleChannel, glm::ivec3(8, 8, 8), 1, 1);
        AddBlock(project, MakeBlock(glm::ivec3(8, 8, 8), [](int, int, int) { return 1; }), 0, 0);
        project.Wait();
    }
    // Closed mid-conversion: the blocks that arrived get an index.
    EXPECT_EQ(OpenProject(m_dir / "cut").GetStatus(), PS_VALID);

    const std::string bytes = ReadBytes(BlockFile("cut"));
    WriteBytes(BlockFile("cut"), bytes.substr(0, 36 + 24));
    {
        Project project = OpenProject(m_dir / "cut");
        EXPECT_EQ(project.GetStatus(), PS_CONVERSION_WAS_INTERRUPTED);
    }
    EXPECT_EQ(ReadBytes(BlockFile("cut")).size(), 36u + 24u);
}

TEST_F(StandardProjectTest, FailedRecordWriteIsAFailedConversion)
{
    Project project = CreateProject(m_dir.Path(), "fail");
    project.Init(UINT8, SingleChannel, glm::ivec3(8, 8, 8), 1, 0);
    // The block file is replaced by a handle that cannot be written.
    Standard(project).SetBlockFile(TQ::FileSystem::OpenFile(BlockFile("fail"), TQ::IFile::FILE_READ,
                                                            TQ::Location::WorkingDir));
    AddBlock(project, MakeBlock(glm::ivec3(8, 8, 8), [](int, int, int) { return 1; }), 0, 0);
    project.FinilizeConversion();
    EXPECT_EQ(project.GetStatus(), PS_CONVERSION_WAS_INTERRUPTED);
}
