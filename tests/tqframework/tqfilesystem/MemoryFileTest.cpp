#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace TQ;

namespace
{
const char kTen[] = "0123456789";
}

TEST(MemoryFile, ShortReadCopiesWhatIsLeftAndFails)
{
    MemoryFile file(kTen, 10);
    file.Seek(8);
    char out[4] = {};
    size_t got = 99;
    EXPECT_FALSE(file.Read(out, 4, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(out, 2), "89");
    EXPECT_EQ(file.Tell(), 10u);
    EXPECT_FALSE(file.Read(out, 1, &got));
    EXPECT_EQ(got, 0u);

    file.Seek(20);
    EXPECT_FALSE(file.Read(out, 1, &got));
    EXPECT_EQ(got, 0u);
}

TEST(MemoryFile, FixedSizeKindsRefuseWritesPastTheEnd)
{
    MemoryFile owned(kTen, 10);
    char viewed[11];
    std::memcpy(viewed, kTen, 11);
    MemoryFileNoCopy view(viewed, 10);

    for (IFile* file : {static_cast<IFile*>(&owned), static_cast<IFile*>(&view)})
    {
        file->Seek(8);
        EXPECT_FALSE(file->Write("abcde", 5));
        EXPECT_EQ(std::string(file->GetPointerConst(), 10), "0123456789");
        file->Seek(2);
        EXPECT_TRUE(file->Write("xy", 2));
        EXPECT_EQ(std::string(file->GetPointerConst(), 10), "01xy456789");
        EXPECT_FALSE(file->Write(L"w", sizeof(wchar_t)));
        EXPECT_FALSE(file->Open("anything", IFile::FILE_READ));
    }
    EXPECT_EQ(view.GetPointer(), nullptr);
    EXPECT_EQ(view.GetPointerConst(), viewed);
    EXPECT_NE(owned.GetPointer(), nullptr);
}

TEST(MemoryFileAppenable, GrowsToTheNextPowerOfTwoAboveTheEnd)
{
    MemoryFileAppenable file;
    EXPECT_EQ(file.GetCapacity(), 50u);
    const std::string sixty(60, 'a');
    ASSERT_TRUE(file.Write(sixty.data(), 60));
    EXPECT_EQ(file.GetSize(), 60u);
    EXPECT_EQ(file.GetCapacity(), 64u);
    ASSERT_TRUE(file.Write("bbbb", 4));
    EXPECT_EQ(file.GetSize(), 64u);
    EXPECT_EQ(file.GetCapacity(), 128u);

    // Writing inside the content overwrites and keeps the size.
    file.Seek(2);
    ASSERT_TRUE(file.Write("xyz", 3));
    EXPECT_EQ(file.GetSize(), 64u);
    EXPECT_EQ(std::string(file.GetPointerConst(), 6), "aaxyza");
}

TEST(MemoryFileAppenable, AdoptsAMallocBuffer)
{
    char* data = static_cast<char*>(std::malloc(3));
    std::memcpy(data, "abc", 3);
    MemoryFileAppenable file(data, 3);
    EXPECT_EQ(file.GetSize(), 3u);
    file.Seek(3);
    ASSERT_TRUE(file.Write("d", 1));
    EXPECT_EQ(std::string(file.GetPointerConst(), 4), "abcd");
}

TEST(DiskFile, ModesMapToTheirCLettersAndInvalidModesFail)
{
    const struct
    {
        IFile::MODE mode;
        const char* text;
    } cases[] = {{IFile::FILE_READ, "rb"},         {IFile::FILE_WRITE, "wb"},        {IFile::FILE_APPEND, "ab"},
                 {IFile::FILE_APPEND_PLUS, "a+b"}, {IFile::FILE_READ_UPDATE, "r+b"}, {IFile::FILE_WRITE_UPDATE, "w+b"},
                 {IFile::FILE_APPEND_UPDATE, "a+b"}};
    for (const auto& c : cases)
        EXPECT_STREQ(DiskFile::ModeText(c.mode), c.text);

    ZvTest::TempDir dir;
    DiskFile invalid(dir / "x.bin", static_cast<IFile::MODE>(7));
    EXPECT_FALSE(invalid.Valid());
    DiskFile missing(dir / "missing.bin", IFile::FILE_READ);
    EXPECT_FALSE(missing.Valid());

    // A file that did not open fails its reads and writes instead of crashing.
    char byte = 0;
    size_t got = 1;
    EXPECT_FALSE(missing.Read(&byte, 1, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(missing.Write("x", 1));
    EXPECT_FALSE(missing.Write(L"x", sizeof(wchar_t)));
    missing.Seek(3);
    missing.Flush();
    EXPECT_EQ(missing.Tell(), 0u);
    EXPECT_EQ(missing.GetSize(), 0u);
}

TEST(DiskFile, WritesReadsSizesAndAppendsKeepContent)
{
    ZvTest::TempDir dir;
    const auto path = dir / "file.bin";
    {
        DiskFile file(path, IFile::FILE_WRITE);
        ASSERT_TRUE(file.Valid());
        EXPECT_TRUE(file.Write("hello", 5));
        EXPECT_EQ(file.GetPointerConst(), nullptr);
    }
    {
        DiskFile file(path, IFile::FILE_APPEND_UPDATE);
        ASSERT_TRUE(file.Valid());
        EXPECT_TRUE(file.Write(" world", 6));
    }
    DiskFile file(path, IFile::FILE_READ);
    ASSERT_TRUE(file.Valid());
    file.Seek(3);
    EXPECT_EQ(file.GetSize(), 11u);
    EXPECT_EQ(file.Tell(), 3u);
    char out[20] = {};
    size_t got = 0;
    EXPECT_FALSE(file.Read(out, 20, &got));
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(std::string(out, got), "lo world");
}

TEST(DiskFile, OpensUtf8Paths)
{
    ZvTest::TempDir dir;
    const auto path = dir / "Zellkern \xC3\xA9t\xC3\xA9 \xE6\xB8\xAC.bin";
    DiskFile file(path, IFile::FILE_WRITE);
    ASSERT_TRUE(file.Valid());
    file.Write("1", 1);
    file.Flush();
    std::ifstream check(path.string());
    EXPECT_TRUE(check.good());
}
