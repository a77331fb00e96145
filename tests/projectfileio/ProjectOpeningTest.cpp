#include "StandardProjectFixture.h"

#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectOpening.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <boost/filesystem/operations.hpp>

using namespace ProjectIO;
using ZvTest::StandardProjectTest;
namespace fs = boost::filesystem;

namespace
{
void Touch(const fs::path& file, const std::string& content = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file.string()) << content;
}
} // namespace

TEST_F(StandardProjectTest, MetadataComesBackFromFolderArchiveOrBackup)
{
    {
        Project project = WriteProject("meta", glm::ivec3(8, 8, 8), 0, 1);
        project.SetVoxelUnit("mm");
    }
    const fs::path archive = m_dir / "meta" / "meta.zvm";
    const fs::path backup = m_dir / "meta" / "meta.bak";
    const fs::path working = GetWorkingDatabaseFolder(m_dir / "meta", "meta");
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(working));

    // Folder missing, archive valid: unpacked, and the archive becomes the backup.
    {
        Project project = OpenProject(m_dir / "meta");
        EXPECT_EQ(project.GetVoxelUnit(), "mm");
        EXPECT_EQ(ReadBytes(backup), ReadBytes(archive));
        project.SetVoxelUnit("nm");
    }
    EXPECT_EQ(OpenProject(m_dir / "meta").GetVoxelUnit(), "nm");

    // Folder present (a crash left it behind): it is used as it stands.
    {
        Project project = OpenProject(m_dir / "meta");
        project.SetVoxelUnit("um");
        // A closed database is not packed on close: the folder stays.
        project.GetDBAccessor().Close();
    }
    ASSERT_TRUE(fs::exists(working));
    fs::remove(archive);
    EXPECT_EQ(OpenProject(m_dir / "meta").GetVoxelUnit(), "um");

    // Archive damaged, backup valid: the backup serves and stays as it was.
    const std::string backupBytes = ReadBytes(backup);
    WriteBytes(archive, "not an archive");
    EXPECT_EQ(OpenProject(m_dir / "meta").GetVoxelUnit(), "nm");
    EXPECT_EQ(ReadBytes(backup), backupBytes);

    // Nothing at all: a new database with the default experiment only.
    fs::remove(archive);
    fs::remove(backup);
    Project fresh = OpenProject(m_dir / "meta");
    EXPECT_EQ(fresh.GetVoxelUnit(), "??");
    EXPECT_EQ(fresh.GetCurrentExperiment(), "default");
}

// An archive that is there but cannot be read is said, kept beside under a name of
// its own and never packed over; the project opens with the backup's metadata, or
// with defaults only after saying so.
TEST_F(StandardProjectTest, AnArchiveThatCannotBeReadIsKeptBesideAndSaid)
{
    {
        Project project = WriteProject("meta", glm::ivec3(8, 8, 8), 0, 1);
        project.SetVoxelUnit("mm");
    }
    const fs::path archive = m_dir / "meta" / "meta.zvm";
    const fs::path backup = m_dir / "meta" / "meta.bak";
    const std::string good = ReadBytes(archive);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool withBackup;
        const char* unit;
        const char* says;
    };
    const Case cases[] = {
        {"emptied, no backup", std::string(), false, "??", "the project opens with default metadata"},
        {"cut, no backup", good.substr(0, good.size() / 2), false, "??", "the project opens with default metadata"},
        {"overwritten, with a backup", "not an archive", true, "mm", "the metadata were read from the backup"},
        {"emptied, with a backup", std::string(), true, "mm", "the metadata were read from the backup"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(m_dir / "meta"))
            if (entry.path().filename().string().rfind("meta.zvm.damaged", 0) == 0)
                fs::remove(entry.path());
        fs::remove(backup);
        if (c.withBackup)
            WriteBytes(backup, good);
        WriteBytes(archive, c.bytes);
        {
            ZvTest::LogCapture log;
            Project project = OpenProject(m_dir / "meta");
            EXPECT_EQ(project.GetVoxelUnit(), c.unit);
            EXPECT_TRUE(log.Contains("The metadata archive " + archive.string() + " of ")) << log.Text();
            EXPECT_TRUE(log.Contains("could not be read; it is kept as " + archive.string() + ".damaged"))
                << log.Text();
            EXPECT_TRUE(log.Contains(c.says)) << log.Text();
            project.SetVoxelSize(glm::vec3(3.0f));
        }
        // The damaged file stays as it was; the archive is a whole one again.
        EXPECT_EQ(ReadBytes(archive.string() + ".damaged"), c.bytes);
        Project reopened = OpenProject(m_dir / "meta");
        EXPECT_EQ(reopened.GetVoxelUnit(), c.unit);
        EXPECT_FLOAT_EQ(reopened.GetVoxelSize().x, 3.0f);
        reopened.Close();
        WriteBytes(archive, good);
    }
    // A second damaged archive takes a name of its own beside the first.
    WriteBytes(archive.string() + ".damaged", "first");
    WriteBytes(archive, "second");
    OpenProject(m_dir / "meta").Close();
    EXPECT_EQ(ReadBytes(archive.string() + ".damaged"), "first");
    EXPECT_EQ(ReadBytes(archive.string() + ".damaged-2"), "second");
}

