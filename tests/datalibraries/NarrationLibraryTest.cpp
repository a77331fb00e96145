#include "LibraryFolderFixture.h"

#include "datalibraries/NarrationLibrary.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "narration/NarrationFileSerialisation.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "tqframework/tqfilesystem/DiskFile.h"

#include <json/json.h>

#include <algorithm>
#include <map>

namespace
{
namespace fs = boost::filesystem;
using Indices = std::map<std::string, int>;

struct CallbackLog : IHostCallback
{
    void PerformVoidCallback() override { ++calls; }
    void PerformVoidCallbackStringArg(const char* text) override { texts.push_back(text); }
    int calls = 0;
    std::vector<std::string> texts;
};

TQ::FileHandle Stream(const std::string& bytes)
{
    TQ::FileHandle stream = ZvTest::NewMemoryHandle();
    stream.Write(bytes.data(), bytes.size());
    return stream;
}

TQ::FileHandle Picture(int width)
{
    Raster picture = Raster::ConstructEmpty(Raster::R8, glm::ivec3(width, 1, 1));
    picture.GetData()[0] = 9;
    TQ::FileHandle stream = ZvTest::NewMemoryHandle();
    TQSerialisation::Serialise(stream, picture);
    return stream;
}

std::vector<std::string> Texts(const std::vector<fs::path>& paths)
{
    std::vector<std::string> texts;
    for (const fs::path& path : paths)
        texts.push_back(path.generic_string());
    std::sort(texts.begin(), texts.end());
    return texts;
}

class NarrationLibraryTest : public ZvTest::LibraryFolderTest
{
protected:
    fs::path Index() const { return ProgramData() / "narrationLibrary.json"; }
    fs::path OnDisk(const std::string& libraryPath) const { return ProgramData() / libraryPath; }

    // A valid recording file at the library path.
    void WriteRecording(const std::string& libraryPath, const std::string& stream = "rec") const
    {
        NarrationFile file;
        file.header.formatVersion = 1;
        file.narration.recording = Stream(stream);
        file.preview = Picture(2);
        TQ::FileHandle out = ZvTest::NewMemoryHandle();
        TQSerialisation::SerialiseNarrationFile(out, file);
        WriteText(OnDisk(libraryPath), std::string(out.GetPointerConst(), out.GetSize()));
    }

    void WriteIndex(const Indices& indices) const
    {
        Json::Value root(Json::arrayValue);
        for (const auto& [path, index] : indices)
        {
            Json::Value entry;
            entry["index"] = index;
            entry["path"] = path;
            root.append(entry);
        }
        WriteText(Index(), root.toStyledString());
    }

    // A library over files on disk whose order the index gives.
    void Prepare(const Indices& indices, NarrationLibrary& library) const
    {
        for (const auto& [path, index] : indices)
        {
            if (fs::path(path).extension() == ".zvn")
                WriteRecording(path);
            else
                fs::create_directories(OnDisk(path));
        }
        WriteIndex(indices);
        library.ReloadLibrary();
    }

    Indices IndexOnDisk() const
    {
        Indices indices;
        for (const Json::Value& entry : ZvTest::ParseJson(ReadText(Index())))
            indices[entry["path"].asString()] = entry["index"].asInt();
        return indices;
    }

