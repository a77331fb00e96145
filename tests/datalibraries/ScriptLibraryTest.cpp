#include "LibraryFolderFixture.h"

#include "datalibraries/PythonScriptLibrary.h"
#include "datalibraries/TeleprompterScriptLibrary.h"
#include "support/LittleEndianText.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
namespace fs = boost::filesystem;
using ZvTest::Le32;
using ZvTest::LeString;

std::vector<std::string> Names(const std::vector<fs::path>& paths)
{
    std::vector<std::string> names;
    for (const fs::path& path : paths)
        names.push_back(path.string());
    return names;
}

// What the shared tests need to know of each library.
struct PythonLibrary
{
    using Library = PythonScriptLibrary;
    static constexpr const char* kFolder = "pythonScripts";
    static constexpr const char* kRecords = "PythonScriptRecords.bin";
    static constexpr const char* kExtension = ".py";
    static std::string Record(const std::string& name, const std::string& path) { return LeString(name) + LeString(path); }
    static void Add(Library& library, const std::string& name) { EXPECT_TRUE(library.AddScript(name, name)); }
    static std::string AddedPath(const std::string& name) { return name; }
};

struct TeleprompterLibrary
{
    using Library = TeleprompterScriptLibrary;
    static constexpr const char* kFolder = "scripts";
    static constexpr const char* kRecords = "ScriptRecords.bin";
    static constexpr const char* kExtension = ".txt";
    static std::string Record(const std::string& name, const std::string& path)
    {
        return LeString(name) + LeString(path) + LeString("");
    }
    static void Add(Library& library, const std::string& name) { EXPECT_TRUE(library.CreateScript(name, "text")); }
    static std::string AddedPath(const std::string& name) { return "scripts/" + name + ".txt"; }
};

template <class Traits>
class ScriptLibraryTest : public ZvTest::LibraryFolderTest
{
protected:
    fs::path Folder() const { return ProgramData() / Traits::kFolder; }
    fs::path Records() const { return Folder() / Traits::kRecords; }
    fs::path ScriptFile(const std::string& name) const { return Folder() / (name + Traits::kExtension); }
    std::string RecordFile() const { return ReadText(Records()); }

    // A library whose folder and record file exist, listing the names in order.
    void Fill(typename Traits::Library& library, const std::vector<std::string>& names)
    {
        library.ReloadLibrary();
        library.ReloadLibrary();
        for (const std::string& name : names)
            Traits::Add(library, name);
    }
    std::string Listed(const std::vector<std::string>& names) const
    {
        std::string bytes = Le32(static_cast<uint32_t>(names.size()));
        for (const std::string& name : names)
            bytes += Traits::Record(name, Traits::AddedPath(name));
        return bytes;
    }
};

using Libraries = ::testing::Types<PythonLibrary, TeleprompterLibrary>;
TYPED_TEST_SUITE(ScriptLibraryTest, Libraries);

TYPED_TEST(ScriptLibraryTest, FirstStartMakesTheFolderAndTheNextReloadWritesAnEmptyList)
{
    typename TypeParam::Library library;
    library.ReloadLibrary();
    EXPECT_TRUE(fs::is_directory(this->Folder()));
    EXPECT_FALSE(fs::exists(this->Records()));
    EXPECT_FALSE(library.GetIsDirty());
    EXPECT_TRUE(library.GetScriptNames().empty());

    library.ReloadLibrary();
    EXPECT_EQ(this->RecordFile(), std::string(4, '\0'));
    EXPECT_TRUE(library.GetIsDirty());
    EXPECT_FALSE(fs::exists(this->Records().string() + ".tmp"));
}

