#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/VfsFile.h"

#include "ZipTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <cctype>
#include <optional>
#include <stdexcept>

using namespace TQ;
using namespace ZvTest;
namespace fs = boost::filesystem;

// The search lists are process-wide and only grow, so every test uses names of its own.
namespace
{
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points HOME and the XDG folders at a temporary profile for one test.
class Profile
{
public:
    Profile()
    {
        for (const char* name : kVariables)
        {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", (m_temp / "home").c_str(), 1);
        fs::create_directories(m_temp / "home");
    }
    ~Profile()
    {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    const TempDir& Temp() const { return m_temp; }
    fs::path Home() const { return m_temp / "home"; }

private:
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                                 "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR", "XDG_MUSIC_DIR",
                                                 "XDG_DOCUMENTS_DIR", "TMPDIR"};
    TempDir m_temp;
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

ZipReaderPtr AddArchive(const TempDir& temp, const std::string& fileName, const std::function<void(ZipWriter&)>& fill)
{
    const fs::path path = temp / fileName;
    {
        FileHandle target(std::make_shared<DiskFile>(path, IFile::FILE_WRITE), path);
        ZipWriter writer(target);
        fill(writer);
    }
    auto archive = std::make_shared<ZipReader>(FileHandle(std::make_shared<DiskFile>(path, IFile::FILE_READ), path));
    FileSystem::AddArchive(archive);
    return archive;
}
} // namespace

TEST(FileSystem, KnownLocationsFollowTheEnvironment)
{
    Profile profile;
    const fs::path home = profile.Home();
    WriteText(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const std::pair<Location::Type, fs::path> defaults[] = {
        {Location::RoamingAppData, home / ".config"}, {Location::LocalAppData, home / ".local/share"},
        {Location::ProgramData, home / ".local/state"}, {Location::UserPictures, home / "Bilder"},
        {Location::UserVideos, home / "Videos"},       {Location::UserMusic, home / "Music"},
        {Location::Documents, home / "Documents"},    {Location::User, home},
        {Location::Temp, "/tmp"},                     {Location::ProgramFiles, "/opt"},
    };
    for (const auto& [location, base] : defaults)
        EXPECT_EQ(FileSystem::GetAbsolutePath("f.txt", location), base / "Zovista" / "f.txt") << location;

    setenv("XDG_DATA_HOME", (profile.Temp() / "data").c_str(), 1);
    setenv("XDG_VIDEOS_DIR", (profile.Temp() / "films").c_str(), 1);
    setenv("TMPDIR", (profile.Temp() / "tmp").c_str(), 1);
    EXPECT_EQ(FileSystem::GetAbsolutePath("f", Location::LocalAppData), profile.Temp() / "data/Zovista/f");
    EXPECT_EQ(FileSystem::GetAbsolutePath("f", Location::UserVideos), profile.Temp() / "films/Zovista/f");
    EXPECT_EQ(FileSystem::GetAbsolutePath("f", Location::Temp), profile.Temp() / "tmp/Zovista/f");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(FileSystem::GetAbsolutePath("f", Location::LocalAppData), home / ".local/share/Zovista/f");

    unsetenv("HOME");
    EXPECT_EQ(FileSystem::GetAbsolutePath("f", Location::RoamingAppData), fs::path("./Zovista/f"));

    EXPECT_EQ(FileSystem::GetAbsolutePath("/abs/x", Location::LocalAppData), fs::path("/abs/x"));
    EXPECT_EQ(FileSystem::GetAbsolutePath("/abs/x", Location::Resources), fs::path("/abs/x"));
    EXPECT_EQ(FileSystem::GetAbsolutePath(fs::current_path().parent_path().filename(), Location::InstallationDir)
                  .parent_path()
                  .parent_path(),
              fs::current_path().parent_path().parent_path());
}

TEST(FileSystem, OpeningUnderKnownLocationsCreatesTheFolders)
{
    Profile profile;
    const fs::path local = profile.Home() / ".local/share/Zovista";
    {
        FileHandle file = FileSystem::OpenFile("new.txt", IFile::FILE_WRITE, Location::LocalAppData);
        ASSERT_TRUE(file.Valid());
        EXPECT_EQ(file.GetPath(), local / "new.txt");
        file.Write("hi", 2);
    }
    EXPECT_EQ(ReadText(local / "new.txt"), "hi");
    EXPECT_TRUE(FileSystem::IsNonEmptyFile("new.txt", Location::LocalAppData));

    EXPECT_TRUE(FileSystem::OpenFile("a/b/c.bin", IFile::FILE_WRITE, Location::ProgramData).Valid());
    EXPECT_TRUE(fs::is_regular_file(profile.Home() / ".local/state/Zovista/a/b/c.bin"));

    // An extension-less name stands for a folder.
    EXPECT_FALSE(FileSystem::OpenFile("cache", IFile::FILE_READ, Location::LocalAppData).Valid());
    EXPECT_TRUE(fs::is_directory(local / "cache"));
    EXPECT_TRUE(FileSystem::IsDirectory("cache", Location::LocalAppData));
    EXPECT_FALSE(FileSystem::IsFile("cache", Location::LocalAppData));

    // Paths relative to the working folder are taken as they are.
    const fs::path relative = fs::relative(local / "new.txt");
    EXPECT_TRUE(FileSystem::OpenFile(relative, IFile::FILE_READ, Location::WorkingDir).Valid());
    EXPECT_EQ(FileSystem::GetAbsolutePath(relative, Location::WorkingDir), fs::absolute(relative));
    EXPECT_TRUE(FileSystem::GetAbsolutePath("no-such-file.txt", Location::WorkingDir).empty());
}

// A handle on a file that could not be opened is returned all the same; every read
// and write through it fails and the typed reads report it.
TEST(FileSystem, AFileThatCannotBeOpenedFailsEveryAccess)
{
    Profile profile;
    FileHandle missing = FileSystem::OpenFile("missing.bin", IFile::FILE_READ, Location::ProgramData);
    ASSERT_FALSE(missing.Valid());
    char byte = 0;
    EXPECT_FALSE(missing.Read(&byte, 1));
    EXPECT_FALSE(missing.Write("x", 1));
    missing.Seek(4);
    missing.Flush();
    EXPECT_EQ(missing.Tell(), 0u);
    EXPECT_EQ(missing.GetSize(), 0u);
    int32_t value = 0;
    EXPECT_THROW(TQSerialisation::ReadInt(missing, value), std::runtime_error);

    // A folder in the file's place cannot be written.
    fs::create_directories(profile.Home() / ".local/state/Zovista/taken.bin");
    FileHandle taken = FileSystem::OpenFile("taken.bin", IFile::FILE_WRITE, Location::ProgramData);
    EXPECT_FALSE(taken.Valid());
    EXPECT_THROW(TQSerialisation::WriteInt(taken, 1), std::runtime_error);
}

// Readers of records ask for the size before every string: the size must follow the
// file, count what a writer still buffers, and leave the reading position alone.
TEST(DiskFile, TheSizeFollowsTheFileInEveryModeAndKeepsThePosition)
{
    TempDir dir;
    const fs::path path = dir.Path() / "grows.bin";
    WriteText(path, "0123456789");

    DiskFile reader(path, IFile::FILE_READ);
    char bytes[4] = {};
    ASSERT_TRUE(reader.Read(bytes, 3));
    EXPECT_EQ(reader.GetSize(), 10u);
    ASSERT_TRUE(reader.Read(bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), "345");

    {
        DiskFile appender(path, IFile::FILE_APPEND);
        ASSERT_TRUE(appender.Write("abcde", 5));
        // Not yet flushed: the writer's own size counts its buffer.
        EXPECT_EQ(appender.GetSize(), 15u);
    }
    // Another writer grew the file under the reader.
    EXPECT_EQ(reader.GetSize(), 15u);
    EXPECT_EQ(reader.Tell(), 6u);
    ASSERT_TRUE(reader.Read(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "6789");

    DiskFile updater(path, IFile::FILE_READ_UPDATE);
    updater.Seek(15);
    ASSERT_TRUE(updater.Write("xy", 2));
    EXPECT_EQ(updater.GetSize(), 17u);
    EXPECT_EQ(updater.Tell(), 17u);
}

TEST(FileSystem, ResourcesComeFromArchivesFirstThenSearchFolders)
{
    TempDir temp;
    WriteText(temp / "search1" / "res1" / "both.txt", "disk");
    WriteText(temp / "search1" / "res1" / "diskonly.txt", "disk only");
    WriteText(temp / "search2" / "res1" / "second.txt", "second folder");
    AddArchive(temp, "first.zip", [](ZipWriter& w) {
        w.AddDirectory("res1/");
        w.AddFile("res1/both.txt", MemoryHandle("first archive"), 8);
        w.AddFile("res1/twice.txt", MemoryHandle("first"), 30);
    });
    AddArchive(temp, "second.zip", [](ZipWriter& w) {
        w.AddDirectory("res1/");
        w.AddFile("res1/twice.txt", MemoryHandle("second"), 0);
    });
    FileSystem::AddResourcesSearchPath((temp / "search1").string());
    FileSystem::AddResourcesSearchPath((temp / "search2").string());

    EXPECT_EQ(Content(FileSystem::OpenFile("res1/both.txt")), "first archive");
    EXPECT_EQ(Content(FileSystem::OpenFile("res1/twice.txt")), "first");
    EXPECT_EQ(Content(FileSystem::OpenFile(std::string("res1/diskonly.txt"))).size(), 9u);
    EXPECT_EQ(FileSystem::OpenFile("res1/second.txt").GetPath(), temp / "search2/res1/second.txt");
    EXPECT_EQ(FileSystem::GetAbsolutePath("res1/both.txt", Location::Resources), fs::path("res1/both.txt"));
    EXPECT_EQ(FileSystem::GetAbsolutePath("res1/diskonly.txt", Location::Resources), temp / "search1/res1/diskonly.txt");
    EXPECT_TRUE(FileSystem::IsFile("res1/twice.txt"));
    EXPECT_TRUE(FileSystem::IsDirectory("res1"));
    EXPECT_TRUE(FileSystem::IsNonEmptyFile("res1/twice.txt"));

    const FileHandle missing = FileSystem::OpenFile("res1/none.txt");
    EXPECT_FALSE(missing.Valid());
    EXPECT_TRUE(missing.GetPath().empty());
    EXPECT_TRUE(FileSystem::GetAbsolutePath("res1/none.txt", Location::Resources).empty());

    // Nothing is ever written or created under Resources.
    EXPECT_FALSE(FileSystem::OpenFile("res1/new.txt", IFile::FILE_WRITE).Valid());
    EXPECT_FALSE(FileSystem::Rename("res1/diskonly.txt", "res1/moved.txt", Location::Resources));
    FileSystem::Delete("res1/diskonly.txt", Location::Resources);
    {
        LogCapture log;
        FileSystem::Copy(temp / "search1/res1/both.txt", Location::WorkingDir, "res1/copied.txt", Location::Resources);
        EXPECT_TRUE(log.Contains("W: Copy: cannot open res1/copied.txt for writing")) << log.Text();
    }
    EXPECT_TRUE(fs::exists(temp / "search1/res1/diskonly.txt"));
    EXPECT_FALSE(fs::exists(temp / "search1/res1/moved.txt"));
    EXPECT_FALSE(fs::exists(temp / "search1/res1/copied.txt"));
    EXPECT_FALSE(fs::exists(temp / "search1/res1/new.txt"));

    // Archive members report their archive's time.
    const std::time_t archiveTime = fs::last_write_time(temp / "first.zip");
    std::time_t t1 = 1, t2 = 2, t3 = 3;
    FileSystem::GetTimes("res1/both.txt", t1, t2, t3);
    EXPECT_EQ(t1, archiveTime);
    EXPECT_EQ(t2, archiveTime);
    EXPECT_EQ(t3, archiveTime);
    t1 = 7;
    FileSystem::GetTimes("res1/nowhere.txt", t1, t2, t3);
    EXPECT_EQ(t1, 7);
}

TEST(FileSystem, ListsFoldersWithWildcards)
{
    TempDir temp;
    for (const char* name : {"a.txt", "bb.txt", "noext", "c.tif"})
        WriteText(temp / "disk" / name, "x");
    fs::create_directories(temp / "disk" / "sub");
    AddArchive(temp, "list.zip", [](ZipWriter& w) {
        w.AddDirectory("listed/");
        w.AddDirectory("listed/inner/");
        w.AddFile("listed/z.txt", MemoryHandle("z"), 0);
        w.AddFile("listed/m.txt", MemoryHandle("m"), 0);
        w.AddFile("listed/inner/deep.txt", MemoryHandle("d"), 0);
    });
    WriteText(temp / "lsearch" / "insearch" / "s.txt", "s");
    FileSystem::AddResourcesSearchPath((temp / "lsearch").string());

    struct Case
    {
        std::string pattern;
        std::vector<std::string> expected; // sorted
    };
    const std::string disk = (temp / "disk").string();
    const Case cases[] = {
        {disk + "/*", {"a.txt", "bb.txt", "c.tif", "noext", "sub"}},
        {disk + "/*.txt", {"a.txt", "bb.txt"}},
        {disk + "/?.txt", {"a.txt"}},
        {disk + "/?bb.txt", {}},
        {disk + "/*.TXT", {}},
        {"listed/*.txt", {"m.txt", "z.txt"}}, // member files only, not the folder inside
        {"listed/*", {"m.txt", "z.txt"}},
        {"insearch/*", {"s.txt"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        EXPECT_TRUE(FileSystem::GetFileList(c.pattern, names)) << c.pattern;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected) << c.pattern;
    }

    std::vector<std::string> kept = {"keep"};
    EXPECT_FALSE(FileSystem::GetFileList((temp / "nowhere" / "*").string(), kept));
    EXPECT_EQ(kept, std::vector<std::string>{"keep"});

    std::vector<std::string> sorted;
    EXPECT_TRUE(FileSystem::GetFileList(disk + "/*", sorted, true));
    EXPECT_EQ(sorted.size(), 5u);
}

TEST(FileSystem, CopiesRenamesAndDeletesTrees)
{
    Profile profile;
    const fs::path source = profile.Temp() / "tree";
    WriteText(source / "top.txt", "top");
    WriteText(source / "sub" / "inner.txt", "inner");
    fs::create_directories(source / "sub" / "empty");
    fs::create_directories(source / "hollow");

    FileSystem::Copy(source, Location::WorkingDir, "copied", Location::LocalAppData);
    const fs::path local = profile.Home() / ".local/share/Zovista";
    // The destination's parent (the application folder) does not exist yet: only files arrive.
    EXPECT_EQ(ReadText(local / "copied/sub/inner.txt"), "inner");

    FileSystem::Copy(source, Location::WorkingDir, "again", Location::LocalAppData);
    EXPECT_EQ(ReadText(local / "again/top.txt"), "top");
    EXPECT_TRUE(fs::is_directory(local / "again/sub/empty"));
    EXPECT_TRUE(fs::is_directory(local / "again/hollow"));

    // A member of an archive copies out.
    TempDir temp;
    AddArchive(temp, "copy.zip", [](ZipWriter& w) { w.AddFile("copyme.bin", MemoryHandle("member"), 30); });
    FileSystem::Copy("copyme.bin", Location::Resources, profile.Temp() / "out.bin", Location::WorkingDir);
    EXPECT_EQ(ReadText(profile.Temp() / "out.bin"), "member");

    EXPECT_TRUE(FileSystem::Rename("again/top.txt", "again/moved.txt", Location::LocalAppData));
    EXPECT_EQ(ReadText(local / "again/moved.txt"), "top");
    EXPECT_TRUE(FileSystem::Rename("again/moved.txt", "again/sub/inner.txt", Location::LocalAppData)); // replaces
    EXPECT_EQ(ReadText(local / "again/sub/inner.txt"), "top");
    EXPECT_FALSE(FileSystem::Rename("again/gone.txt", "again/x.txt", Location::LocalAppData));

    FileSystem::Delete("again", Location::LocalAppData);
    EXPECT_FALSE(fs::exists(local / "again"));
    FileSystem::Delete(profile.Temp() / "out.bin", Location::WorkingDir);
    EXPECT_FALSE(fs::exists(profile.Temp() / "out.bin"));

    EXPECT_FALSE(FileSystem::MkDir(profile.Temp() / "missing" / "child"));
    EXPECT_FALSE(fs::exists(profile.Temp() / "missing"));
    EXPECT_TRUE(FileSystem::MkDir(profile.Temp() / "made"));
    EXPECT_FALSE(FileSystem::MkDir(profile.Temp() / "made"));

    FileSystem::GrantAllUsersFilePermission(profile.Temp() / "made");
    FileSystem::GrantAllUsersFilePermission(source / "top.txt");
    EXPECT_EQ(static_cast<int>(fs::status(profile.Temp() / "made").permissions()), 0775);
    EXPECT_EQ(static_cast<int>(fs::status(source / "top.txt").permissions()), 0664);
}

TEST(FileSystem, SmallTextHelpers)
{
    const std::string now = FileSystem::GenDateTimeSecStr();
    ASSERT_EQ(now.size(), 19u) << now;
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(std::string(1, now[i]), i == 10 ? "_" : (i == 4 || i == 7 || i == 13 || i == 16) ? "-"
                                                      : std::isdigit(static_cast<unsigned char>(now[i])) ? std::string(1, now[i])
                                                                                                        : "digit")
            << now;
    EXPECT_EQ(FileSystem::GetNativeParentPathString("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(FileSystem::GetNativeParentPathString("c.txt"), "/");
    EXPECT_EQ(FileSystem::GetPathFromBytes("caf\xC3\xA9"), fs::path("caf\xC3\xA9"));
    EXPECT_THROW(FileSystem::GetPathFromBytes("\xFF"), std::range_error);

    LogCapture log;
    FileSystem::DumpSystemPaths();
    EXPECT_TRUE(log.Contains("I: LocalAppData: "));
    EXPECT_TRUE(log.Contains(std::string(74, '-')));
}

TEST(VfsFile, ReadsAFontFromAnArchiveThroughCStreamCallbacks)
{
    const fs::path fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string font = fs::exists(fontPath) ? ReadText(fontPath) : std::string("\0\1\0\0font", 8);
    TempDir temp;
    AddArchive(temp, "fonts.zip", [&](ZipWriter& w) {
        w.AddDirectory("vfsfonts/");
        w.AddFile("vfsfonts/Sans.ttf", MemoryHandle(font), 8);
    });

    std::FILE* stream = VfsFileOpen("vfsfonts/Sans.ttf", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(VfsFileSeek(stream, 0, 2), 0);
    EXPECT_EQ(VfsFileTell(stream), static_cast<long>(font.size()));
    char bytes[4] = {};
    EXPECT_EQ(VfsFileRead(bytes, 1, 4, stream), 0u); // at the end
    EXPECT_EQ(VfsFileSeek(stream, -4, 2), 0);
    EXPECT_EQ(VfsFileRead(bytes, 1, 4, stream), 4u);
    EXPECT_EQ(std::string(bytes, 4), font.substr(font.size() - 4));
    EXPECT_EQ(VfsFileSeek(stream, 0, 0), 0);
    EXPECT_EQ(VfsFileSeek(stream, 2, 1), 0);
    EXPECT_EQ(VfsFileTell(stream), 2);
    EXPECT_EQ(VfsFileSeek(stream, 0, 7), 1);
    EXPECT_EQ(VfsFileSeek(stream, -100, 0), 1);
    EXPECT_EQ(VfsFileTell(stream), 2);
    EXPECT_EQ(VfsFileClose(stream), 0);

    EXPECT_EQ(VfsFileOpen("vfsfonts/missing-font.ttf", "rb"), nullptr);

    // A genuine C stream is closed by the C library.
    std::FILE* genuine = std::fopen((temp / "fonts.zip").c_str(), "rb");
    ASSERT_NE(genuine, nullptr);
    EXPECT_EQ(VfsFileClose(genuine), 0);

    // "a+" appends and reads a disk file.
    const fs::path disk = temp / "append.txt";
    WriteText(disk, "ab");
    std::FILE* append = VfsFileOpen(disk.c_str(), "a+");
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(VfsFileClose(append), 0);
}