    // The indices of the entries directly inside one folder.
    Indices IndicesIn(const std::string& folder) const
    {
        Indices inside;
        for (const auto& [path, index] : IndexOnDisk())
            if (fs::path(path).parent_path() == fs::path(folder))
                inside[fs::path(path).filename().string()] = index;
        return inside;
    }
};

TEST_F(NarrationLibraryTest, FirstStartWithoutATreeWritesNull)
{
    NarrationLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(ReadText(Index()), "null\n");
    EXPECT_TRUE(library.GetFiles().empty());
    EXPECT_TRUE(library.GetFolders().empty());
    // Shared with the other users of the machine's group, never writable by all.
    const fs::perms permissions = fs::status(Index()).permissions();
    EXPECT_TRUE(permissions & fs::group_write);
    EXPECT_FALSE(permissions & fs::others_write);
    EXPECT_FALSE(fs::exists(Index().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(Index().string() + ".bak"));
}

TEST_F(NarrationLibraryTest, FirstStartIndexesTheTreeInListingOrder)
{
    WriteRecording("narration/Only.zvn");
    {
        NarrationLibrary library;
        library.ReloadLibrary();
        EXPECT_EQ(ReadText(Index()), "[\n"
                                     "   {\n"
                                     "      \"index\" : 0,\n"
                                     "      \"path\" : \"narration/Only.zvn\"\n"
                                     "   }\n"
                                     "]\n");
    }

    fs::remove(Index());
    WriteRecording("narration/B.zvn");
    WriteRecording("narration/Cells.2024/T.ZVN");
    WriteText(OnDisk("narration/notes.txt"), "n");
    NarrationLibrary library;
    library.ReloadLibrary();
    // Each folder's entries take the positions in which the disk lists them.
    for (const fs::path& folder : {fs::path("narration"), fs::path("narration/Cells.2024")})
    {
        Indices expected;
        int position = 0;
        for (fs::directory_iterator it(ProgramData() / folder), end; it != end; ++it)
            expected[it->path().filename().string()] = position++;
        EXPECT_EQ(IndicesIn(folder.string()), expected) << folder;
    }
    // Read back from the index, only ".zvn" paths count as files.
    EXPECT_EQ(Texts(library.GetFolders()), (std::vector<std::string>{"narration/Cells.2024", "narration/notes.txt"}));
    EXPECT_EQ(Texts(library.GetFiles()),
              (std::vector<std::string>{"narration/B.zvn", "narration/Cells.2024/T.ZVN", "narration/Only.zvn"}));
    EXPECT_EQ(library.GetFileNames().size(), 3u);
}

TEST_F(NarrationLibraryTest, ReloadSortsEntriesByTheirExtension)
{
    WriteText(Index(), R"([{"index": 2, "path": "narration/X.ZVN"}, {"index": 1, "path": "narration/y.Zvn"},
                           {"index": 0, "path": "narration/Cells.2024"}, {"index": 3, "path": "narration/notes.txt"},
                           {"path": "narration/m.zvn"}, 7, "text"])");
    NarrationLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Texts(library.GetFiles()),
              (std::vector<std::string>{"narration/X.ZVN", "narration/m.zvn", "narration/y.Zvn"}));
    EXPECT_EQ(Texts(library.GetFolders()),
              (std::vector<std::string>{"narration/Cells.2024", "narration/notes.txt"}));
    EXPECT_EQ(library.GetIndexByPath("narration/X.ZVN"), 2);
    EXPECT_EQ(library.GetIndexByPath("narration/m.zvn"), 0);
    EXPECT_EQ(library.GetFileNames(), (std::vector<std::string>{"X", "y", "m"}));
}

TEST_F(NarrationLibraryTest, IndexThatDoesNotParseKeepsTheListsAndIsSetAside)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}, {"narration/B.zvn", 1}}, library);
    const std::string damaged = "[{\"index\": 0, \"path\": ";
    WriteText(Index(), damaged);
    ZvTest::LogCapture log;
    library.ReloadLibrary();
    EXPECT_TRUE(log.Contains("Failed to parse narration library: "));
    EXPECT_EQ(Texts(library.GetFiles()), (std::vector<std::string>{"narration/A.zvn", "narration/B.zvn"}));
    EXPECT_EQ(ReadText(Index()), damaged);

    // The next save writes the lists and keeps the unreadable file beside them.
    library.UpdateIndex(0, 1, "narration/B.zvn");
    EXPECT_EQ(ReadText(Index().string() + ".bak"), damaged);
    EXPECT_TRUE(log.Contains("The unreadable narration library index is kept as narrationLibrary.json.bak"));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 1}, {"narration/B.zvn", 0}}));
    // Once the index reads again, saves rotate as usual.
    library.ReloadLibrary();
    library.UpdateIndex(1, 0, "narration/B.zvn");
    EXPECT_FALSE(fs::exists(Index().string() + ".bak"));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 0}, {"narration/B.zvn", 1}}));
}

