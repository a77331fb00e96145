#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include "ZipTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TQ;

// The build packs assets/ into data.tq in the build folder, where the tests run.
TEST(ResourceArchive, BuildPacksAScrambledDataTq)
{
    const FileHandle file(std::make_shared<DiskFile>("data.tq", IFile::FILE_READ), "data.tq");
    ASSERT_TRUE(file.Valid()) << "data.tq is missing from the build folder";

    ZipReader archive(file, GetResourceArchiveKey().c_str());
    ASSERT_TRUE(archive.IsValid());
    EXPECT_EQ(ZvTest::Content(archive.OpenFile("buildInfo.txt")).rfind("BUILD: ", 0), 0u);

    ZvTest::LogCapture quiet;
    ZipReader wrongKey(file, "not the key");
    EXPECT_FALSE(wrongKey.FileExists("buildInfo.txt"));
}

TEST(ResourceArchive, KeyIsASetting)
{
    const std::string original = GetResourceArchiveKey();
    EXPECT_EQ(original.size(), 22u);
    SetResourceArchiveKey("another");
    EXPECT_EQ(GetResourceArchiveKey(), "another");
    SetResourceArchiveKey(original);
}
