#include "tqframework/tqfilesystem/ZipReader.h"
#include "tqframework/tqfilesystem/ZipWriter.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include "ZipTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

using namespace TQ;
using namespace ZvTest;

namespace
{
uint32_t U32(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

std::string CompressibleBytes(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "voxel block " + std::to_string(s.size() % 977) + "\n";
    s.resize(n);
    return s;
}
} // namespace

TEST(ZipWriter, OneStoredMemberHasTheExactLayout)
{
    const Bytes bytes = BuildArchive([](ZipWriter& w) { w.AddFile("a.txt", MemoryHandle("abc"), 0); });
    ASSERT_EQ(bytes.size(), 235u);
    EXPECT_EQ(U32(bytes, 0), 0x04034B50u);
    EXPECT_EQ(std::string(bytes.data() + 30, 5), "a.txt");
    EXPECT_EQ(std::string(bytes.data() + 55, 3), "abc");
    EXPECT_EQ(U32(bytes, 58), 0x02014B50u);
    EXPECT_EQ(U32(bytes, 137), 0x06064B50u);
    EXPECT_EQ(U32(bytes, 193), 0x07064B50u);
    EXPECT_EQ(U32(bytes, 213), 0x06054B50u);
    EXPECT_EQ(U32(bytes, 58 + 42), 0xFFFFFFFFu); // central: the offset lives in the ZIP64 extra
    EXPECT_EQ(U32(bytes, 14), 0x352441C2u);      // CRC-32 of "abc"

    ZipReader reader(ArchiveHandle(bytes));
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(Content(reader.OpenFile("a.txt")), "abc");
    EXPECT_EQ(reader.OpenFile("a.txt").GetPath(), "a.txt");
}

TEST(ZipWriter, ArchiveWithoutMembersIsEndRecordsOnlyAndNotValid)
{
    const Bytes bytes = BuildArchive([](ZipWriter&) {});
    ASSERT_EQ(bytes.size(), 98u);
    EXPECT_EQ(U32(bytes, 0), 0x06064B50u);
    EXPECT_FALSE(ZipReader(ArchiveHandle(bytes)).IsValid());
}

TEST(ZipArchive, RoundTripsEveryMethodScrambledOrNot)
{
    const std::string contents[] = {"", "abc", CompressibleBytes(100 * 1024), RandomBytes(100 * 1024, 7)};
    const std::string latin1Name = "caf\xE9.txt";
    for (int method : {0, 8, 30})
    {
        for (bool scramble : {false, true})
        {
            SCOPED_TRACE("method " + std::to_string(method) + (scramble ? " scrambled" : ""));
            const Bytes bytes = BuildArchive(
                [&](ZipWriter& w) {
                    EXPECT_TRUE(w.AddDirectory("data/"));
                    EXPECT_TRUE(w.AddDirectory("data/empty/"));
                    for (size_t i = 0; i < std::size(contents); ++i)
                        w.AddFile("data/m" + std::to_string(i), MemoryHandle(contents[i]), method, scramble);
                    w.AddFile(latin1Name, MemoryHandle("accent"), method, scramble);
                    EXPECT_TRUE(w.Ok());
                },
                "a key");

            const std::string raw(bytes.begin(), bytes.end());
            EXPECT_EQ(raw.find("caf\x82.txt") != std::string::npos, !scramble);
            EXPECT_EQ(raw.find(latin1Name), std::string::npos);

            ZipReader reader(ArchiveHandle(bytes), "a key");
            ASSERT_TRUE(reader.IsValid());
            for (size_t i = 0; i < std::size(contents); ++i)
                EXPECT_EQ(Content(reader.OpenFile("data/m" + std::to_string(i))), contents[i]) << i;
            EXPECT_EQ(Content(reader.OpenFile(latin1Name)), "accent");
            EXPECT_TRUE(reader.DirExists("data/empty"));
            EXPECT_TRUE(reader.GetDirectory("data/empty")->m_files.empty());

            if (method != 0) // compression pays on compressible data
            {
                EXPECT_LT(bytes.size(), 100u * 1024 + 100 * 1024 + 4096);
            }

            // Another key: the scrambled names are not found.
            LogCapture quiet;
            ZipReader other(ArchiveHandle(bytes), "other key");
            EXPECT_EQ(other.FileExists("data/m1"), !scramble);
        }
    }
}

TEST(ZipArchive, TreeFollowsTheOrderOfEntries)
{
    LogCapture log;
    const Bytes bytes = BuildArchive([](ZipWriter& w) {
        w.AddFile("early/x.txt", MemoryHandle("x"), 0); // before its directory
        w.AddDirectory("early/");
        w.AddDirectory("a/");
        w.AddFile("a/one.txt", MemoryHandle("1"), 0);
        w.AddDirectory("a/"); // a second entry empties the directory
        w.AddDirectory("b/");
        w.AddFile("b/two.txt", MemoryHandle("2"), 8);
    });
    ZipReader reader(ArchiveHandle(bytes));
    EXPECT_TRUE(reader.IsValid());
    EXPECT_TRUE(log.Contains("Cannot add file to zip; directory not found"));
    EXPECT_FALSE(reader.FileExists("early/x.txt"));
    EXPECT_TRUE(reader.DirExists("early"));
    EXPECT_FALSE(reader.FileExists("a/one.txt"));
    EXPECT_EQ(reader.GetDirectory("b/"), reader.GetDirectory("b"));
    EXPECT_EQ(reader.GetDirectory(""), reader.GetDirectory("."));
    EXPECT_TRUE(reader.DirExists(""));
    EXPECT_EQ(Content(reader.OpenFile("b\\two.txt")), "2"); // both separators split
    EXPECT_FALSE(reader.OpenFile("b/missing.txt").Valid());
    EXPECT_FALSE(reader.DirExists("c"));
}

TEST(ZipArchive, LongNamesAreReadAtTheirStoredLength)
{
    const std::string folder(1500, 'f');
    const Bytes bytes = BuildArchive([&](ZipWriter& w) {
        w.AddDirectory((folder + "/").c_str());
        w.AddFile(folder + "/" + std::string(2000, 'n'), MemoryHandle("long"), 30, true);
    });
    ZipReader reader(ArchiveHandle(bytes));
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(Content(reader.OpenFile(folder + "/" + std::string(2000, 'n'))), "long");
}

TEST(ZipReader, ReportsBrokenArchives)
{
    const Bytes stored = BuildArchive([](ZipWriter& w) { w.AddFile("a.txt", MemoryHandle("abc"), 0); });
    const Bytes deflated = BuildArchive([](ZipWriter& w) { w.AddFile("a.txt", MemoryHandle(CompressibleBytes(5000)), 8); });
    const Bytes lz4 = BuildArchive([](ZipWriter& w) { w.AddFile("a.txt", MemoryHandle(CompressibleBytes(5000)), 30); });
    // The ZIP64 extra of the one member starts at 35 and holds the sizes from 39 and 47.
    auto setU64 = [](Bytes& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
    auto setU16 = [](Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };

    struct Case
    {
        const char* what;
        const Bytes& base;
        std::function<void(Bytes&)> damage;
        bool valid;
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", stored, [](Bytes& b) { b.clear(); }, false, false, nullptr},
        {"not a zip", stored, [](Bytes& b) { b[0] = 'X'; }, false, false, nullptr},
        {"archive comment", stored, [](Bytes& b) { b.insert(b.end(), {'h', 'i'}); }, false, false,
         "Zip file test.zip missing end of central directory sign."},
        {"central record", stored, [](Bytes& b) { b[58] = 'X'; }, false, false,
         "Zip file test.zip missing central directory file header."},
        {"entry count", stored, [&](Bytes& b) { setU64(b, 137 + 32, 1u << 30); }, false, true,
         "Zip file test.zip missing central directory file header."},
        {"local header", stored, [&](Bytes& b) { b[1] = 'X'; }, false, false, nullptr},
        {"name length 0", stored, [&](Bytes& b) { setU16(b, 26, 0); }, false, false,
         "Zip file test.zip has a header with filename of length 0."},
        {"method", stored, [&](Bytes& b) { setU16(b, 8, 99); }, true, false,
         "file has unsupported compression method. a.txt"},
        {"stored size beyond the archive", stored, [&](Bytes& b) { setU64(b, 39, 1ull << 40); }, true, false,
         "Zip file test.zip is cut short in member a.txt."},
        {"deflate data", deflated, [](Bytes& b) { b[60] ^= 0x5A; b[61] ^= 0x33; }, true, false,
         "Error decompressing a.txt"},
        {"deflate size short", deflated, [&](Bytes& b) { setU64(b, 39, 4000); }, true, false,
         "Error decompressing a.txt"},
        {"deflate size long", deflated, [&](Bytes& b) { setU64(b, 39, 6000); }, true, false,
         "Error decompressing a.txt"},
        {"deflate bomb size", deflated, [&](Bytes& b) { setU64(b, 39, 1ull << 45); }, true, false,
         "Zip file test.zip is cut short in member a.txt."},
        {"lz4 block cut", lz4, [&](Bytes& b) { setU64(b, 47, 100); }, true, false, "Error decompressing a.txt"},
        {"lz4 size short", lz4, [&](Bytes& b) { setU64(b, 39, 4000); }, true, false, "Error decompressing a.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.base;
        c.damage(bytes);
        LogCapture log;
        ZipReader reader(ArchiveHandle(bytes));
        EXPECT_EQ(reader.IsValid(), c.valid);
        EXPECT_EQ(reader.OpenFile("a.txt").Valid(), c.opens);
        if (c.message)
        {
            EXPECT_TRUE(log.Contains(std::string("E: ") + c.message)) << log.Text();
            EXPECT_TRUE(log.Contains("File:")) << log.Text();
        }
    }

    // A local header signature broken behind a good first member.
    Bytes two = BuildArchive([](ZipWriter& w) {
        w.AddFile("a.txt", MemoryHandle("abc"), 0);
        w.AddFile("b.txt", MemoryHandle("def"), 0);
    });
    two[58] = 'X';
    LogCapture log;
    ZipReader reader(ArchiveHandle(two));
    EXPECT_FALSE(reader.IsValid());
    EXPECT_TRUE(log.Contains("Zip file test.zip missing local header."));
    EXPECT_EQ(Content(reader.OpenFile("a.txt")), "abc"); // what was read before the error stays usable
}

TEST(ZipReader, UnzipsInsideTheDestinationOnly)
{
    const Bytes bytes = BuildArchive([](ZipWriter& w) {
        w.AddFile("top.txt", MemoryHandle("top"), 8);
        w.AddDirectory("sub/");
        w.AddDirectory("sub/empty/");
        w.AddFile("sub/in.bin", MemoryHandle(RandomBytes(3000, 1)), 30, true);
        w.AddDirectory("../");
        w.AddFile("../escaped.txt", MemoryHandle("out"), 0);
        w.AddDirectory("sub/../../");
        w.AddDirectory("//");
        w.AddFile("//rooted.txt", MemoryHandle("root"), 0);
        w.AddFile("..\\back.txt", MemoryHandle("back"), 0);
    }, "k");
    TempDir temp;
    const auto destination = temp / "out" / "deeper";
    LogCapture log;
    ZipReader reader(ArchiveHandle(bytes), "k");
    reader.UnzipTo(destination);

    namespace fs = boost::filesystem;
    EXPECT_TRUE(fs::is_regular_file(destination / "top.txt"));
    EXPECT_EQ(fs::file_size(destination / "sub" / "in.bin"), 3000u);
    EXPECT_TRUE(fs::is_directory(destination / "sub" / "empty"));
    EXPECT_TRUE(log.Contains("would leave the destination")) << log.Text();
    // Nothing was written anywhere but below the destination.
    size_t outside = 0;
    for (fs::recursive_directory_iterator it(temp.Path()), end; it != end; ++it)
        if (!fs::is_directory(it->path()))
        {
            const std::string relative = fs::relative(it->path(), destination).string();
            outside += relative.rfind("..", 0) == 0;
        }
    EXPECT_EQ(outside, 0u);
    EXPECT_FALSE(fs::exists(temp / "out" / "escaped.txt"));
}

TEST(ZipReader, MembersOpenFromSeveralThreads)
{
    const Bytes bytes = BuildArchive([](ZipWriter& w) {
        for (int i = 0; i < 8; ++i)
            w.AddFile("m" + std::to_string(i), MemoryHandle(RandomBytes(20000, i)), i % 2 ? 8 : 30, i % 3 == 0);
    }, "k");
    ZipReader reader(ArchiveHandle(bytes), "k");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
            {
                const int i = (t + round) % 8;
                if (Content(reader.OpenFile("m" + std::to_string(i))) != RandomBytes(20000, i))
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

TEST(ZipWriter, ReportsTheFirstFailedWrite)
{
    char small[40];
    LogCapture log;
    {
        ZipWriter writer(FileHandle(std::make_shared<MemoryFileNoCopy>(small, sizeof(small)), "full.zip"));
        writer.AddFile("a.txt", MemoryHandle("abc"), 0);
        writer.AddFile("b.txt", MemoryHandle("def"), 0);
        EXPECT_FALSE(writer.Ok());
    }
    const std::string text = log.Text();
    EXPECT_NE(text.find("full.zip"), std::string::npos);
    EXPECT_EQ(text.find("E: "), text.rfind("E: ")) << "one error line only: " << text;

    // A source that cannot be read leaves its member out instead of storing garbage.
    LogCapture log2;
    const Bytes bytes = BuildArchive([](ZipWriter& w) {
        w.AddFile("missing.txt", FileHandle(), 0);
        w.AddFile("ok.txt", MemoryHandle("ok"), 0);
        EXPECT_FALSE(w.Ok());
    });
    ZipReader reader(ArchiveHandle(bytes));
    EXPECT_FALSE(reader.FileExists("missing.txt"));
    EXPECT_EQ(Content(reader.OpenFile("ok.txt")), "ok");
}

TEST(ZipWriter, StoresDirectoryNamesInClear)
{
    const Bytes bytes = BuildArchive([](ZipWriter& w) {
        w.AddDirectory("folder/", true);
        w.AddFile("folder/x", MemoryHandle("x"), 0, true);
    }, "k");
    ZipReader reader(ArchiveHandle(bytes), "k");
    EXPECT_EQ(Content(reader.OpenFile("folder/x")), "x");
}