TEST_F(NarrationLibraryTest, NewRecordingsTakeFreeNamesAndComeFirst)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}, {"narration/Sub", 1}, {"narration/Sub/S.zvn", 0}}, library);
    CallbackLog callback;
    library.SetNarrationStrSavedCallback(&callback);

    std::vector<std::string> saved;
    for (int take = 0; take < 3; ++take)
        saved.push_back(library.CreateNarrationFile(42, "Tour", Stream("abc"), 12 + take, {"Brain"}, {"s.png"},
                                                    Picture(2))
                            .generic_string());
    EXPECT_EQ(saved, (std::vector<std::string>{"narration/Tour.zvn", "narration/Tour2.zvn", "narration/Tour3.zvn"}));
    EXPECT_EQ(callback.texts, saved);
    EXPECT_EQ(IndicesIn("narration"), (Indices{{"Tour3.zvn", 0}, {"Tour2.zvn", 1}, {"Tour.zvn", 2}, {"A.zvn", 3},
                                               {"Sub", 4}}));
    EXPECT_EQ(IndicesIn("narration/Sub"), (Indices{{"S.zvn", 0}}));

    // The file holds what was given, with format version 1.
    NarrationFile file;
    TQSerialisation::DeserialiseNarrationFile(
        ZvTest::TextHandle(ReadText(OnDisk("narration/Tour2.zvn"))), file);
    EXPECT_EQ(file.header.formatVersion, 1);
    EXPECT_EQ(file.header.minBuildNumber, 42u);
    EXPECT_EQ(file.narration.narrationDurationSeconds, 13);
    EXPECT_EQ(file.projectNames, std::vector<std::string>{"Brain"});

    // A recording of that name in a sub-folder counts as taken too.
    NarrationLibrary other;
    Prepare({{"narration/Sub", 0}, {"narration/Sub/Talk.zvn", 0}}, other);
    EXPECT_EQ(other.CreateNarrationFile(1, "Talk", Stream("a"), 1, {}, {}, Picture(2)).generic_string(),
              "narration/Talk2.zvn");

    NarrationLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_TRUE(reloaded.HasFile("Talk2.zvn"));
    EXPECT_TRUE(reloaded.HasCollision("Talk.zvn"));
    EXPECT_FALSE(reloaded.HasCollision("talk.zvn"));
    EXPECT_EQ(reloaded.GetPathFromFilename("Talk.zvn").generic_string(), "narration/Sub/Talk.zvn");
    EXPECT_TRUE(reloaded.GetPathFromFilename("None.zvn").empty());
}

TEST_F(NarrationLibraryTest, RecordingNamesStayInsideTheNarrationFolder)
{
    NarrationLibrary library;
    library.ReloadLibrary();
    // A file on disk that the lists do not know is not overwritten either.
    WriteRecording("narration/.._x.zvn", "keep");
    EXPECT_EQ(library.CreateNarrationFile(1, "../x", Stream("a"), 1, {}, {}, Picture(2)).generic_string(),
              "narration/.._x2.zvn");
    EXPECT_TRUE(fs::exists(OnDisk("narration/.._x2.zvn")));
    EXPECT_FALSE(fs::exists(ProgramData() / "x.zvn"));
    const fs::path stamped = library.CreateNarrationFile(1, "..", Stream("a"), 1, {}, {}, Picture(2));
    EXPECT_EQ(stamped.parent_path(), fs::path("narration"));
    EXPECT_NE(stamped.filename(), fs::path("...zvn"));
}

