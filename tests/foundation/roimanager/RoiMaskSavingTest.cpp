#include "MaskFileFake.h"
#include "RoiFixture.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <fstream>
#include <thread>

using ZvTest::MaskFileFake;
using ZvTest::RoiFixture;

namespace
{
std::string Int32(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

std::string Payload(const Raster& raster)
{
    return std::string(reinterpret_cast<const char*>(raster.GetData()), raster.GetDataSize());
}

// The record an append writes, with the payload given.
std::string Record(int id, const std::string& payload)
{
    return "fvgu" + Int32(int32_t(payload.size())) + Int32(0) + Int32(id) + Int32(2) + payload + "ixhF";
}

// Region store over a mask file of the test's making, filled with 0xAA bytes.
struct MaskSavingFixture : RoiFixture
{
    MaskFileFake file;

    explicit MaskSavingFixture(size_t fileLength = 64)
    {
        file.path = (dir / "masks.zvk").string();
        std::ofstream(file.path, std::ios::binary) << std::string(fileLength, '\xAA');
        host.project.maskFile = &file;
    }
    // The store flushes into the file as it goes.
    ~MaskSavingFixture() { store.reset(); }

    uint64_t RecordLength() { return file.GetPayloadSize() + 24; }

    void Append(int id, uint64_t offset)
    {
        file.recordOffsets[id] = offset;
        store->AppendMaskBlock(id, offset, file.GetPayloadSize());
    }

    void Drain()
    {
        store->GetTaskManager().WaitUntilIdle();
        store->RunCompletions();
    }

    std::string RecordAt(int id) { return file.Bytes().substr(file.recordOffsets.at(id), RecordLength()); }
};
} // namespace

TEST(RoiMaskSavingTest, AppendsWriteFramedZeroRecordsAtTheirOwnOffsetsAndNothingElse)
{
    MaskSavingFixture f(300);
    ZvTest::LogCapture log;
    const std::string zeros(f.file.GetPayloadSize(), '\0');
    f.Append(5, 40);
    f.Append(9, 40 + f.RecordLength());
    f.Drain();

    const std::string bytes = f.file.Bytes();
    ASSERT_EQ(bytes.size(), 40 + 2 * f.RecordLength());
    EXPECT_EQ(bytes.substr(0, 40), std::string(40, '\xAA'));
    EXPECT_EQ(f.RecordAt(5), Record(5, zeros));
    EXPECT_EQ(f.RecordAt(9), Record(9, zeros));
    EXPECT_EQ(f.file.indexRewrites, (std::vector<bool>{false, false}));
    EXPECT_TRUE(log.Contains("Block 5 is appended to the .zvk file"));
    EXPECT_TRUE(log.Contains("Appending mask index to end of the file, after block 9."));
}

TEST(RoiMaskSavingTest, ASynchronousSaveWritesTheVoxelsLogsAndClearsTheSavingFlag)
{
    MaskSavingFixture f;
    f.Append(3, 64);
    f.Drain();
    const Raster pattern = f.file.Pattern(3, 1000);
    ZvTest::LogCapture log;

    f.store->SaveMaskBlock(3, false);

    EXPECT_EQ(f.RecordAt(3), Record(3, Payload(pattern)));
    EXPECT_TRUE(log.Contains("saving mask block 3, Sync"));
    EXPECT_TRUE(log.Contains("Mask raster 3 saved."));
    EXPECT_EQ(f.file.savingFlags, std::vector<bool>{false});
    EXPECT_EQ(f.store->GetPendingMaskSaves(), 0);
}

// The second save waits behind an append whose index rewrite the test holds: the
// first completion sees it pending, and its payload is not written before the
// append is done.
TEST(RoiMaskSavingTest, ASaveWaitsForQueuedAppendsAndTheLastCompletionClearsTheSavingFlag)
{
    MaskSavingFixture f;
    f.Append(1, 64);
    f.Append(2, 64 + f.RecordLength());
    f.Drain();
    const Raster first = f.file.Pattern(1, 10);
    const Raster second = f.file.Pattern(2, 500);

    f.store->SaveMaskBlock(1, true);
    f.store->GetTaskManager().WaitUntilIdle();
    f.file.HoldIndexRewrites(true);
    f.Append(7, 64 + 2 * f.RecordLength());
    while (f.file.IndexRewriteCount() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    f.store->SaveMaskBlock(2, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    f.store->RunCompletions();
    EXPECT_EQ(f.file.savingFlags, std::vector<bool>{true});
    EXPECT_EQ(f.RecordAt(1), Record(1, Payload(first)));
    EXPECT_EQ(f.RecordAt(2), Record(2, std::string(f.file.GetPayloadSize(), '\0')));

    f.file.HoldIndexRewrites(false);
    f.Drain();
    EXPECT_EQ(f.file.savingFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.RecordAt(2), Record(2, Payload(second)));
    EXPECT_EQ(f.RecordAt(7), Record(7, std::string(f.file.GetPayloadSize(), '\0')));
}

// Odd block sizes give payloads that are not whole rows of four voxels; saves
// issued right behind their appends must neither be zeroed by them nor reach the
// next record.
TEST(RoiMaskSavingTest, AppendsAndSavesAtOnceLeaveEveryRecordHoldingItsVoxels)
{
    MaskSavingFixture f(16);
    f.file.blockSize = glm::ivec3(5, 3, 3);
    ASSERT_EQ(f.file.GetPayloadSize(), 12u * 3 * 3);
    constexpr int kBlocks = 48;
    std::vector<Raster> patterns;
    for (int id = 0; id < kBlocks; ++id)
        patterns.push_back(f.file.Pattern(id, uint16_t(id * 100 + 1)));
    for (int id = 0; id < kBlocks; ++id)
    {
        f.Append(id, 16 + uint64_t(id) * f.RecordLength());
        f.store->SaveMaskBlock(id, true);
    }
    f.Drain();

    const std::string bytes = f.file.Bytes();
    ASSERT_EQ(bytes.size(), 16 + kBlocks * f.RecordLength());
    for (int id = 0; id < kBlocks; ++id)
        EXPECT_EQ(f.RecordAt(id), Record(id, Payload(patterns[size_t(id)]))) << id;
    EXPECT_EQ(f.file.savingFlags.back(), false);
    EXPECT_EQ(f.store->GetPendingMaskSaves(), 0);
}

TEST(RoiMaskSavingTest, SavesThatCannotBeWrittenTouchNoMaskDataAndStillClearTheSavingFlag)
{
    struct Case
    {
        const char* name;
        std::function<void(MaskSavingFixture&)> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"voxels larger than the record",
         [](MaskSavingFixture& f) { f.file.voxels[1] = Raster::ConstructEmpty(Raster::R16, glm::ivec3(8, 4, 4)); },
         "it is not saved"},
        {"no voxels on the GPU", [](MaskSavingFixture& f) { f.file.voxels.erase(1); }, "saving mask block 1"},
        {"no record", [](MaskSavingFixture& f) { f.file.recordOffsets.erase(1); }, "has no record"},
        {"the file cannot be opened",
         [](MaskSavingFixture& f) { f.file.path = (f.dir / "missing" / "masks.zvk").string(); },
         "cannot be opened"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MaskSavingFixture f;
        f.Append(1, 64);
        f.Append(2, 64 + f.RecordLength());
        f.Drain();
        f.file.Pattern(1, 7);
        const std::string before = f.file.Bytes();
        const std::string path = f.file.path;
        c.arrange(f);
        ZvTest::LogCapture log;

        f.store->SaveMaskBlock(1, false);
        f.store->SaveMaskBlock(1, true);
        f.Drain();

        f.file.path = path;
        EXPECT_EQ(f.file.Bytes(), before);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("Mask raster 1 saved."));
        EXPECT_EQ(f.file.savingFlags.back(), false);
        EXPECT_EQ(f.store->GetPendingMaskSaves(), 0);
    }
}

TEST(RoiMaskSavingTest, AnAppendToAFileThatCannotBeOpenedCreatesNothingAndLeavesTheQueue)
{
    MaskSavingFixture f;
    f.file.path = (f.dir / "missing" / "masks.zvk").string();
    ZvTest::LogCapture log;
    f.Append(4, 64);
    f.Drain();
    EXPECT_TRUE(log.Contains("cannot be opened; block 4 is not appended"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "missing"));
    EXPECT_TRUE(f.file.indexRewrites.empty());

    // With the queue empty a save goes ahead at once.
    f.file.Pattern(4, 1);
    f.store->SaveMaskBlock(4, false);
    EXPECT_EQ(f.file.savingFlags, std::vector<bool>{false});
}

TEST(RoiMaskSavingTest, DestroyingTheStoreRewritesTheIndexThenSavesEveryChangedBlock)
{
    MaskSavingFixture f;
    f.Append(3, 64);
    f.Append(4, 64 + f.RecordLength());
    f.Drain();
    const Raster three = f.file.Pattern(3, 30);
    const Raster four = f.file.Pattern(4, 40);
    f.file.toSave = {3, 4};
    f.file.indexRewrites.clear();
    ZvTest::LogCapture log;

    f.store.reset();

    ASSERT_FALSE(f.file.indexRewrites.empty());
    EXPECT_TRUE(f.file.indexRewrites.front());
    EXPECT_EQ(f.RecordAt(3), Record(3, Payload(three)));
    EXPECT_EQ(f.RecordAt(4), Record(4, Payload(four)));
    EXPECT_TRUE(log.Contains("saving mask block 4, Sync"));
    EXPECT_EQ(f.file.savingFlags.back(), false);
}
