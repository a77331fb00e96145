#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/BlockFileTrailers.h"
#include "projectfileio/BlockRecordPayload.h"
#include "projectfileio/BlockScrambler.h"
#include "projectfileio/FileHeaders.h"
#include "projectfileio/Index.h"
#include "projectfileio/ProjectDigest.h"
#include "projectfileio/Record.h"
#include "support/MemoryFiles.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ProjectIO;

namespace
{
FileKey TestKey(uint8_t seed)
{
    FileKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(seed + i * 7);
    return key;
}

// A finished block file with one frame of height 1, the flags in its version word,
// every trailer the flags announce, and (when scrambled) a scrambled index table.
struct BuiltFile
{
    std::string bytes;
    uint64_t indexOffset = 0;
    std::string archive;
};

BuiltFile BuildFile(int32_t flags, const FileKey& key)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQ::FileHandle file(buffer, {});
    FirstHeader first;
    first.version = IO_VERSION | flags;
    first.Write(file);
    MainHeader main;
    main.blockSize = {4, 4, 4};
    main.frameCount = 1;
    main.pyramidHeight = 1;
    main.channels = 1;
    main.Write(file);

    Index index;
    index.Reserve(8, 1, 1);
    for (int path : {3, 0})
    {
        Record record;
        const std::string voxels(64, static_cast<char>(path + 1));
        EXPECT_TRUE(BlockPayload::Encode(voxels.data(), voxels.size(), record));
        record.pyramidPath = path;
        index.SetOffset(0, path, file.Tell());
        EXPECT_TRUE(record.Write(file));
    }

    BuiltFile built;
    built.indexOffset = file.Tell();
    index.indexOffset = built.indexOffset;
    auto table = std::make_shared<TQ::MemoryFileAppenable>();
    index.Write(TQ::FileHandle(table, {}));
    std::string region(table->GetPointerConst(), table->GetSize());
    if (IsScrambled(first.version))
        BlockScrambler::Scramble(region.data(), region.size() - Index::kTailLength, key, 0);
    file.Write(region.data(), region.size());

    if (IsScrambled(first.version) && HasSignatureBlock(first.version))
    {
        SignatureBlock signature;
        signature.message.fill(0xAB);
        signature.Write(file);
    }
    if (flags & HAS_EMBEDDED_ZVM)
    {
        built.archive = "PK-archive-bytes";
        EXPECT_TRUE(WriteEmbeddedArchive(file, built.archive));
    }
    if (flags & HAS_FULL_HASH)
    {
        EXPECT_TRUE(WriteFullHashBlock(file, std::string(64, 'f')));
    }
    built.bytes.assign(buffer->GetPointerConst(), buffer->GetSize());
    return built;
}
} // namespace

TEST(BlockFileTrailers, TailIsFoundWithEveryTrailerCombination)
{
    const int32_t allFlags[] = {IO_SIGNED, HAS_EMBEDDED_ZVM, HAS_FULL_HASH, IO_SELF_SIGNED, IO_SIGNED_CUSTOM_KEY};
    const FileKey key = TestKey(3);
    for (int mask = 0; mask < 32; ++mask)
    {
        int32_t flags = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (mask & (1 << bit))
                flags |= allFlags[bit];
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);

        const BuiltFile built = BuildFile(flags, key);
        TQ::FileHandle file = ZvTest::ViewHandle(built.bytes);
        BlockFileTrailers trailers;
        ASSERT_TRUE(trailers.Locate(file, IO_VERSION | flags));
        EXPECT_EQ(trailers.hashText.size(), (flags & HAS_FULL_HASH) ? 256u : 0u);
        if (flags & HAS_FULL_HASH)
        {
            EXPECT_EQ(trailers.hashText, std::string(64, 'f') + std::string(192, '\0'));
        }
        EXPECT_EQ(trailers.hasEmbeddedArchive, (flags & HAS_EMBEDDED_ZVM) != 0);
        if (trailers.hasEmbeddedArchive)
        {
            EXPECT_EQ(built.bytes.substr(trailers.archiveOffset, trailers.archiveLength), built.archive);
        }
        EXPECT_EQ(trailers.hasSignatureBlock, IsScrambled(flags) && HasSignatureBlock(flags));
        if (trailers.hasSignatureBlock)
        {
            file.Seek(trailers.signatureOffset);
            SignatureBlock signature;
            signature.Read(file);
            EXPECT_EQ(signature.message[31], 0xAB);
        }

        uint64_t indexOffset = 0;
        std::string region;
        ASSERT_TRUE(ReadIndexRegion(file, trailers.indexEnd, indexOffset, region));
        EXPECT_EQ(indexOffset, built.indexOffset);
        Index index;
        ASSERT_TRUE(ParseIndexRegion(region, indexOffset, IsScrambled(flags) ? &key : nullptr, index));
        EXPECT_EQ(index.capacity, 16u);
        EXPECT_NE(index.offsets[0], 0u);
        EXPECT_EQ(index.offsets[3], 36u);
    }
}