TEST_F(NarrationLibraryTest, UpdateIndexMovesAnItemWithinItsFolder)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}, {"narration/B.zvn", 1}, {"narration/C.zvn", 2}, {"narration/X.zvn", 3}},
            library);
    library.UpdateIndex(0, 3, "narration/X.zvn");
    EXPECT_EQ(IndicesIn("narration"), (Indices{{"X.zvn", 0}, {"A.zvn", 1}, {"B.zvn", 2}, {"C.zvn", 3}}));
    library.UpdateIndex(3, 0, "narration/X.zvn");
    EXPECT_EQ(IndicesIn("narration"), (Indices{{"A.zvn", 0}, {"B.zvn", 1}, {"C.zvn", 2}, {"X.zvn", 3}}));

    // Equal indices save nothing.
    fs::remove(Index());
    library.UpdateIndex(2, 2, "narration/X.zvn");
    EXPECT_FALSE(fs::exists(Index()));
}

TEST_F(NarrationLibraryTest, RemovingAFileClosesItsGap)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}, {"narration/B.zvn", 1}, {"narration/C.zvn", 2}}, library);
    EXPECT_TRUE(library.RemoveFile("narration/B.zvn"));
    EXPECT_FALSE(fs::exists(OnDisk("narration/B.zvn")));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 0}, {"narration/C.zvn", 1}}));
    EXPECT_EQ(Texts(library.GetFiles()), (std::vector<std::string>{"narration/A.zvn", "narration/C.zvn"}));

    // Without an index entry nothing is deleted.
    WriteRecording("narration/Loose.zvn");
    EXPECT_FALSE(library.RemoveFile("narration/Loose.zvn"));
    EXPECT_TRUE(fs::exists(OnDisk("narration/Loose.zvn")));
}

TEST_F(NarrationLibraryTest, RemovingAFolderRemovesEverythingInIt)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0},
             {"narration/F", 1},
             {"narration/Z.zvn", 2},
             {"narration/F/G", 0},
             {"narration/F/y.zvn", 1},
             {"narration/F/G/x.zvn", 0}},
            library);
    ASSERT_TRUE(library.RemoveFile("narration/F"));
    EXPECT_FALSE(fs::exists(OnDisk("narration/F")));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 0}, {"narration/Z.zvn", 1}}));
    EXPECT_EQ(Texts(library.GetFiles()), (std::vector<std::string>{"narration/A.zvn", "narration/Z.zvn"}));
    EXPECT_TRUE(library.GetFolders().empty());
}

TEST_F(NarrationLibraryTest, RenamingAFolderCarriesEveryPathInside)
{
    NarrationLibrary library;
    Prepare({{"narration/Old", 0}, {"narration/Old/Sub", 1}, {"narration/Old/a.zvn", 0},
             {"narration/Old/Sub/X.zvn", 0}},
            library);
    library.RenameFile("narration/Old", "narration/New");
    EXPECT_TRUE(fs::exists(OnDisk("narration/New/Sub/X.zvn")));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/New", 0}, {"narration/New/Sub", 1}, {"narration/New/a.zvn", 0},
                                      {"narration/New/Sub/X.zvn", 0}}));
    EXPECT_EQ(Texts(library.GetFiles()), (std::vector<std::string>{"narration/New/Sub/X.zvn", "narration/New/a.zvn"}));
    EXPECT_EQ(Texts(library.GetFolders()), (std::vector<std::string>{"narration/New", "narration/New/Sub"}));

    // A move that fails on disk changes nothing.
    ZvTest::LogCapture log;
    library.RenameFile("narration/New/a.zvn", "narration/Missing/a.zvn");
    EXPECT_TRUE(log.Contains("could not be moved"));
    EXPECT_TRUE(library.HasCollision("a.zvn"));
    EXPECT_EQ(IndexOnDisk().count("narration/New/a.zvn"), 1u);
}

