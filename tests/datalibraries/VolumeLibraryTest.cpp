#include "LibraryFolderFixture.h"

#include "datalibraries/VolumeLibrary.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <json/json.h>

namespace
{
using Entry = VolumeLibrary::LibraryEntry;
using ZvTest::LibraryFolderTest;

Entry MakeEntry(const std::string& name, const std::string& path, const std::string& folder = "")
{
    Entry entry;
    entry.name = name;
    entry.path = path;
    entry.displayPath = folder;
    return entry;
}

class VolumeLibraryTest : public LibraryFolderTest
{
protected:
    boost::filesystem::path Index() const { return ProgramData() / "ZovistaProjectsLibrary.json"; }
};

TEST_F(VolumeLibraryTest, FirstStartCreatesAnEmptyCurrentIndex)
{
    VolumeLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(library.GetFilePath(), Index().string());
    const std::string golden = "{\n"
                               "   \"Folders\" : [],\n"
                               "   \"Projects\" : null,\n"
                               "   \"SyncedFolders\" : [],\n"
                               "   \"Version\" : \"1.2\"\n"
                               "}\n";
    EXPECT_EQ(ReadText(Index()), golden);
    EXPECT_FALSE(boost::filesystem::exists(Index().string() + ".tmp"));
    EXPECT_FALSE(boost::filesystem::exists(Index().string() + ".bak"));
}

TEST_F(VolumeLibraryTest, SavesEveryFieldAndReadsItBack)
{
    {
        VolumeLibrary library;
        library.ReloadLibrary();
        Entry entry = MakeEntry("brain", "/data/brain.zvg", "Lab\\Mouse");
        entry.type = Entry::SPARSE;
        entry.notes = "n";
        entry.voxelSize = "0.5";
        entry.thumbnail = "aGk=";
        entry.creationDate = "2024-07-25T14:03:09Z";
        entry.dataType = "16-Bit";
        entry.isSigned = Entry::NOT_SIGNED;
        entry.grade = 3;
        entry.mandatory = true;
        entry.local = false;
        library.PutEntry(entry, "abc");
        library.AddFolder("Lab");
        library.AddFolder("Sync", true);
    }
    const std::string golden = R"({
   "Folders" : [ "Lab" ],
   "Hashes" : {
      "abc" : "brain"
   },
   "Projects" : {
      "brain" : {
         "creationDate" : "2024-07-25T14:03:09Z",
         "dataType" : "16-Bit",
         "displayPath" : "Lab\\Mouse",
         "grade" : 3,
         "local" : false,
         "mandatory" : true,
         "name" : "brain",
         "notes" : "n",
         "path" : "/data/brain.zvg",
         "signed" : 0,
         "thumbnail" : "aGk=",
         "type" : "sparse",
         "voxelSize" : "0.5"
      }
   },
   "SyncedFolders" : [ "Sync" ],
   "Version" : "1.2"
}
)";
    EXPECT_EQ(ReadText(Index()), golden);

    VolumeLibrary again;
    again.ReloadLibrary();
    const Entry entry = again.GetEntry("brain");
    EXPECT_EQ(entry.type, Entry::SPARSE);
    EXPECT_EQ(entry.displayPath, "Lab\\Mouse");
    EXPECT_EQ(entry.isSigned, Entry::NOT_SIGNED);
    EXPECT_EQ(entry.grade, 3);
    EXPECT_TRUE(entry.mandatory);
    EXPECT_FALSE(entry.local);
    EXPECT_EQ(entry.dataType, "16-Bit");
    EXPECT_EQ(again.GetProjectByHash("abc").name, "brain");
    EXPECT_EQ(ReadText(Index()), golden);
}

TEST_F(VolumeLibraryTest, MigratesTheOldestIndexAndStripsTheLibraryPrefix)
{
    WriteText(ProgramData() / "ProjectLibrary.json",
              R"({"x": {"name": "cell", "path": "/p/cell.zvg", "displayPath": "Library\\Lab"},
                  "y": {"name": "root", "path": "/p/root.zvg", "displayPath": "Library", "signed": 2}})");
    VolumeLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(library.GetEntry("cell").displayPath, "Lab");
    EXPECT_EQ(library.GetEntry("root").displayPath, "");
    // A missing file keeps its signature state unknown.
    EXPECT_EQ(library.GetEntry("root").isSigned, Entry::UNKNOWN);
    EXPECT_TRUE(boost::filesystem::exists(ProgramData() / "ProjectLibrary.json"));
    const Json::Value saved = ZvTest::ParseJson(ReadText(Index()));
    EXPECT_EQ(saved["Version"].asString(), "1.2");
    EXPECT_EQ(saved["Projects"]["cell"]["path"].asString(), "/p/cell.zvg");
}

