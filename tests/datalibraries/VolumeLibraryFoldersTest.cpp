#include "LibraryFolderFixture.h"

#include "datalibraries/VolumeLibrary.h"

#include <json/json.h>

namespace
{
using Entry = VolumeLibrary::LibraryEntry;
using Folders = std::vector<std::string>;

Entry EntryInFolder(const std::string& name, const std::string& folder, bool mandatory = false)
{
    Entry entry;
    entry.name = name;
    entry.path = "/p/" + name + ".zvg";
    entry.displayPath = folder;
    entry.mandatory = mandatory;
    return entry;
}

class VolumeLibraryFoldersTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        m_library.ReloadLibrary();
    }
    // Entries in Lab, Lab\Mouse, Lab2 and Laboratory, one of them mandatory.
    void AddLabEntries()
    {
        for (const char* folder : {"Lab", "Lab\\Mouse", "Lab2", "Laboratory"})
            m_library.AddFolder(folder);
        m_library.PutEntry(EntryInFolder("inLab", "Lab"));
        m_library.PutEntry(EntryInFolder("inMouse", "Lab\\Mouse"));
        m_library.PutEntry(EntryInFolder("inLab2", "Lab2"));
        m_library.PutEntry(EntryInFolder("inLaboratory", "Laboratory"));
        m_library.PutEntry(EntryInFolder("shipped", "Lab", true));
    }
    boost::filesystem::path Index() const { return ProgramData() / "ZovistaProjectsLibrary.json"; }

    VolumeLibrary m_library;
};

TEST_F(VolumeLibraryFoldersTest, AddingAFolderDropsItsSubfoldersAndMovesItToTheEnd)
{
    m_library.AddFolder("Lab");
    m_library.AddFolder("Lab\\Mouse");
    m_library.AddFolder("Other");
    m_library.PutEntry(EntryInFolder("m", "Lab\\Mouse"));
    m_library.AddFolder("Lab");
    EXPECT_EQ(m_library.GetFolders(), (Folders{"Other", "Lab"}));
    EXPECT_EQ(m_library.GetEntry("m").displayPath, "Lab\\Mouse");
    EXPECT_TRUE(m_library.GetFolders(true).empty());
}

TEST_F(VolumeLibraryFoldersTest, DeletingAFolderRemovesTheEntriesInsideIt)
{
    AddLabEntries();
    m_library.DeleteFolder("Lab");
    EXPECT_EQ(m_library.GetFolders(), (Folders{"Lab2", "Laboratory"}));
    EXPECT_FALSE(m_library.HasEntry("inLab"));
    EXPECT_FALSE(m_library.HasEntry("inMouse"));
    EXPECT_TRUE(m_library.HasEntry("inLab2"));
    EXPECT_TRUE(m_library.HasEntry("inLaboratory"));
    // A shipped project moves to the root.
    EXPECT_EQ(m_library.GetEntry("shipped").displayPath, "");
}

TEST_F(VolumeLibraryFoldersTest, DeletingASyncedFolderRemovesMandatoryEntriesToo)
{
    AddLabEntries();
    m_library.AddFolder("Lab", true);
    m_library.DeleteFolder("Lab", true, true);
    EXPECT_FALSE(m_library.HasEntry("shipped"));
    EXPECT_FALSE(m_library.HasEntry("inMouse"));
    // The plain folder list is not the synced one.
    EXPECT_EQ(m_library.GetFolders().size(), 4u);
}

TEST_F(VolumeLibraryFoldersTest, DeletingAFolderWithoutEntriesOnlyEditsTheList)
{
    AddLabEntries();
    m_library.DeleteFolder("Lab", false);
    EXPECT_EQ(m_library.GetFolders(), (Folders{"Lab2", "Laboratory"}));
    EXPECT_EQ(m_library.GetLibraryEntries().size(), 5u);
}

TEST_F(VolumeLibraryFoldersTest, RenamingAFolderRenamesItsSubfoldersAndEntries)
{
    AddLabEntries();
    m_library.UpdateFolder("Lab", "Lab3");
    EXPECT_EQ(m_library.GetFolders(), (Folders{"Lab3", "Lab3\\Mouse", "Lab2", "Laboratory"}));
    EXPECT_EQ(m_library.GetEntry("inMouse").displayPath, "Lab3\\Mouse");
    EXPECT_EQ(m_library.GetEntry("inLab").displayPath, "Lab3");
    EXPECT_EQ(m_library.GetEntry("inLaboratory").displayPath, "Laboratory");

    // To a name already in the list: nothing changes.
    m_library.UpdateFolder("Lab3", "Lab2");
    EXPECT_EQ(m_library.GetEntry("inLab").displayPath, "Lab3");
    VolumeLibrary reread;
    reread.ReloadLibrary();
    EXPECT_EQ(reread.GetFolders(), m_library.GetFolders());
}

TEST_F(VolumeLibraryFoldersTest, CreateEntryFromPathAddsOnlyNewFolders)
{
    m_library.AddFolder("Lab");
    const std::string before = ReadText(Index());
    boost::filesystem::remove(Index());
    Entry entry = m_library.CreateEntryFromPath("/p/a.zvg", "a", "Lab");
    EXPECT_FALSE(boost::filesystem::exists(Index())) << "no save for a known folder";
    EXPECT_EQ(entry.displayPath, "Lab");
    EXPECT_FALSE(m_library.HasEntry("a"));

    entry = m_library.CreateEntryFromPath("/p/b.zvg", "b", "Shared", true);
    EXPECT_TRUE(boost::filesystem::exists(Index()));
    EXPECT_EQ(m_library.GetFolders(true), Folders{"Shared"});
    EXPECT_EQ(entry.path, "/p/b.zvg");
}