TEST_F(NarrationLibraryTest, MovingAFileToAnotherFolderRenumbersBoth)
{
    NarrationLibrary library;
    Prepare({{"narration/P", 0}, {"narration/Q", 1}, {"narration/P/p0.zvn", 0}, {"narration/P/p1.zvn", 1},
             {"narration/P/A.zvn", 2}, {"narration/P/p3.zvn", 3}, {"narration/Q/q0.zvn", 0},
             {"narration/Q/q1.zvn", 1}},
            library);
    library.RenameFile("narration/P/A.zvn", "narration/Q/B.zvn");
    library.MoveFilePath("narration/P/A.zvn", "narration/Q/B.zvn", 0);
    EXPECT_EQ(IndicesIn("narration/P"), (Indices{{"p0.zvn", 0}, {"p1.zvn", 1}, {"p3.zvn", 2}}));
    EXPECT_EQ(IndicesIn("narration/Q"), (Indices{{"B.zvn", 0}, {"q0.zvn", 1}, {"q1.zvn", 2}}));
    EXPECT_TRUE(fs::exists(OnDisk("narration/Q/B.zvn")));
    EXPECT_TRUE(library.HasCollision("B.zvn"));
    EXPECT_FALSE(library.HasCollision("A.zvn"));
}

TEST_F(NarrationLibraryTest, FoldersAreMadeInsideTheTreeAndComeLast)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}}, library);
    library.CreateFolder(ProgramData() / "narration" / "Cells.2024");
    library.CreateFolder(ProgramData() / "narration" / "Deep" / "Er");
    EXPECT_TRUE(fs::is_directory(OnDisk("narration/Deep/Er")));
    EXPECT_EQ(IndicesIn("narration"), (Indices{{"A.zvn", 0}, {"Cells.2024", 1}}));
    EXPECT_EQ(IndicesIn("narration/Deep"), (Indices{{"Er", 0}}));
    EXPECT_EQ(Texts(library.GetFolders()), (std::vector<std::string>{"narration/Cells.2024", "narration/Deep/Er"}));

    ZvTest::LogCapture log;
    library.CreateFolder(ProgramData() / "elsewhere");
    library.CreateFolder(ProgramData() / "narration" / ".." / ".." / "escape");
    EXPECT_FALSE(fs::exists(ProgramData() / "elsewhere"));
    EXPECT_FALSE(fs::exists(ProgramData().parent_path() / "escape"));
    EXPECT_TRUE(log.Contains("CreateFolder refused"));
}

TEST_F(NarrationLibraryTest, PathsOutsideTheNarrationFolderAreRefused)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}}, library);
    WriteText(ProgramData() / "keep.txt", "k");
    WriteText(ProgramData().parent_path() / "etc" / "passwd", "p");
    ZvTest::LogCapture log;
    EXPECT_FALSE(library.RemoveFile("narration/../../etc"));
    EXPECT_FALSE(library.RemoveFile("narration/../keep.txt"));
    EXPECT_FALSE(library.RemoveFile((ProgramData() / "keep.txt").string()));
    EXPECT_FALSE(library.RemoveFile("narration"));
    library.RenameFile("narration/A.zvn", "narration/../A.zvn");
    library.ImportFile(ProgramData() / "keep.txt", "../");
    library.SetThumbnailImage("narration/../keep.txt", Raster::ConstructEmpty(Raster::R8, glm::ivec3(1, 1, 1)));
    EXPECT_EQ(library.GetThumbnailImage("/etc/passwd").GetDataSize(), 0u);
    EXPECT_TRUE(log.Contains("NarrationLibrary::RemoveFile refused \"narration/../../etc\""));
    EXPECT_TRUE(fs::exists(ProgramData().parent_path() / "etc" / "passwd"));
    EXPECT_EQ(ReadText(ProgramData() / "keep.txt"), "k");
    EXPECT_TRUE(fs::exists(OnDisk("narration/A.zvn")));
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 0}}));
}