TEST_F(VolumeLibraryTest, VersionDecidesWhetherFolderPrefixesAreStripped)
{
    const struct
    {
        const char* version;
        std::vector<std::string> folders;
    } cases[] = {
        {"1.1", {"A", "B"}},
        {"1.2", {"Library", "Library\\A", "B"}},
    };
    for (const auto& c : cases)
    {
        WriteText(Index(), std::string(R"({"Version": ")") + c.version +
                               R"(", "Folders": ["Library", "Library\\A", "B"], "Projects": null})");
        VolumeLibrary library;
        library.ReloadLibrary();
        EXPECT_EQ(library.GetFolders(), c.folders) << c.version;
    }
}

TEST_F(VolumeLibraryTest, LookupsByNamePathAndHash)
{
    WriteText(Index(), R"({"Version": "1.2", "Projects": {
        "other": {"name": "a", "path": "/p/a.zvg"},
        "b": {"name": "b", "path": "/p/b.zvg", "local": true}},
        "Hashes": {"h1": "a", "h2": "a", "h3": "gone"}})");
    VolumeLibrary library;
    library.ReloadLibrary();
    // Stored under "name", whatever the member is called.
    EXPECT_TRUE(library.HasEntry("a"));
    EXPECT_FALSE(library.HasEntry("other"));
    EXPECT_EQ(library.GetEntryFromPath("/p/b.zvg").name, "b");
    EXPECT_EQ(library.GetEntryFromPath("/P/b.zvg").name, "");
    EXPECT_EQ(library.GetEntryFromPath("\\p\\b.zvg").name, "");
    EXPECT_TRUE(library.HasProjectFile("/p/a.zvg"));
    EXPECT_EQ(library.GetHashByProject("a"), "h1");
    EXPECT_EQ(library.GetProjectByHash("h3").name, "");
    EXPECT_EQ(library.GetProjectByHash("nope").name, "");
    const Entry fresh = library.GetEntry("unknown");
    EXPECT_TRUE(fresh.local);
    EXPECT_EQ(fresh.isSigned, Entry::UNKNOWN);

    // A nameless entry is ignored; a hash moves to its new owner.
    library.PutEntry(MakeEntry("", "/p/x.zvg"), "hx");
    EXPECT_EQ(library.GetProjectByHash("hx").name, "");
    library.PutEntry(MakeEntry("b", "/q/b.zvg"), "h2");
    EXPECT_EQ(library.GetEntry("b").path, "/q/b.zvg");
    EXPECT_EQ(library.GetProjectByHash("h2").name, "b");

    // Only the first hash of a deleted project goes.
    library.PutEntry(MakeEntry("c", "/p/c.zvg"), "k1");
    library.PutEntry(MakeEntry("c", "/p/c.zvg"), "k2");
    library.DeleteEntry("c");
    EXPECT_FALSE(library.HasEntry("c"));
    EXPECT_EQ(library.GetHashByProject("c"), "k2");
}

TEST_F(VolumeLibraryTest, DeletingAnUnknownEntryAssertsAndStillSaves)
{
    ZvTest::ScriptedMessageBoxes boxes;
    VolumeLibrary library;
    library.ReloadLibrary();
    boost::filesystem::remove(Index());
    library.DeleteEntry("nobody");
    EXPECT_TRUE(boost::filesystem::exists(Index()));
}

TEST_F(VolumeLibraryTest, MalformedEntriesAreSkippedAndTheRestLoads)
{
    WriteText(Index(), R"({"Version": "1.2", "Projects": {
        "bad": {"name": "bad", "grade": "high"},
        "list": [1, 2],
        "good": {"name": "good", "path": "/p/good.zvg"}}})");
    ZvTest::LogCapture log;
    VolumeLibrary library;
    library.ReloadLibrary();
    EXPECT_TRUE(library.HasEntry("good"));
    EXPECT_FALSE(library.HasEntry("bad"));
    EXPECT_TRUE(log.Contains("Skipped volume library entry \"bad\""));
}

TEST_F(VolumeLibraryTest, DamagedIndexFallsBackToItsBackup)
{
    // Cut short, or nested deeper than the JSON parser goes.
    for (const std::string& damaged : {std::string("{\"Projects\": {"), std::string(1008, '[')})
    {
        WriteText(Index(), damaged);
        WriteText(Index().string() + ".bak", R"({"Version": "1.2", "Projects": {"a": {"name": "a", "path": "/a.zvg"}}})");
        VolumeLibrary library;
        library.ReloadLibrary();
        EXPECT_EQ(library.GetEntry("a").path, "/a.zvg");
        EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Projects"]["a"]["path"].asString(), "/a.zvg");
    }
}

TEST_F(VolumeLibraryTest, DamagedIndexWithoutBackupIsKeptAndNotRewrittenByTheLoad)
{
    const std::string damaged = "{\"Projects\": {";
    WriteText(Index(), damaged);
    ZvTest::LogCapture log;
    VolumeLibrary library;
    library.ReloadLibrary();
    EXPECT_TRUE(log.Contains("Failed to parse volume library"));
    EXPECT_TRUE(library.GetLibraryEntries().empty());
    EXPECT_EQ(ReadText(Index()), damaged);

    // The next change writes a new index and keeps the damaged one as the backup.
    library.PutEntry(MakeEntry("n", "/n.zvg"));
    EXPECT_TRUE(library.HasProjectFile("/n.zvg"));
    EXPECT_EQ(ReadText(Index().string() + ".bak"), damaged);
}