TYPED_TEST(ScriptLibraryTest, ScanListsTheFolderOnceAndTheRecordFileDecidesAfterwards)
{
    const std::string ext = TypeParam::kExtension;
    for (const char* name : {"b", "a", "notes.v2"})
        this->WriteText(this->ScriptFile(name), "x");
    this->WriteText(this->Folder() / "readme.md", "not a script");

    // The folder's own listing order, whatever it is.
    std::vector<std::string> expected;
    for (fs::directory_iterator it(this->Folder()), end; it != end; ++it)
        if (it->path().extension() == ext)
            expected.push_back(it->path().stem().string());

    typename TypeParam::Library library;
    library.ReloadLibrary();
    EXPECT_EQ(Names(library.GetScriptNames()), expected);
    EXPECT_TRUE(library.GetIsDirty());
    std::string bytes = Le32(3);
    for (const std::string& name : expected)
        bytes += TypeParam::Record(name, std::string(TypeParam::kFolder) + "/" + name);
    EXPECT_EQ(this->RecordFile(), bytes);

    this->WriteText(this->ScriptFile("c"), "x");
    library.ReloadLibrary();
    EXPECT_FALSE(library.HasScript("c")) << "a file without a record stays unlisted";

    fs::remove(this->Records());
    library.ReloadLibrary();
    EXPECT_TRUE(library.HasScript("c"));
    EXPECT_EQ(library.GetScriptNames().size(), 4u);
}

TYPED_TEST(ScriptLibraryTest, MovesSwapNeighboursInMemoryAndInTheFile)
{
    typename TypeParam::Library library;
    this->Fill(library, {"first", "second", "third"});

    library.SetIsDirty(false);
    library.DecreasePosition("second");
    const std::vector<std::string> moved{"second", "first", "third"};
    EXPECT_EQ(Names(library.GetScriptNames()), moved);
    EXPECT_EQ(this->RecordFile(), this->Listed(moved));
    EXPECT_TRUE(library.GetIsDirty());

    library.IncreasePosition("second");
    EXPECT_EQ(Names(library.GetScriptNames()), (std::vector<std::string>{"first", "second", "third"}));

    // Moves that change nothing write nothing: the record file is not made again.
    fs::remove(this->Records());
    library.SetIsDirty(false);
    library.IncreasePosition("third");
    library.DecreasePosition("first");
    library.IncreasePosition("unknown");
    library.DecreasePosition("unknown");
    EXPECT_FALSE(fs::exists(this->Records()));
    EXPECT_FALSE(library.GetIsDirty());
    EXPECT_EQ(Names(library.GetScriptNames()), (std::vector<std::string>{"first", "second", "third"}));
}

TYPED_TEST(ScriptLibraryTest, RemoveDeletesTheFileAndTheRecordOfAListedNameOnly)
{
    typename TypeParam::Library library;
    this->Fill(library, {"keep", "drop"});
    this->WriteText(this->ScriptFile("drop"), "x");
    this->WriteText(this->ScriptFile("unlisted"), "x");

    library.SetIsDirty(false);
    library.RemoveScript("unlisted");
    EXPECT_TRUE(fs::exists(this->ScriptFile("unlisted")));
    EXPECT_FALSE(library.GetIsDirty());

    library.RemoveScript("drop");
    EXPECT_FALSE(fs::exists(this->ScriptFile("drop")));
    EXPECT_EQ(Names(library.GetScriptNames()), std::vector<std::string>{"keep"});
    EXPECT_EQ(this->RecordFile(), this->Listed({"keep"}));
    EXPECT_TRUE(library.GetIsDirty());
}

TYPED_TEST(ScriptLibraryTest, DamagedRecordFileGivesAnEmptyListAndStaysOnDisk)
{
    const std::string one = TypeParam::Record("a", "p");
    const struct
    {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"count cut short", std::string("\x01\x00", 2), "IO Error. Failed on ReadInt in TQSerialisation.h line 191"},
        {"count of 2^30", Le32(1u << 30) + one, "IO Error. Failed on ReadInt in TQSerialisation.h line 191"},
        {"negative count", Le32(0xFFFFFFFFu) + one, "IO Error. Failed on ReadInt in TQSerialisation.h line 191"},
        {"second record missing", Le32(2) + one, "IO Error. Failed on ReadInt in TQSerialisation.h line 152"},
        {"string longer than the file", Le32(1) + Le32(1000) + "a", "IO Error. Failed on Read in TQSerialisation.h line 159"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        this->WriteText(this->Records(), c.bytes);
        typename TypeParam::Library library;
        ZvTest::LogCapture log;
        library.ReloadLibrary();
        EXPECT_TRUE(library.GetScriptNames().empty());
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
        EXPECT_TRUE(log.Contains(this->Records().string())) << log.Text();
        EXPECT_EQ(this->RecordFile(), c.bytes);
    }
}

