#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/ResourceArchive.h"
#include "tqframework/tqfilesystem/ResourceArchiveKey.h"
#include "tqframework/tqfilesystem/ZipReader.h"

#include "ZipTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A layout of folders as users have them: a build tree, an installation, and a
// script's own folder far from both. Each row puts the archive in some of the places
// and names the one that must be chosen.
TEST(ResourceArchive, TheFirstPlaceThatHoldsTheArchiveIsChosen)
{
    ZvTest::TempDir dir;
    const boost::filesystem::path root = boost::filesystem::canonical(dir.Path());
    const boost::filesystem::path build = root / "build" / "release";
    const boost::filesystem::path library = build / "libpyZovista.so";
    const boost::filesystem::path engineProgram = build / "bin" / "zovista";
    const boost::filesystem::path python = root / "usr" / "bin" / "python3";
    const boost::filesystem::path scripts = root / "home" / "user" / "scripts";
    for (const auto& folder : {build / "bin", build / "python", python.parent_path(), scripts})
        boost::filesystem::create_directories(folder);

    const struct
    {
        const char* what;
        boost::filesystem::path workingFolder, hostProgram, engineLibrary;
        std::vector<boost::filesystem::path> archives;
        boost::filesystem::path chosen; // empty: none opens
    } rows[] = {
        {"the engine started from its build's bin folder", build / "bin", engineProgram, engineProgram,
         {build / "data.tq"}, build / "bin" / ".." / "data.tq"},
        {"the engine started from elsewhere", scripts, engineProgram, engineProgram, {build / "data.tq"},
         build / "bin" / ".." / "data.tq"},
        {"a script in the module's folder", build / "python", python, library, {build / "data.tq"},
         build / "python" / ".." / "data.tq"},
        {"a script in a folder of its own", scripts, python, library, {build / "data.tq"}, build / "data.tq"},
        {"a library installed one level below its archive", scripts, python, build / "lib" / "libpyZovista.so",
         {build / "data.tq"}, build / "data.tq"},
        {"the working folder's own archive comes first", scripts, python, library,
         {scripts / "data.tq", build / "data.tq"}, scripts / "data.tq"},
        {"the working folder's parent comes before it", scripts, python, library,
         {scripts.parent_path() / "data.tq", scripts / "data.tq"}, scripts / ".." / "data.tq"},
        {"the host's installation comes before the library", scripts, python, library,
         {root / "usr" / "data.tq", build / "data.tq"}, root / "usr" / "data.tq"},
        {"no archive anywhere", scripts, python, library, {}, {}},
        {"a folder named like the archive is no archive", scripts, python, library, {}, {}},
    };
    for (const auto& row : rows)
    {
        for (const auto& archive : row.archives)
            boost::filesystem::copy_file("data.tq", archive, boost::filesystem::copy_options::overwrite_existing);
        if (std::string(row.what).find("folder named") != std::string::npos)
            boost::filesystem::create_directory(build / "data.tq");

        boost::filesystem::path chosen = "unset";
        const FileHandle archive =
            OpenResourceArchive(ResourceArchivePlaces(row.workingFolder, row.hostProgram, row.engineLibrary), &chosen);
        EXPECT_EQ(archive.Valid(), !row.chosen.empty()) << row.what;
        EXPECT_EQ(boost::filesystem::weakly_canonical(chosen), boost::filesystem::weakly_canonical(row.chosen))
            << row.what << ": " << chosen;
        if (archive.Valid())
        {
            EXPECT_TRUE(ZipReader(archive, GetResourceArchiveKey().c_str()).FileExists("buildInfo.txt")) << row.what;
        }

        for (const auto& archive : row.archives)
            boost::filesystem::remove(archive);
        boost::filesystem::remove(build / "data.tq");
    }
}

TEST(ResourceArchive, PlacesKeepTheStartUpOrderAndAddTheLibrarysFolders)
{
    const std::vector<boost::filesystem::path> expected = {"/w/s/../data.tq", "/w/s/data.tq", "/usr/data.tq",
                                                           "/b/r/data.tq", "/b/data.tq"};
    EXPECT_EQ(ResourceArchivePlaces("/w/s", "/usr/bin/python3", "/b/r/libpyZovista.so"), expected);
    // A program that is its own engine library adds no place twice; unknown ones add none.
    EXPECT_EQ(ResourceArchivePlaces("/w/s", "/b/r/bin/zovista", "/b/r/bin/zovista"),
              (std::vector<boost::filesystem::path>{"/w/s/../data.tq", "/w/s/data.tq", "/b/r/data.tq",
                                                    "/b/r/bin/data.tq"}));
    EXPECT_EQ(ResourceArchivePlaces("/w/s", "", ""),
              (std::vector<boost::filesystem::path>{"/w/s/../data.tq", "/w/s/data.tq"}));
}
