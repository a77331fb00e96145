#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/BlockFileTrailers.h"
#include "projectfileio/BlockRecordPayload.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "projectfileio/Record.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using ZvTest::Le32;
using ZvTest::Le64;

using namespace ProjectIO;

namespace
{
TQ::FileHandle NewBuffer()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), {});
}

std::string Bytes(const TQ::FileHandle& file)
{
    return std::string(file.GetPointerConst(), file.GetSize());
}

// A block file with one 4x4x4 8-bit block at the root and a capacity-1 index.
std::string TinyBlockFile(const std::string& voxels)
{
    TQ::FileHandle file = NewBuffer();
    FirstHeader first;
    first.Write(file);
    MainHeader main;
    main.blockSize = {4, 4, 4};
    main.frameCount = 1;
    main.pyramidHeight = 0;
    main.channels = 1;
    main.dataType = 0;
    main.Write(file);

    Record record;
    EXPECT_TRUE(BlockPayload::Encode(voxels.data(), voxels.size(), record));
    Index index;
    index.Reserve(BlockTree::kTreeK, 1, 0);
    index.SetOffset(0, 0, file.Tell());
    EXPECT_TRUE(record.Write(file));
    index.indexOffset = file.Tell();
    index.Write(file);
    return Bytes(file);
}
} // namespace

TEST(BlockFileFormat, ConstantsSpellTheirBytesInFileOrder)
{
    EXPECT_EQ(Le32(IO_MAGIC_INT), "zvgl");
    EXPECT_EQ(Le32(IO_INDEX_TABLE_DONE), "INDX");
    EXPECT_EQ(Le32(Record::BlockStart), "fvgu");
    EXPECT_EQ(Le32(Record::BlockEnd), "ixhF");
    EXPECT_EQ(IO_MAGIC_INT_MASK, 0x5EDA8A6D);

    const std::vector<std::pair<int32_t, int32_t>> flags = {{IO_SIGNED, 0x10000},
                                                            {HAS_EMBEDDED_ZVM, 0x20000},
                                                            {HAS_FULL_HASH, 0x40000},
                                                            {IO_SELF_SIGNED, 0x80000},
                                                            {IO_SIGNED_CUSTOM_KEY, 0x100000}};
    for (const auto& [flag, value] : flags)
    {
        EXPECT_EQ(flag, value);
        EXPECT_EQ(flag & IO_VERSION_MASK, 0);
        EXPECT_EQ(flag & IO_FLAGS_MASK, flag);
    }
    EXPECT_EQ(IO_SCRAMBLED_MASK, 0x190000);
}