TEST_F(VolumeLibraryFoldersTest, MandatoryProjectsAreAddedOnceAndKeepExistingEntries)
{
    WriteProjectStub(ProgramData() / "mandatory" / "a.zvg");
    WriteProjectStub(ProgramData() / "mandatory" / "b.zvg");
    WriteText(ProgramData() / "mandatory" / "notes.txt", "x");
    m_library.PutEntry(EntryInFolder("a", "Mine"));
    m_library.ReloadLibrary();
    EXPECT_EQ(m_library.GetEntry("a").displayPath, "Mine");
    EXPECT_FALSE(m_library.GetEntry("a").mandatory);
    const Entry b = m_library.GetEntry("b");
    EXPECT_TRUE(b.mandatory);
    EXPECT_EQ(b.isSigned, Entry::SIGNED);
    EXPECT_EQ(b.path, (ProgramData() / "mandatory" / "b.zvg").string());
    EXPECT_EQ(m_library.GetLibraryEntries().size(), 2u);

    // Deleted while its file stays: back at once.
    m_library.DeleteEntry("b");
    EXPECT_TRUE(m_library.GetEntry("b").mandatory);
}

TEST_F(VolumeLibraryFoldersTest, ImportRegistersProjectFilesOnly)
{
    WriteText(m_dir / "notes.txt", "text");
    EXPECT_FALSE(m_library.ImportProject((m_dir / "notes.txt").string()));
    EXPECT_FALSE(m_library.ImportProject(m_dir / "missing.zvg"));
    EXPECT_TRUE(m_library.GetLibraryEntries().empty());

    WriteProjectStub(m_dir / "p" / "cells.zvg");
    EXPECT_TRUE(m_library.ImportProject(m_dir / "p" / "cells.zvg"));
    const Entry entry = m_library.GetEntry("cells");
    EXPECT_EQ(entry.path, (m_dir / "p" / "cells.zvg").string());
    EXPECT_TRUE(entry.local);
    EXPECT_EQ(entry.displayPath, "");
    EXPECT_EQ(entry.isSigned, Entry::NOT_SIGNED);
}

TEST_F(VolumeLibraryFoldersTest, RenameMovesTheProjectWithItsCompanionsAndHash)
{
    const boost::filesystem::path folder = m_dir / "P";
    WriteProjectStub(folder / "old.zvg");
    for (const char* extension : {".zvm", ".zvk", ".bak"})
        WriteText(folder / (std::string("old") + extension), extension);
    Entry entry = EntryInFolder("old", "Lab");
    entry.path = (folder / "old.zvg").string();
    entry.grade = 4;
    entry.mandatory = true;
    m_library.PutEntry(entry, "hash1");

    const std::string newPath = m_library.RenameEntry("new", entry.path);
    EXPECT_EQ(newPath, (folder / "new.zvg").string());
    for (const char* extension : {".zvg", ".zvm", ".zvk", ".bak"})
    {
        EXPECT_TRUE(boost::filesystem::exists(folder / (std::string("new") + extension))) << extension;
        EXPECT_FALSE(boost::filesystem::exists(folder / (std::string("old") + extension))) << extension;
    }
    EXPECT_EQ(ReadText(folder / "new.zvm"), ".zvm");
    EXPECT_FALSE(m_library.HasEntry("old"));
    const Entry renamed = m_library.GetEntry("new");
    EXPECT_EQ(renamed.path, newPath);
    EXPECT_EQ(renamed.grade, 4);
    EXPECT_EQ(renamed.displayPath, "Lab");
    EXPECT_FALSE(renamed.mandatory);
    EXPECT_EQ(m_library.GetProjectByHash("hash1").name, "new");
    EXPECT_EQ(m_library.RenameEntry("x", "/not/in/library.zvg"), "");
}

TEST_F(VolumeLibraryFoldersTest, RenameRefusesClashesAndUnsafeNames)
{
    const boost::filesystem::path folder = m_dir / "P";
    WriteProjectStub(folder / "a.zvg");
    WriteProjectStub(folder / "b.zvg");
    Entry a = EntryInFolder("a", "");
    a.path = (folder / "a.zvg").string();
    m_library.PutEntry(a);
    m_library.PutEntry(EntryInFolder("taken", ""));

    EXPECT_EQ(m_library.RenameEntry("taken", a.path), "") << "another entry's name";
    EXPECT_EQ(m_library.RenameEntry("b", a.path), "") << "another project's files";
    EXPECT_EQ(m_library.RenameEntry("..", a.path), "");
    EXPECT_TRUE(boost::filesystem::exists(folder / "a.zvg"));
    EXPECT_TRUE(m_library.HasEntry("a"));

    // A name with separators stays inside the project's folder.
    const std::string moved = m_library.RenameEntry("../up", a.path);
    EXPECT_EQ(moved, (folder / ".._up.zvg").string());
    EXPECT_TRUE(boost::filesystem::exists(folder / ".._up.zvg"));
}

TEST_F(VolumeLibraryFoldersTest, RenamingAnImarisProjectKeepsItsFile)
{
    WriteText(m_dir / "scan.ims", "imaris");
    Entry entry = EntryInFolder("scan", "");
    entry.path = (m_dir / "scan.ims").string();
    m_library.PutEntry(entry);
    EXPECT_EQ(m_library.RenameEntry("renamed", entry.path), entry.path);
    EXPECT_TRUE(boost::filesystem::exists(m_dir / "scan.ims"));
    EXPECT_EQ(m_library.GetEntry("renamed").path, entry.path);
}
} // namespace