TYPED_TEST(ScriptLibraryTest, AFailedSaveKeepsTheLastCompleteRecordFile)
{
    typename TypeParam::Library library;
    this->Fill(library, {"a"});
    const std::string before = this->RecordFile();
    // A folder in the temporary file's place makes the write fail at its first field.
    fs::create_directories(this->Records().string() + ".tmp");
    try
    {
        TypeParam::Add(library, "b");
        ADD_FAILURE() << "the save reported success";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "IO Error. Failed on WriteInt in TQSerialisation.h line 78");
    }
    EXPECT_EQ(this->RecordFile(), before);
    EXPECT_TRUE(library.HasScript("b")) << "the change in memory stands";
}

TYPED_TEST(ScriptLibraryTest, NamesThatReachOutsideTheFolderAreRefused)
{
    const fs::path outside = this->ProgramData() / "x";
    typename TypeParam::Library library;
    this->Fill(library, {"ok"});
    const std::string listed = this->RecordFile();
    const std::vector<std::string> names{"../x", "a/b", "/tmp/x", "..", "a\\b", std::string("x\0.so", 5)};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        ZvTest::LogCapture log;
        if constexpr (std::is_same_v<TypeParam, PythonLibrary>)
            EXPECT_FALSE(library.AddScript(name, "p"));
        else
            EXPECT_FALSE(library.CreateScript(name, "text"));
        EXPECT_FALSE(library.HasScript(name));
        EXPECT_TRUE(log.Contains("is not a plain file name")) << log.Text();
        EXPECT_EQ(this->RecordFile(), listed);
    }
    EXPECT_FALSE(fs::exists(outside.string() + TypeParam::kExtension));

    // A record file edited by hand cannot make a removal delete a file elsewhere.
    this->WriteText(outside.string() + TypeParam::kExtension, "kept");
    const std::string edited = Le32(1) + TypeParam::Record("../x", "p");
    this->WriteText(this->Records(), edited);
    library.ReloadLibrary();
    library.RemoveScript("../x");
    EXPECT_TRUE(fs::exists(outside.string() + TypeParam::kExtension));
    EXPECT_EQ(this->RecordFile(), edited);
}

class PythonScriptLibraryTest : public ScriptLibraryTest<PythonLibrary>
{
};

TEST_F(PythonScriptLibraryTest, AddingANameTwiceListsItTwiceAndRemovalTakesTheFirst)
{
    PythonScriptLibrary library;
    library.ReloadLibrary();
    library.ReloadLibrary();
    EXPECT_TRUE(library.AddScript("dup", "/home/u/first.py"));
    EXPECT_TRUE(library.AddScript("other", ""));
    EXPECT_TRUE(library.AddScript("dup", "/home/u/second.py"));
    EXPECT_FALSE(fs::exists(ScriptFile("dup"))) << "adding writes no script file";
    WriteText(ScriptFile("dup"), "print(1)\n");

    library.RemoveScript("dup");
    EXPECT_FALSE(fs::exists(ScriptFile("dup")));
    EXPECT_EQ(Names(library.GetScriptNames()), (std::vector<std::string>{"other", "dup"}));
    EXPECT_EQ(RecordFile(), Le32(2) + LeString("other") + LeString("") + LeString("dup") + LeString("/home/u/second.py"));
    EXPECT_TRUE(library.HasScript("dup"));
}

class TeleprompterScriptLibraryTest : public ScriptLibraryTest<TeleprompterLibrary>
{
};