TEST(BlockFileFormat, TinyFileHasTheGoldenLayout)
{
    // Sixty-four equal bytes compress, so the payload carries an LZ4 block.
    const std::string voxels(64, '\x07');
    const std::string file = TinyBlockFile(voxels);

    EXPECT_EQ(file.substr(0, 4), "zvgl");
    EXPECT_EQ(file.substr(4, 4), Le32(2));
    std::string main;
    for (uint32_t v : {4u, 4u, 4u, 1u, 0u, 1u, 0u})
        main += Le32(v);
    EXPECT_EQ(file.substr(8, 28), main);

    // The record starts right after the headers.
    EXPECT_EQ(file.substr(36, 4), "fvgu");
    int32_t dataSize = 0;
    std::memcpy(&dataSize, file.data() + 40, 4);
    EXPECT_EQ(file.substr(44, 12), Le32(0) + Le32(0) + Le32(IO_PAYLOAD_BLOCK));
    int32_t compressed = 0;
    std::memcpy(&compressed, file.data() + 56, 4);
    EXPECT_GT(compressed, 0);
    EXPECT_EQ(dataSize, 8 + compressed);
    EXPECT_EQ(file.substr(60, 4), Le32(64));
    const size_t recordEnd = 36 + 20 + static_cast<size_t>(dataSize);
    EXPECT_EQ(file.substr(recordEnd, 4), "ixhF");

    // capacity 1, one block per frame, one offset (36), the table's own offset, "INDX".
    const size_t indexOffset = recordEnd + 4;
    EXPECT_EQ(file.substr(indexOffset), Le32(1) + Le32(1) + Le32(1) + Le64(36) + Le64(indexOffset) + "INDX");

    // And it reads back.
    TQ::FileHandle handle = ZvTest::ViewHandle(file);
    FirstHeader first;
    MainHeader header;
    first.Read(handle);
    header.Read(handle);
    EXPECT_EQ(first.GetFormatVersion(), 2);
    EXPECT_EQ(first.GetFlags(), 0);
    EXPECT_EQ(header.blockSize, glm::ivec3(4, 4, 4));
    Record record;
    ASSERT_TRUE(record.ReadHeader(handle));
    ASSERT_TRUE(record.ReadData(handle));
    std::string decoded(64, '\0');
    ASSERT_TRUE(BlockPayload::Decode(record.data.get(), record.dataSize, decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, voxels);
    Index index;
    ASSERT_TRUE(index.Read(handle));
    EXPECT_EQ(index.GetOffset(0, 0), 36u);
    EXPECT_EQ(index.indexOffset, indexOffset);
    EXPECT_EQ(index.index_magicword, IO_INDEX_TABLE_DONE);
}

TEST(BlockFileFormat, IncompressibleBlockIsStoredRaw)
{
    std::string voxels(97, '\0');
    uint32_t state = 12345;
    for (char& c : voxels)
    {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    Record record;
    ASSERT_TRUE(BlockPayload::Encode(voxels.data(), voxels.size(), record));
    EXPECT_EQ(record.dataSize, 97 + 8);
    EXPECT_EQ(std::string(record.data.get(), 8), Le32(0xFFFFFFFFu) + Le32(97));
    EXPECT_EQ(std::string(record.data.get() + 8, 97), voxels);

    std::string decoded(97, '\0');
    EXPECT_TRUE(BlockPayload::Decode(record.data.get(), record.dataSize, decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, voxels);
    // A payload whose announced size differs from the block's is refused.
    EXPECT_FALSE(BlockPayload::Decode(record.data.get(), record.dataSize, decoded.data(), 96));

    // The stored bytes are found where they lie, so a reader can keep them.
    EXPECT_EQ(BlockPayload::StoredRaw(record.data.get(), record.dataSize, 97), record.data.get() + 8);
    EXPECT_EQ(BlockPayload::StoredRaw(record.data.get(), record.dataSize, 96), nullptr);
    EXPECT_EQ(BlockPayload::StoredRaw(record.data.get(), 7, 97), nullptr);
    Record packed;
    const std::string zeros(4096, '\0');
    ASSERT_TRUE(BlockPayload::Encode(zeros.data(), zeros.size(), packed));
    ASSERT_LT(packed.dataSize, 4096);
    EXPECT_EQ(BlockPayload::StoredRaw(packed.data.get(), packed.dataSize, zeros.size()), nullptr);
}

// Both encoders write the record that compressing with LZ4's full bound gives,
// also for blocks whose compressed size lands right around their own size, where
// the limited first attempt must decide raw or compressed exactly as the full one.
TEST(BlockFileFormat, EncodersWriteTheRecordOfAnUnlimitedCompression)
{
    const auto recordBytes = [](const Record& record)
    {
        TQ::FileHandle file = NewBuffer();
        EXPECT_TRUE(record.Write(file));
        return Bytes(file);
    };
    std::vector<std::string> inputs = {std::string(5000, 'a'), std::string(1, 'x')};
    // Noise after a run of zeros: the longer the run, the better it compresses. The
    // sweep crosses the size where the LZ4 payload stops being smaller than the block.
    for (int run = 0; run <= 600; ++run)
    {
        std::string voxels(60000, '\0');
        uint32_t state = 777;
        for (size_t i = static_cast<size_t>(run); i < voxels.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            voxels[i] = static_cast<char>(state >> 24);
        }
        inputs.push_back(voxels);
    }
    int raw = 0;
    int packed = 0;
    for (const std::string& voxels : inputs)
    {
        SCOPED_TRACE(voxels.size());
        const std::vector<uint8_t> reference = BlockPayload::EncodeBytes(voxels.data(), voxels.size());
        Record expected;
        expected.data = std::shared_ptr<char[]>(new char[reference.size()]);
        std::memcpy(expected.data.get(), reference.data(), reference.size());
        expected.dataSize = static_cast<int32_t>(reference.size());
        expected.payloadKind = IO_PAYLOAD_BLOCK;
        (reference.size() == voxels.size() + 8 ? raw : packed) += 1;

        Record contiguous;
        ASSERT_TRUE(BlockPayload::Encode(voxels.data(), voxels.size(), contiguous));
        auto shared = std::shared_ptr<uint8_t>(new uint8_t[voxels.size()], std::default_delete<uint8_t[]>());
        std::memcpy(shared.get(), voxels.data(), voxels.size());
        Record fromShared;
        ASSERT_TRUE(BlockPayload::EncodeShared(shared, voxels.size(), fromShared));
        EXPECT_EQ(recordBytes(contiguous), recordBytes(expected));
        EXPECT_EQ(recordBytes(fromShared), recordBytes(expected));
    }
    // The sweep reached both sides of the boundary.
    EXPECT_GT(raw, 5);
    EXPECT_GT(packed, 5);
}

TEST(BlockFileFormat, ReadHeaderRejectsBadRecordsWithoutThrowing)
{
    const std::string goodTail = Le32(0) + Le32(0) + Le32(0);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"bad marker", Le32(0x12345678) + Le32(8) + goodTail, "BlockStart marker not found."},
        {"size zero", Le32(Record::BlockStart) + Le32(0) + goodTail, "bad block size 0 found."},
        {"size above 2^30", Le32(Record::BlockStart) + Le32((1u << 30) + 1) + goodTail, "bad block size 1073741825"},
        {"negative size", Le32(Record::BlockStart) + Le32(0xFFFFFFFFu) + goodTail, "bad block size -1 found."},
        {"truncated marker", std::string("fv"), "BlockStart marker not found."},
        {"truncated header", Le32(Record::BlockStart) + Le32(8) + Le32(0), "BlockStart marker not found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvTest::LogCapture log;
        Record record;
        bool result = true;
        EXPECT_NO_THROW(result = record.ReadHeader(ZvTest::ViewHandle(c.bytes)));
        EXPECT_FALSE(result);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }

    // 2^30 itself is the largest payload accepted.
    Record record;
    EXPECT_TRUE(record.ReadHeader(ZvTest::ViewHandle(Le32(Record::BlockStart) + Le32(1u << 30) + goodTail)));
}

TEST(BlockFileFormat, ReadDataRefusesShortPayloadsAndWrongEndMarkers)
{
    const std::string header = Le32(Record::BlockStart) + Le32(4) + Le32(3) + Le32(9) + Le32(0);
    struct Case
    {
        const char* name;
        std::string rest;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"complete", "abcd" + Le32(Record::BlockEnd), true},
        {"wrong end marker", "abcd" + Le32(Record::BlockStart), false},
        {"short payload", "ab", false},
        {"missing end marker", "abcd", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = header + c.rest;
        TQ::FileHandle file = ZvTest::ViewHandle(bytes);
        Record record;
        ASSERT_TRUE(record.ReadHeader(file));
        EXPECT_EQ(record.timepoint, 3);
        EXPECT_EQ(record.pyramidPath, 9);
        EXPECT_EQ(record.ReadData(file), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(std::string(record.data.get(), 4), "abcd");
        }
    }

    // A header claiming 1 GiB in a tiny file allocates nothing and fails.
    const std::string huge = Le32(Record::BlockStart) + Le32(1u << 30) + Le32(0) + Le32(0) + Le32(0) + "xy";
    TQ::FileHandle file = ZvTest::ViewHandle(huge);
    Record record;
    ASSERT_TRUE(record.ReadHeader(file));
    EXPECT_FALSE(record.ReadData(file));
}

TEST(BlockFileFormat, OctreeChildrenAndLevels)
{
    for (int64_t v : {0, 1, 5, 72})
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(BlockTree::ChildPath(8, v, i), 8 * v + i + 1);
            EXPECT_EQ(BlockTree::LevelOfPath(8, BlockTree::ChildPath(8, v, i)), BlockTree::LevelOfPath(8, v) + 1);
        }
    EXPECT_EQ(BlockTree::NodesUpToLevel(8, 0), 1u);
    EXPECT_EQ(BlockTree::NodesUpToLevel(8, 1), 9u);
    EXPECT_EQ(BlockTree::NodesUpToLevel(8, 5), 37449u);
    EXPECT_EQ(BlockTree::FirstPathOfLevel(8, 2), 9u);
    EXPECT_EQ(BlockTree::LevelOfPath(8, 8), 1);
    EXPECT_EQ(BlockTree::LevelOfPath(8, 9), 2);
    EXPECT_EQ(BlockTree::NodesUpToLevel(8, 40), UINT64_MAX);
}

TEST(BlockFileIndex, SizingRoundsUpAndTheTableMatchesItsCapacity)
{
    Index index;
    index.Reserve(8, 1, 5);
    EXPECT_EQ(index.blocksPerFrame, 37449);
    EXPECT_EQ(index.capacity, 65536u);
    EXPECT_EQ(index.offsets.size(), 65536u);

    TQ::FileHandle file = NewBuffer();
    index.Write(file);
    EXPECT_EQ(file.GetSize(), 12u + 8u * 65536u + 12u);
}

TEST(BlockFileIndex, GrowingForANewFrameKeepsOffsets)
{
    Index index;
    index.Reserve(8, 1, 1);
    EXPECT_EQ(index.capacity, 16u);
    index.SetOffset(0, 4, 1000);

    index.Reserve(8, 2, 1);
    EXPECT_EQ(index.capacity, 32u);
    EXPECT_EQ(index.GetOffset(0, 4), 1000u);
    EXPECT_EQ(index.Position(1, 4), 13u);
    {
        ZvTest::LogCapture log;
        EXPECT_EQ(index.GetOffset(1, 4), 0u);
        EXPECT_TRUE(log.Contains("tried to get offset of block at path 4, but it was zero.")) << log.Text();
    }

    // It never shrinks.
    index.Reserve(8, 1, 1);
    EXPECT_EQ(index.capacity, 32u);
}

TEST(BlockFileIndex, OversizedTablesAndIdsAreReportedAndTouchNothing)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::LogCapture log;
    Index index;
    index.Reserve(8, 1, 1);

    // Eight frames of height 9 would need 2^30 ids or more.
    index.Reserve(8, 8, 9);
    EXPECT_EQ(index.capacity, 16u);
    EXPECT_EQ(index.offsets.size(), 16u);
    EXPECT_TRUE(log.Contains("Something went wrong, index is too big.")) << log.Text();

    // An absurd height must not overflow into a small table.
    index.Reserve(8, 1, 40);
    EXPECT_EQ(index.offsets.size(), 16u);

    Index small;
    small.Reserve(8, 1, 0);
    EXPECT_EQ(small.GetOffset(0, 5), 0u);
    small.SetOffset(3, 0, 99);
    EXPECT_EQ(small.offsets, std::vector<uint64_t>{0});
    EXPECT_TRUE(log.Contains("Out of index.")) << log.Text();
    EXPECT_GE(boxes.Shown().size(), 4u);
}