TEST_F(VolumeLibraryTest, SaveWhoseRenameFailsKeepsTheLastGoodIndex)
{
    // A folder holds the index's name: the new index cannot take it, and the
    // backup is the only copy of the library.
    const std::string library = R"({"Version": "1.2", "Projects": {"a": {"name": "a", "path": "/a.zvg"}}})";
    WriteText(Index() / "stray.txt", "x");
    WriteText(Index().string() + ".bak", library);
    ZvTest::LogCapture log;
    VolumeLibrary first;
    first.ReloadLibrary();
    EXPECT_EQ(first.GetEntry("a").path, "/a.zvg");
    EXPECT_TRUE(log.Contains("The volume library could not be saved"));
    EXPECT_EQ(ReadText(Index().string() + ".bak"), library);
    EXPECT_FALSE(boost::filesystem::exists(Index().string() + ".tmp"));

    // A later change fails the same way and still keeps the backup.
    first.PutEntry(MakeEntry("b", "/b.zvg"));
    EXPECT_EQ(ReadText(Index().string() + ".bak"), library);
    VolumeLibrary second;
    second.ReloadLibrary();
    EXPECT_EQ(second.GetEntry("a").path, "/a.zvg");

    // Once the name is free again, the library saves normally.
    boost::filesystem::remove_all(Index());
    second.PutEntry(MakeEntry("b", "/b.zvg"));
    EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Projects"]["a"]["path"].asString(), "/a.zvg");
    EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Projects"]["b"]["path"].asString(), "/b.zvg");
    EXPECT_FALSE(boost::filesystem::exists(Index().string() + ".bak"));
}

// Two engines of one user save the library into one folder: a save writes a file of
// its own beside the index, never one at a name another save may be writing.
TEST_F(VolumeLibraryTest, ASaveNeverWritesIntoAnotherProcesssFile)
{
    const std::string others = "another engine's save, half written";
    WriteText(Index().string() + ".tmp", others);
    ZvTest::LogCapture log;
    VolumeLibrary library;
    library.ReloadLibrary();
    library.PutEntry(MakeEntry("a", "/a.zvg"));
    EXPECT_FALSE(log.Contains("could not be saved")) << log.Text();
    EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Projects"]["a"]["path"].asString(), "/a.zvg");
    EXPECT_EQ(ReadText(Index().string() + ".tmp"), others);
    // Nothing of its own is left beside the index.
    for (const auto& entry : boost::filesystem::directory_iterator(ProgramData()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("ZovistaProjectsLibrary.json.", 0) != 0 || name == "ZovistaProjectsLibrary.json.tmp")
            << name;
    }
}

// Two libraries over one index, as two programs of one user hold them: each entry put
// after the other has saved lands beside the other's, not over it.
TEST_F(VolumeLibraryTest, AnEntryPutAfterAnotherLibrarySavedKeepsThatLibrarysEntries)
{
    VolumeLibrary first;
    VolumeLibrary second;
    first.ReloadLibrary();
    second.ReloadLibrary();
    first.PutEntry(MakeEntry("a", "/a.zvg"));
    second.PutEntry(MakeEntry("b", "/b.zvg"));
    first.PutEntry(MakeEntry("c", "/c.zvg"));
    const Json::Value projects = ZvTest::ParseJson(ReadText(Index()))["Projects"];
    EXPECT_EQ(projects.getMemberNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(first.HasEntry("b"));

    // An entry that is only put in memory is not written, and the next save keeps it.
    second.PutEntry(MakeEntry("d", "/d.zvg"), "", false);
    EXPECT_FALSE(ZvTest::ParseJson(ReadText(Index()))["Projects"].isMember("d"));
    second.PutEntry(MakeEntry("e", "/e.zvg"));
    EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Projects"].getMemberNames(),
              (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

struct RecordingCallback : IHostCallback
{
    void PerformVoidCallback() override {}
    void PerformVoidCallbackStringArg(const char* text) override { names.push_back(text); }
    std::vector<std::string> names;
};

TEST_F(VolumeLibraryTest, RemoteProjectCallbackFiresOnlyWhenSet)
{
    VolumeLibrary library;
    library.TriggerRemoteProjectOpenedCallback("x");
    RecordingCallback callback;
    library.SetRemoteProjectOpenedCallback(&callback);
    library.TriggerRemoteProjectOpenedCallback("remote");
    library.SetRemoteProjectOpenedCallback(nullptr);
    library.TriggerRemoteProjectOpenedCallback("y");
    EXPECT_EQ(callback.names, std::vector<std::string>{"remote"});
}
} // namespace