TEST_F(TeleprompterScriptLibraryTest, ScriptFilesHoldOneCountedStringAndCreateRefusesAListedName)
{
    TeleprompterScriptLibrary library;
    library.ReloadLibrary();
    library.ReloadLibrary();
    ASSERT_TRUE(library.CreateScript("intro", "Hello, room."));
    EXPECT_EQ(ReadText(ScriptFile("intro")), LeString("Hello, room."));
    EXPECT_EQ(fs::status(ScriptFile("intro")).permissions() & fs::perms::all_all, static_cast<fs::perms>(0664));
    EXPECT_EQ(library.GetScript("intro"), "Hello, room.");
    const std::string listed = RecordFile();
    EXPECT_EQ(listed, Le32(1) + LeString("intro") + LeString("scripts/intro.txt") + LeString(""));

    // A taken name changes nothing: the listed script keeps its text.
    library.SetIsDirty(false);
    const std::string script = ReadText(ScriptFile("intro"));
    EXPECT_FALSE(library.CreateScript("intro", "Second take."));
    EXPECT_EQ(ReadText(ScriptFile("intro")), script);
    EXPECT_EQ(library.GetScript("intro"), "Hello, room.");
    EXPECT_EQ(RecordFile(), listed);
    EXPECT_EQ(library.GetScriptNames().size(), 1u);
    EXPECT_FALSE(library.GetIsDirty());

    // No text at all is refused rather than read.
    EXPECT_FALSE(library.CreateScript("empty", nullptr));
    EXPECT_FALSE(fs::exists(ScriptFile("empty")));
    library.ReplaceScriptText("intro", nullptr);
    EXPECT_EQ(library.GetScript("intro"), "Hello, room.");
}

TEST_F(TeleprompterScriptLibraryTest, ReadingAScriptFileThatIsNotOneStringThrows)
{
    TeleprompterScriptLibrary library;
    library.ReloadLibrary();
    library.ReloadLibrary();
    ASSERT_TRUE(library.CreateScript("gone", "text"));
    fs::remove(ScriptFile("gone"));
    WriteText(ScriptFile("plain"), "Plain text, no count.");
    WriteText(ScriptFile("counted"), std::string("\x05\x00\x00\x00", 4) + "hi");

    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"gone", "IO Error. Failed on ReadInt in TQSerialisation.h line 191"},
        {"never", "IO Error. Failed on ReadInt in TQSerialisation.h line 191"},
        {"plain", "IO Error. Failed on ReadByte in TQSerialisation.h line 183"},
        {"counted", "IO Error. Failed on ReadByte in TQSerialisation.h line 183"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            library.GetScript(c.name);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    EXPECT_TRUE(library.HasScript("gone")) << "a record whose file is gone stays listed";
}

TEST_F(TeleprompterScriptLibraryTest, RenameAndReplaceActOnListedScriptsOnly)
{
    TeleprompterScriptLibrary library;
    Fill(library, {"a", "b", "c"});

    library.SetIsDirty(false);
    library.RenameScript("b", "bee");
    EXPECT_EQ(Names(library.GetScriptNames()), (std::vector<std::string>{"a", "bee", "c"}));
    EXPECT_FALSE(fs::exists(ScriptFile("b")));
    EXPECT_EQ(library.GetScript("bee"), "text");
    EXPECT_EQ(RecordFile(), Le32(3) + LeString("a") + LeString("scripts/a.txt") + LeString("") + LeString("bee") + LeString("scripts/b.txt") +
                                LeString("") + LeString("c") + LeString("scripts/c.txt") + LeString(""))
        << "the record keeps its place and its old path";
    EXPECT_TRUE(library.GetIsDirty());

    library.SetIsDirty(false);
    library.ReplaceScriptText("bee", "new text");
    EXPECT_EQ(library.GetScript("bee"), "new text");
    EXPECT_TRUE(library.GetIsDirty());

    // Names that are not listed touch no file and leave the flag alone.
    library.SetIsDirty(false);
    const std::string listed = RecordFile();
    library.ReplaceScriptText("unlisted", "x");
    library.RenameScript("unlisted", "other");
    library.RenameScript("a", "../a");
    EXPECT_FALSE(fs::exists(ScriptFile("unlisted")));
    EXPECT_TRUE(fs::exists(ScriptFile("a")));
    EXPECT_EQ(RecordFile(), listed);
    EXPECT_FALSE(library.GetIsDirty());
}
} // namespace