TEST_F(NarrationLibraryTest, ImportAndExportCopyFilesInAndOut)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}, {"narration/Sub", 1}, {"narration/Sub/s.zvn", 0}}, library);
    const fs::path outside = m_dir / "outside";
    WriteText(outside / "Talk.zvn", "talk");
    library.ImportFile(outside / "Talk.zvn", "");
    library.ImportFile(outside / "Talk.zvn", "Sub/");
    EXPECT_EQ(ReadText(OnDisk("narration/Talk.zvn")), "talk");
    EXPECT_EQ(IndicesIn("narration"), (Indices{{"A.zvn", 0}, {"Sub", 1}, {"Talk.zvn", 2}}));
    EXPECT_EQ(IndicesIn("narration/Sub"), (Indices{{"s.zvn", 0}, {"Talk.zvn", 1}}));

    // A missing source adds nothing.
    library.ImportFile(outside / "Missing.zvn", "");
    EXPECT_FALSE(library.HasFile("Missing.zvn"));

    library.ExportNarration("narration/Sub/Talk.zvn", outside / "copy.zvn");
    EXPECT_EQ(ReadText(outside / "copy.zvn"), "talk");
}

TEST_F(NarrationLibraryTest, RedubbedRecordingKeepsItsPlace)
{
    {
        NarrationLibrary library;
        library.ReloadLibrary();
        library.CreateNarrationFile(1, "Tour", Stream("old"), 10, {}, {}, Picture(2));
        library.CreateNarrationFile(1, "Other", Stream("o"), 10, {}, {}, Picture(2));
        NarrationFile edited;
        edited.header.formatVersion = 1;
        edited.narration.narrationDurationSeconds = 5;
        edited.narration.recording = Stream("new");
        library.UpdateNarrationFile(edited, "Tour");
    }
    NarrationLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_TRUE(reloaded.HasFile("Tour.zvn"));
    EXPECT_EQ(reloaded.GetIndexByPath("narration/Tour.zvn"), 1);
    EXPECT_EQ(reloaded.GetIndexByPath("narration/Other.zvn"), 0);
    NarrationFile file;
    TQSerialisation::DeserialiseNarrationFile(ZvTest::TextHandle(ReadText(OnDisk("narration/Tour.zvn"))), file);
    EXPECT_EQ(file.narration.narrationDurationSeconds, 5);
    EXPECT_FALSE(fs::exists(OnDisk("narration/Tour.zvn.tmp")));
}

TEST_F(NarrationLibraryTest, SavesThatFailLeaveNoPartOfAFile)
{
    NarrationLibrary library;
    library.ReloadLibrary();
    // A stream whose bytes cannot be read back fails the write of its blob.
    TQ::FileHandle unreadable(std::make_shared<TQ::DiskFile>(m_dir / "rec.bin", TQ::IFile::FILE_WRITE), "");
    ASSERT_TRUE(unreadable.Write("abc", 3));
    EXPECT_THROW(library.CreateNarrationFile(1, "Tour", unreadable, 1, {}, {}, Picture(2)), std::runtime_error);
    EXPECT_FALSE(fs::exists(OnDisk("narration/Tour.zvn")));
    EXPECT_TRUE(library.GetFiles().empty());
    EXPECT_EQ(ReadText(Index()), "null\n");

    // A rewrite that fails keeps the previous recording.
    library.CreateNarrationFile(1, "Tour", Stream("abc"), 1, {}, {}, Picture(2));
    const std::string before = ReadText(OnDisk("narration/Tour.zvn"));
    NarrationFile broken;
    broken.narration.recording = unreadable;
    EXPECT_THROW(library.UpdateNarrationFile(broken, "Tour"), std::runtime_error);
    EXPECT_EQ(ReadText(OnDisk("narration/Tour.zvn")), before);
    EXPECT_FALSE(fs::exists(OnDisk("narration/Tour.zvn.tmp")));
}