TEST(BlockFileTrailers, UnfinishedOrCorruptTailsAreRefused)
{
    const BuiltFile built = BuildFile(0, FileKey{});
    BlockFileTrailers trailers;
    uint64_t indexOffset = 0;
    std::string region;

    // A conversion that never finished: no "INDX" at the end.
    const std::string unfinished = built.bytes.substr(0, built.indexOffset);
    ASSERT_TRUE(trailers.Locate(ZvTest::ViewHandle(unfinished), IO_VERSION));
    EXPECT_FALSE(ReadIndexRegion(ZvTest::ViewHandle(unfinished), trailers.indexEnd, indexOffset, region));

    // A tail whose offset points into the headers.
    std::string badOffset = built.bytes;
    badOffset.replace(badOffset.size() - 12, 8, std::string("\x04\0\0\0\0\0\0\0", 8));
    EXPECT_FALSE(ReadIndexRegion(ZvTest::ViewHandle(badOffset), badOffset.size(), indexOffset, region));

    // An embedded archive longer than the file.
    std::string badArchive = built.bytes + std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8);
    EXPECT_FALSE(trailers.Locate(ZvTest::ViewHandle(badArchive), IO_VERSION | HAS_EMBEDDED_ZVM));

    // A scrambled table read without unscrambling does not parse.
    const FileKey key = TestKey(9);
    const BuiltFile scrambled = BuildFile(IO_SIGNED_CUSTOM_KEY, key);
    ASSERT_TRUE(ReadIndexRegion(ZvTest::ViewHandle(scrambled.bytes), scrambled.bytes.size(), indexOffset, region));
    std::string copy = region;
    Index index;
    EXPECT_FALSE(ParseIndexRegion(copy, indexOffset, nullptr, index) && index.offsets.size() == 16 &&
                 index.offsets[3] == 36u);
    const FileKey wrong = TestKey(10);
    copy = region;
    EXPECT_FALSE(ParseIndexRegion(copy, indexOffset, &wrong, index) && index.offsets.size() == 16 &&
                 index.offsets[3] == 36u);
}

TEST(BlockFileDigest, OnlyContentFlagsChangeTheDigest)
{
    FirstHeader first;
    MainHeader main;
    main.blockSize = {32, 32, 32};
    main.frameCount = 2;
    const std::string region = "index-region-bytes";
    const std::string payload = "root-payload";
    const ProjectDigest plain =
        ComputeProjectDigest(first, main, region.data(), region.size(), payload.data(), payload.size());

    struct Case
    {
        int32_t flags;
        bool changes;
    };
    const std::vector<Case> cases = {{IO_SIGNED, false},
                                     {HAS_EMBEDDED_ZVM, false},
                                     {HAS_FULL_HASH, false},
                                     {IO_SIGNED | HAS_EMBEDDED_ZVM | HAS_FULL_HASH, false},
                                     {IO_SELF_SIGNED, true},
                                     {IO_SIGNED_CUSTOM_KEY, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        FirstHeader flagged = first;
        flagged.version |= c.flags;
        const ProjectDigest digest =
            ComputeProjectDigest(flagged, main, region.data(), region.size(), payload.data(), payload.size());
        EXPECT_EQ(digest != plain, c.changes);
    }

    // Each part counts in its own quarter.
    MainHeader otherMain = main;
    otherMain.frameCount = 3;
    const ProjectDigest byMain =
        ComputeProjectDigest(first, otherMain, region.data(), region.size(), payload.data(), payload.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 8, byMain.begin()));
    EXPECT_FALSE(std::equal(plain.begin() + 8, plain.begin() + 16, byMain.begin() + 8));
    const ProjectDigest byPayload =
        ComputeProjectDigest(first, main, region.data(), region.size(), payload.data(), payload.size() - 1);
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 24, byPayload.begin()));
    EXPECT_FALSE(std::equal(plain.begin() + 24, plain.end(), byPayload.begin() + 24));
}

TEST(BlockFileScrambling, KeystreamDependsOnKeyAndPathOnly)
{
    const std::string original = "The quick brown fox jumps over the lazy dog, twice over.";
    const FileKey key = TestKey(1);

    std::string data = original;
    BlockScrambler::Scramble(data.data(), data.size(), key, 9);
    EXPECT_NE(data, original);
    BlockScrambler::Scramble(data.data(), data.size(), key, 9);
    EXPECT_EQ(data, original);

    // The keystream is a function of (key, path): blocks of one path in different
    // time points scramble alike, other paths and keys differ.
    const auto scrambled = [&](const FileKey& k, int32_t path) {
        std::string copy = original;
        BlockScrambler::Scramble(copy.data(), copy.size(), k, path);
        return copy;
    };
    EXPECT_EQ(scrambled(key, 9), scrambled(key, 9));
    EXPECT_NE(scrambled(key, 9), scrambled(key, 10));
    EXPECT_NE(scrambled(key, 0), scrambled(TestKey(2), 0));
    EXPECT_EQ(BlockScrambler::GetSeeds(key, 9), BlockScrambler::GetSeeds(key, 9));
    EXPECT_NE(BlockScrambler::GetSeeds(key, 9).second, BlockScrambler::GetSeeds(key, 10).second);
    EXPECT_EQ(BlockScrambler::GetSeeds(key, 9).first, BlockScrambler::GetSeeds(key, 10).first);
}