// A process whose open project is replaced by another process (its folder moved
// aside, a new one put in its place) writes nothing over the new project when it
// closes, and says so.
TEST_F(StandardProjectTest, AProjectReplacedWhileOpenLeavesTheNewProjectsMetadata)
{
    {
        Project project = WriteProject("swap", glm::ivec3(8, 8, 8), 0, 1);
        project.SetVoxelUnit("mm");
    }
    fs::create_directories(m_dir / "stage");
    fs::copy(m_dir / "swap", m_dir / "stage" / "swap", fs::copy_options::recursive);
    {
        Project successor = OpenProject(m_dir / "stage" / "swap");
        successor.SetVoxelUnit("nm");
    }
    Project open = OpenProject(m_dir / "swap");
    ASSERT_EQ(open.GetVoxelUnit(), "mm");
    open.SetVoxelUnit("um");
    fs::rename(m_dir / "swap", m_dir / "replaced");
    fs::rename(m_dir / "stage" / "swap", m_dir / "swap");
    const std::string successorArchive = ReadBytes(m_dir / "swap" / "swap.zvm");
    {
        ZvTest::LogCapture log;
        open.Close();
        EXPECT_TRUE(log.Contains("The project " + (m_dir / "swap" / "swap.zvg").string() +
                                 " was replaced by another one while it was open here"))
            << log.Text();
    }
    EXPECT_EQ(ReadBytes(m_dir / "swap" / "swap.zvm"), successorArchive);
    EXPECT_EQ(OpenProject(m_dir / "swap").GetVoxelUnit(), "nm");
    EXPECT_FALSE(fs::exists(GetWorkingDatabaseFolder(m_dir / "replaced", "swap")));
}