TEST(BlockFileIndex, ReadRefusesACountTheRegionCannotHold)
{
    Index index;
    index.Reserve(8, 1, 0);
    index.SetOffset(0, 0, 36);

    // count claims a million offsets in a 36-byte region.
    const std::string region = Le32(1) + Le32(1) + Le32(1000000) + Le64(36) + Le64(44) + "INDX";
    EXPECT_FALSE(index.Read(ZvTest::ViewHandle(region)));
    EXPECT_EQ(index.GetOffset(0, 0), 36u);

    const std::string negative = Le32(1) + Le32(1) + Le32(0xFFFFFFFFu) + Le64(36) + Le64(44) + "INDX";
    EXPECT_FALSE(index.Read(ZvTest::ViewHandle(negative)));

    // A table cut inside its header throws the serialisation error.
    EXPECT_THROW(index.Read(ZvTest::ViewHandle(Le32(1))), std::runtime_error);
}

TEST(BlockFileFormat, StructuresCutShortThrowTheErrorOfTheirFieldsAndKeepThem)
{
    const auto messageOf = [](const std::function<void()>& read) -> std::string {
        try
        {
            read();
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "no exception";
    };
    const std::string readInt = "IO Error. Failed on ReadInt in TQSerialisation.h line 191";
    const std::string full = TinyBlockFile(std::string(64, '\x07'));

    FirstHeader first;
    first.magicInt = 5;
    EXPECT_EQ(messageOf([&] { first.Read(ZvTest::ViewHandle(full.substr(0, 7))); }), readInt);
    EXPECT_EQ(first.magicInt, 5);

    MainHeader main;
    main.frameCount = 9;
    const std::string mainBytes = full.substr(8, MainHeader::kEncodedLength - 1);
    EXPECT_EQ(messageOf([&] { main.Read(ZvTest::ViewHandle(mainBytes)); }), readInt);
    EXPECT_EQ(main.frameCount, 9);

    Index index;
    const std::string tableHead = Le32(1) + Le32(1) + "\x01";
    EXPECT_EQ(messageOf([&] { index.Read(ZvTest::ViewHandle(tableHead)); }), readInt);
    EXPECT_TRUE(index.offsets.empty());

    SignatureBlock signature;
    signature.message.fill(3);
    const std::string almost(SignatureBlock::kEncodedLength - 1, '\x01');
    EXPECT_EQ(messageOf([&] { signature.Read(ZvTest::ViewHandle(almost)); }),
              "IO Error. Failed on ReadByte in TQSerialisation.h line 175");
    EXPECT_EQ(signature.message[0], 3);

    // Whole, each reads back what was written.
    TQ::FileHandle file = ZvTest::ViewHandle(full);
    first.Read(file);
    main.Read(file);
    EXPECT_EQ(first.magicInt, IO_MAGIC_INT);
    EXPECT_EQ(main.frameCount, 1);
    EXPECT_EQ(file.Tell(), kFirstRecordOffset);

    SignatureBlock written;
    for (size_t i = 0; i < written.message.size(); ++i)
        written.message[i] = static_cast<uint8_t>(i);
    written.privateKey.fill(0x5A);
    written.signature.back() = 0xEE;
    TQ::FileHandle buffer = NewBuffer();
    written.Write(buffer);
    EXPECT_EQ(buffer.GetSize(), SignatureBlock::kEncodedLength);
    const std::string block = Bytes(buffer);
    EXPECT_EQ(block[31], '\x1F');
    EXPECT_EQ(block[32], '\x5A');
    EXPECT_EQ(block[159], '\xEE');
    SignatureBlock read;
    read.Read(ZvTest::ViewHandle(block));
    EXPECT_EQ(read.message, written.message);
    EXPECT_EQ(read.privateKey, written.privateKey);
    EXPECT_EQ(read.signature, written.signature);
}

TEST(BlockFileFormat, ReadHeaderLogsThePositionItReached)
{
    // Each record starts after 10 bytes of something else.
    const std::string before(10, 'x');
    const std::string goodTail = Le32(0) + Le32(0) + Le32(0);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"marker differs", Le32(0x12345678) + Le32(8) + goodTail, "position 14, but BlockStart marker not found."},
        {"marker cut short", "fvg", "position 13, but BlockStart marker not found."},
        {"nothing left", "", "position 10, but BlockStart marker not found."},
        {"header cut short", Le32(Record::BlockStart) + Le32(8) + "\x01", "position 19, but BlockStart marker"},
        {"bad size", Le32(Record::BlockStart) + Le32(0) + goodTail, "position 30, but bad block size 0 found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = before + c.bytes;
        TQ::FileHandle file = ZvTest::ViewHandle(bytes);
        file.Seek(before.size());
        ZvTest::LogCapture log;
        Record record;
        EXPECT_FALSE(record.ReadHeader(file));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
}