TEST_F(NarrationLibraryTest, ThumbnailsAreReadAndReplacedAndDamageIsHarmless)
{
    NarrationLibrary library;
    library.ReloadLibrary();
    const fs::path path = library.CreateNarrationFile(1, "Tour", Stream("rec"), 3, {"P"}, {}, Picture(2));
    EXPECT_EQ(library.GetThumbnailImage(path).GetSize(), glm::ivec3(2, 1, 1));

    Raster wider = Raster::ConstructEmpty(Raster::R8, glm::ivec3(3, 1, 1));
    wider.GetData()[2] = 7;
    library.SetThumbnailImage(path, wider);
    const Raster read = library.GetThumbnailImage(path);
    ASSERT_EQ(read.GetSize(), glm::ivec3(3, 1, 1));
    EXPECT_EQ(read.GetData()[2], 7);
    NarrationFile file;
    TQSerialisation::DeserialiseNarrationFile(ZvTest::TextHandle(ReadText(OnDisk(path.string()))), file);
    EXPECT_EQ(file.projectNames, std::vector<std::string>{"P"});
    EXPECT_EQ(std::string(file.narration.recording.GetPointerConst(), file.narration.recording.GetSize()), "rec");

    // Cut short, missing or without a preview: an empty picture, and the file stays.
    const std::string whole = ReadText(OnDisk(path.string()));
    const std::string damaged = whole.substr(0, whole.size() - 3);
    WriteText(OnDisk(path.string()), damaged);
    ZvTest::LogCapture log;
    EXPECT_EQ(library.GetThumbnailImage(path).GetDataSize(), 0u);
    library.SetThumbnailImage(path, wider);
    EXPECT_EQ(ReadText(OnDisk(path.string())), damaged);
    EXPECT_TRUE(log.Contains("IO Error. Failed on ReadUInt64"));
    EXPECT_EQ(library.GetThumbnailImage("narration/None.zvn").GetDataSize(), 0u);
    EXPECT_FALSE(fs::exists(OnDisk("narration/None.zvn")));
}

TEST_F(NarrationLibraryTest, FailedIndexSaveKeepsTheLastGoodIndex)
{
    // A folder holds the index's name: the new index cannot take it, and the backup
    // is the only copy of the order.
    const std::string good = R"([{"index": 0, "path": "narration/A.zvn"}])";
    WriteText(Index() / "stray.txt", "x");
    WriteText(Index().string() + ".bak", good);
    ZvTest::LogCapture log;
    NarrationLibrary library;
    library.ReloadLibrary();
    EXPECT_TRUE(log.Contains("The narration library could not be saved"));
    EXPECT_EQ(ReadText(Index().string() + ".bak"), good);
    EXPECT_FALSE(fs::exists(Index().string() + ".tmp"));

    // Once the name is free, the library saves normally again.
    fs::remove_all(Index());
    library.GetIndexByPath("narration/A.zvn");
    library.UpdateIndex(1, 0, "narration/A.zvn");
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 1}}));
}

TEST_F(NarrationLibraryTest, ReloadWithoutAProgramDataFolderOnlyLogs)
{
    // The program-data folder cannot be made: a file stands where its parent should be.
    WriteText(m_dir / "blocked", "file");
    ZvTest::ScopedEnvironmentVariable state("XDG_STATE_HOME", (m_dir / "blocked" / "state").string());
    ZvTest::LogCapture log;
    NarrationLibrary library;
    EXPECT_NO_THROW(library.ReloadLibrary());
    EXPECT_TRUE(log.Contains("The narration library could not be loaded"));
    EXPECT_TRUE(library.GetFiles().empty());
}

TEST_F(NarrationLibraryTest, UnknownPathsGetIndexZeroAndCallbacksFireWhenSet)
{
    NarrationLibrary library;
    Prepare({{"narration/A.zvn", 0}}, library);
    EXPECT_EQ(library.GetIndexByPath("narration/New.zvn"), 0);
    library.UpdateIndex(1, 0, "narration/A.zvn");
    EXPECT_EQ(IndexOnDisk(), (Indices{{"narration/A.zvn", 1}, {"narration/New.zvn", 0}}));

    library.NarrationDeletedFromVR();
    CallbackLog callback;
    library.SetNarrationVRDeleteCallback(&callback);
    library.NarrationDeletedFromVR();
    library.SetNarrationVRDeleteCallback(nullptr);
    library.NarrationDeletedFromVR();
    EXPECT_EQ(callback.calls, 1);
}
} // namespace