TEST_F(StandardProjectTest, ArchivesWithNestedOrUnsafeMembersAreNotUnpacked)
{
    {
        Project project = WriteProject("zip", glm::ivec3(8, 8, 8), 0, 1);
        project.SetVoxelUnit("mm");
    }
    // A hand-made archive whose member climbs out of the database folder.
    const fs::path archive = m_dir / "zip" / "zip.zvm";
    {
        TQ::FileHandle out = TQ::FileSystem::OpenFile(archive, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
        ZipWriter writer(out);
        auto payload = std::make_shared<TQ::MemoryFile>("escape", 6);
        writer.AddFile("../escaped.txt", TQ::FileHandle(payload, "escaped.txt"), 0);
    }
    Project project = OpenProject(m_dir / "zip");
    EXPECT_EQ(project.GetVoxelUnit(), "??");
    EXPECT_FALSE(fs::exists(GetWorkingDatabaseFolder(m_dir / "zip", "zip").parent_path() / "escaped.txt"));
}

TEST_F(StandardProjectTest, OneImplementationPerProjectWhateverTheSpelling)
{
    WriteProject("shared", glm::ivec3(8, 8, 8), 0, 1);
    Project byFolder = OpenProject(m_dir / "shared");
    Project byFile = OpenProject(m_dir / "shared" / "." / "shared.zvg");
    EXPECT_EQ(byFolder.GetImplementation(), byFile.GetImplementation());
    EXPECT_TRUE(WasProjectFileOpened(m_dir / "shared"));
    const ProjectImplInterface* first = byFolder.GetImplementation().get();
    byFolder = Project(nullptr);
    byFile = Project(nullptr);
    EXPECT_FALSE(WasProjectFileOpened(m_dir / "shared"));
    Project again = OpenProject(m_dir / "shared");
    EXPECT_EQ(again.GetStatus(), PS_VALID);
    (void)first;
}

TEST_F(StandardProjectTest, FindProjectFileResolvesFilesAndFolders)
{
    Touch(m_dir / "one" / "A.zvg");
    Touch(m_dir / "two" / "A.zvg");
    Touch(m_dir / "two" / "B.zvg");
    Touch(m_dir / "ims" / "A.ims");
    Touch(m_dir / "X" / "X.ims");
    Touch(m_dir / "X" / "A.zvg");
    Touch(m_dir / "many" / "A.zvg");
    Touch(m_dir / "many" / "B.zvg");
    Touch(m_dir / "many" / "C.ims");
    fs::create_directories(m_dir / "empty");

    struct Case
    {
        fs::path path;
        bool found;
        std::string name;
        fs::path folder;
        bool imaris;
    };
    const std::vector<Case> cases = {
        {m_dir / "P" / "N" / "N.zvg", true, "N", m_dir / "P" / "N", false},
        {m_dir / "P" / "N.ims", true, "N", m_dir / "P", true},
        {m_dir / "one", true, "A", m_dir / "one", false},
        {m_dir / "two", false, "", {}, false},
        {m_dir / "ims", true, "A", m_dir / "ims", true},
        {m_dir / "X", true, "X", m_dir / "X", true},
        {m_dir / "many", false, "", {}, false},
        {m_dir / "empty", false, "", {}, false},
        {"no/such/relative.zvg", false, "", {}, false},
    };
    for (const Case& c : cases)
    {
        fs::path folder;
        std::string name;
        bool imaris = false;
        EXPECT_EQ(FindProjectFile(c.path, folder, name, &imaris), c.found) << c.path;
        if (!c.found)
            continue;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(imaris, c.imaris) << c.path;
    }

    WriteProject("real", glm::ivec3(8, 8, 8), 0, 1);
    EXPECT_TRUE(IsAProjectFile(m_dir / "real"));
    EXPECT_FALSE(IsAProjectFile(m_dir / "one")); // "x" is no block file
    CreateProject(m_dir.Path(), "m.zvk", true).Init(UINT8, SingleChannel, glm::ivec3(4, 4, 4), 1, 0);
    Touch(m_dir / "maskdir" / "maskdir.zvg", ReadBytes(m_dir / "m.zvk"));
    EXPECT_FALSE(IsAProjectFile(m_dir / "maskdir"));
}

TEST_F(StandardProjectTest, CreateProjectReplacesOnlyProjects)
{
    {
        Project old = WriteProject("again", glm::ivec3(8, 8, 8), 0, 1);
        old.SetVoxelUnit("mm");
    }
    Touch(m_dir / "again" / "stray.txt");
    {
        // The earlier project goes; the user's file beside it stays.
        Project project = CreateProject(m_dir.Path(), "again");
        EXPECT_TRUE(fs::exists(m_dir / "again" / "stray.txt"));
        EXPECT_FALSE(fs::exists(m_dir / "again" / "again.zvm"));
        EXPECT_EQ(project.GetVoxelUnit(), "??");
        EXPECT_TRUE(fs::exists(BlockFile("again")));
    }

    Touch(m_dir / "documents" / "thesis.txt");
    Touch(m_dir / "plain.txt");
    // An empty block file beside the user's notes is no project.
    Touch(m_dir / "scan" / "scan.zvg");
    Touch(m_dir / "scan" / "README.txt");
    const std::vector<std::pair<fs::path, std::string>> refused = {
        {m_dir.Path(), ""},      {m_dir.Path(), "."},         {m_dir.Path(), ".."},
        {m_dir.Path(), "a/b"},   {m_dir.Path(), "a\\b"},      {m_dir.Path(), "/abs"},
        {m_dir.Path(), "documents"}, {m_dir.Path(), "plain.txt"}, {m_dir.Path(), "scan"},
    };
    for (const auto& [parent, name] : refused)
    {
        Project project = CreateProject(parent, name);
        EXPECT_FALSE(project.GetImplementation() &&
                     static_cast<ProjectImplStandard&>(*project.GetImplementation()).GetBlockFile().Valid())
            << name;
    }
    EXPECT_TRUE(fs::exists(m_dir / "documents" / "thesis.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "plain.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "scan" / "README.txt"));
    EXPECT_TRUE(fs::exists(m_dir / "scan" / "scan.zvg"));

    // Mask mode makes one file and nothing else.
    Project mask = CreateProject(m_dir.Path(), "m.zvk", true);
    EXPECT_TRUE(fs::is_regular_file(m_dir / "m.zvk"));
    EXPECT_FALSE(fs::exists(GetWorkingDatabaseFolder(m_dir.Path(), "m.zvk")));
}
