#include "SupplementalFixture.h"

#include "../capture/PictureDecoding.h"
#include "../foundation/voxels/FormatTestWriters.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>
#include <png.h>

#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
namespace fs = boost::filesystem;
using Format = SupplementalLibrary::SupplementalFileFormat;
using ZvTest::IndexList;

class SupplementalLibraryTest : public ZvTest::SupplementalFolderTest
{
protected:
    // A grey picture, black but for a white 8 x 8 block in the file's top-left corner.
    void WriteMarkedPicture(const fs::path& path, uint32_t width, uint32_t height) const
    {
        std::vector<ZvTest::Bytes> rows(height, ZvTest::Bytes(width, 0));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                rows[y][x] = 255;
        fs::create_directories(path.parent_path());
        ZvTest::WritePNG(path, width, height, PNG_COLOR_TYPE_GRAY, 8, rows);
    }

    static size_t Occurrences(const std::string& text, const std::string& piece)
    {
        size_t count = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++count;
        return count;
    }
};

TEST_F(SupplementalLibraryTest, FirstRunNumbersEveryFolderInListingOrderAndSavesIt)
{
    Place({"supplemental/a.png", "supplemental/b.zvc", "supplemental/notes.txt", "supplemental/F/",
           "supplemental/F/x.png", "supplemental/F/y.png", "supplemental/F/G/", "supplemental/F/G/z.png"});
    SupplementalLibrary library;
    library.ReloadLibrary();

    const std::map<std::string, int> indexes = Indexes(library);
    for (const std::string folder : {"supplemental", "supplemental/F", "supplemental/F/G"})
    {
        const std::vector<std::string> names = Listing(folder);
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(indexes.at(folder + "/" + names[i]), static_cast<int>(i)) << folder << "/" << names[i];
    }
    EXPECT_EQ(indexes.size(), 8u);
    std::vector<std::string> folders = Texts(library.GetFolders());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"supplemental/F", "supplemental/F/G"}));
    std::map<Format, std::vector<fs::path>> files = library.GetFiles();
    EXPECT_EQ(files[SupplementalLibrary::PNG].size(), 4u);
    EXPECT_EQ(Texts(files[SupplementalLibrary::ZVC]), std::vector<std::string>{"supplemental/b.zvc"});
    EXPECT_EQ(Texts(files[SupplementalLibrary::Unknown]), std::vector<std::string>{"supplemental/notes.txt"});

    // The saved file lists every entry, in path order, with "/" between components.
    const Json::Value saved = ZvTest::ParseJson(ReadText(Index()));
    ASSERT_TRUE(saved.isArray());
    std::vector<std::pair<std::string, int>> stored;
    for (const Json::Value& element : saved)
        stored.emplace_back(element["path"].asString(), element["index"].asInt());
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, int>>(indexes.begin(), indexes.end())));
    EXPECT_EQ(ReadText(Index()).substr(0, 8), "[\n   {\n ");
    EXPECT_FALSE(fs::exists(Index().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(Index().string() + ".bak"));
    // Shared by the machine's users, never writable by everybody.
    struct stat status{};
    ASSERT_EQ(stat(Index().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0060, 0060u);
    EXPECT_EQ(status.st_mode & 0002, 0u);

    // The next start reads the same numbering back.
    SupplementalLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_EQ(Indexes(reloaded), indexes);
}

TEST_F(SupplementalLibraryTest, EmptyLibrarySavesNullAndReloadsEmpty)
{
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(ReadText(Index()), "null\n");

    SupplementalLibrary reloaded;
    reloaded.ReloadLibrary();
    EXPECT_TRUE(reloaded.GetIndexMap().empty());
    EXPECT_TRUE(reloaded.GetFolders().empty());
    EXPECT_TRUE(reloaded.GetActiveFilesList().empty());
}

TEST_F(SupplementalLibraryTest, ActiveFolderIsSavedAnnouncedAndRemembered)
{
    Place({"supplemental/top.png", "supplemental/F/", "supplemental/F/x.png"});
    WriteIndex({{"supplemental/top.png", 0}, {"supplemental/F", 1}, {"supplemental/F/x.png", 0}});
    int announced = 0;
    ConfigManager::SetVariableChangedCallback([&announced]() { ++announced; });
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Texts(library.GetActiveFilesList()), (std::vector<std::string>{"supplemental/top.png",
                                                                             "supplemental/F/x.png"}));
    library.SetIsActiveDirectoryDirty(false);
    announced = 0;

    library.SetActiveFilesList("F");
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(library.GetIsActiveDirectoryDirty());
    EXPECT_EQ(library.GetActivePath(), fs::path("F"));
    EXPECT_EQ(ConfigManager::GetStringVariable(SupplementalLibrary::kActiveFolderSetting), "F");
    EXPECT_EQ(Texts(library.GetActiveFilesList()), std::vector<std::string>{"supplemental/F/x.png"});

    SupplementalLibrary restarted;
    restarted.ReloadLibrary();
    EXPECT_EQ(restarted.GetActivePath(), fs::path("F"));
    EXPECT_EQ(Texts(restarted.GetActiveFilesList()), std::vector<std::string>{"supplemental/F/x.png"});
    ConfigManager::SetVariableChangedCallback(nullptr);
}

TEST_F(SupplementalLibraryTest, FileFormatAndNameLookups)
{
    const std::vector<std::pair<std::string, Format>> cases = {
        {"a.png", SupplementalLibrary::PNG},      {"b.Png", SupplementalLibrary::PNG},
        {"c.zvc", SupplementalLibrary::ZVC},      {"notes", SupplementalLibrary::Folder},
        {"d.jpg", SupplementalLibrary::Unknown},  {"", SupplementalLibrary::Folder},
        {"F/x.tar.PnG", SupplementalLibrary::PNG}, {"..", SupplementalLibrary::Folder},
        {"F.v2/notes", SupplementalLibrary::Folder},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(SupplementalLibrary::GetFileFormat(path), format) << path;

    Place({"supplemental/x.png", "supplemental/F/", "supplemental/F/y.png", "supplemental/F/c.zvc"});
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_TRUE(library.HasFile("x.PNG"));
    EXPECT_TRUE(library.HasFile("c.ZVC"));
    EXPECT_FALSE(library.HasFile("x.zvc"));
    EXPECT_EQ(library.GetPath("y.png"), "supplemental/F/y.png");
    EXPECT_EQ(library.GetPath("z.png"), "");

    // A path without an entry reads 0 and is written with the next save.
    EXPECT_EQ(library.GetIndexByPath("supplemental/F/new.png"), 0);
    library.AddPath("supplemental/F/y.png");
    EXPECT_NE(ReadText(Index()).find("supplemental/F/new.png"), std::string::npos);
}

TEST_F(SupplementalLibraryTest, AddedPicturesAreScaledToTheLongerSideAndKeepTheirOrientation)
{
    struct Case
    {
        uint32_t width, height;
        int storedWidth, storedHeight;
    };
    const Case cases[] = {{4000, 3000, 1080, 810}, {1000, 1080, 1000, 1080}, {500, 2000, 270, 1080}};
    SupplementalLibrary library;
    library.ReloadLibrary();
    for (const Case& c : cases)
    {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        WriteMarkedPicture(m_dir / "pictures" / name, c.width, c.height);
        const size_t before = Listing("supplemental").size();
        library.AddFile(m_dir / "pictures" / name, "");

        const ZvTest::DecodedPicture stored =
            ZvTest::DecodePng(ZvTest::ReadFileBytes(OnDisk("supplemental/" + name).string()));
        ASSERT_EQ(stored.width, c.storedWidth) << name;
        EXPECT_EQ(stored.height, c.storedHeight) << name;
        EXPECT_EQ(stored.rows.front()[0], 255) << name << ": the marked corner stays at the top";
        EXPECT_EQ(stored.rows.back()[0], 0) << name;
        EXPECT_EQ(Indexes(library).at("supplemental/" + name), static_cast<int>(before));
    }
    EXPECT_EQ(library.GetFiles()[SupplementalLibrary::PNG].size(), std::size(cases));
    EXPECT_EQ(library.GetActiveFilesList().size(), std::size(cases));
    EXPECT_TRUE(library.GetIsActiveDirectoryDirty());
}

TEST_F(SupplementalLibraryTest, AddFileCopiesOtherKindsUnderItsPrefixAndRefusesBadInput)
{
    Place({"supplemental/F/"});
    WriteText(m_dir / "in" / "view.zvc", "card");
    SupplementalLibrary library;
    library.ReloadLibrary();
    library.AddFile(m_dir / "in" / "view.zvc", "F/");
    EXPECT_EQ(ReadText(OnDisk("supplemental/F/view.zvc")), "card");
    EXPECT_EQ(Texts(library.GetFiles()[SupplementalLibrary::ZVC]), std::vector<std::string>{"supplemental/F/view.zvc"});

    // A picture that does not decode, and prefixes that would leave the library.
    WriteText(m_dir / "in" / "broken.png", "not a picture");
    const std::map<std::string, int> before = Indexes(library);
    const std::string indexText = ReadText(Index());
    ZvTest::LogCapture log;
    library.AddFile(m_dir / "in" / "broken.png", "");
    EXPECT_EQ(Occurrences(log.Text(), "broken.png"), 1u);
    for (const std::string prefix : {"../", "../../", "F/../../", "/"})
    {
        log.Clear();
        library.AddFile(m_dir / "in" / "view.zvc", prefix);
        EXPECT_TRUE(log.Contains("refused")) << prefix;
    }
    EXPECT_FALSE(fs::exists(ProgramData() / "view.zvc"));
    EXPECT_FALSE(fs::exists(m_dir / "state" / "view.zvc"));
    EXPECT_FALSE(fs::exists(OnDisk("supplemental/broken.png")));
    EXPECT_EQ(Indexes(library), before);
    EXPECT_EQ(ReadText(Index()), indexText);
}

// Each case starts from files on disk and an index, runs one operation and checks
// every index of the library afterwards.
TEST_F(SupplementalLibraryTest, EditingOperationsRenumberTheirFolders)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        IndexList indexes;
        std::function<void(SupplementalLibrary&)> operation;
        std::map<std::string, int> expected;
    };
    const std::vector<std::string> four = {"supplemental/a.png", "supplemental/b.png", "supplemental/c.png",
                                           "supplemental/d.png"};
    const IndexList numbered = {{"supplemental/a.png", 0}, {"supplemental/b.png", 1}, {"supplemental/c.png", 2},
                                {"supplemental/d.png", 3}};
    const std::vector<Case> cases = {
        {"the last entry moves to the front", four, numbered,
         [](SupplementalLibrary& l) { l.UpdateIndex(0, 3, "supplemental/d.png"); },
         {{"supplemental/a.png", 1}, {"supplemental/b.png", 2}, {"supplemental/c.png", 3}, {"supplemental/d.png", 0}}},
        {"the first entry moves back", four, numbered,
         [](SupplementalLibrary& l) { l.UpdateIndex(2, 0, "supplemental/a.png"); },
         {{"supplemental/a.png", 2}, {"supplemental/b.png", 0}, {"supplemental/c.png", 1}, {"supplemental/d.png", 3}}},
        {"removing the entry at 1 closes the gap", four, numbered,
         [](SupplementalLibrary& l) { l.RemoveFile("supplemental/b.png"); },
         {{"supplemental/a.png", 0}, {"supplemental/c.png", 1}, {"supplemental/d.png", 2}}},
        {"removing a folder drops its tree",
         {"supplemental/a.png", "supplemental/F/", "supplemental/F/x.png", "supplemental/F/G/",
          "supplemental/F/G/y.png", "supplemental/c.png"},
         {{"supplemental/a.png", 0}, {"supplemental/F", 1}, {"supplemental/F/x.png", 0}, {"supplemental/F/G", 1},
          {"supplemental/F/G/y.png", 0}, {"supplemental/c.png", 2}},
         [](SupplementalLibrary& l) { l.RemoveFile("supplemental/F"); },
         {{"supplemental/a.png", 0}, {"supplemental/c.png", 1}}},
        {"renaming a folder re-keys its tree",
         {"supplemental/A/", "supplemental/A/x.png", "supplemental/A/S/", "supplemental/A/S/y.png"},
         {{"supplemental/A", 0}, {"supplemental/A/x.png", 5}, {"supplemental/A/S", 1}, {"supplemental/A/S/y.png", 3}},
         [](SupplementalLibrary& l) { l.RenameFile("supplemental/A", "supplemental/B"); },
         {{"supplemental/B", 0}, {"supplemental/B/x.png", 5}, {"supplemental/B/S", 1}, {"supplemental/B/S/y.png", 3}}},
        {"a file moved across folders",
         {"supplemental/F/", "supplemental/F/a.png", "supplemental/F/b.png", "supplemental/F/c.png", "supplemental/G/",
          "supplemental/G/x.png", "supplemental/G/y.png"},
         {{"supplemental/F", 0}, {"supplemental/G", 1}, {"supplemental/F/a.png", 0}, {"supplemental/F/b.png", 1},
          {"supplemental/F/c.png", 2}, {"supplemental/G/x.png", 0}, {"supplemental/G/y.png", 1}},
         [](SupplementalLibrary& l) {
             l.RenameFile("supplemental/F/b.png", "supplemental/G/b.png");
             l.MoveFilePath("supplemental/F/b.png", "supplemental/G/b.png", 1);
         },
         {{"supplemental/F", 0}, {"supplemental/G", 1}, {"supplemental/F/a.png", 0}, {"supplemental/F/c.png", 1},
          {"supplemental/G/x.png", 0}, {"supplemental/G/b.png", 1}, {"supplemental/G/y.png", 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(OnDisk("supplemental"));
        Place(c.files);
        WriteIndex(c.indexes);
        SupplementalLibrary library;
        library.ReloadLibrary();
        c.operation(library);
        EXPECT_EQ(Indexes(library), c.expected);
        SupplementalLibrary reloaded;
        reloaded.ReloadLibrary();
        EXPECT_EQ(Indexes(reloaded), c.expected) << "saved";
        for (const auto& [path, index] : c.expected)
            EXPECT_TRUE(fs::exists(OnDisk(path))) << path;
    }
}

TEST_F(SupplementalLibraryTest, RenamingAFolderMovesItToTheEndOfTheFolderList)
{
    Place({"supplemental/A/", "supplemental/A/x.png", "supplemental/C/"});
    WriteIndex({{"supplemental/A", 0}, {"supplemental/C", 1}, {"supplemental/A/x.png", 0}});
    SupplementalLibrary library;
    library.ReloadLibrary();
    ASSERT_EQ(Texts(library.GetFolders()).front(), "supplemental/A");
    library.RenameFile("supplemental/A", "supplemental/B");
    EXPECT_EQ(Texts(library.GetFolders()), (std::vector<std::string>{"supplemental/C", "supplemental/B"}));
    EXPECT_EQ(Texts(library.GetFiles()[SupplementalLibrary::PNG]), std::vector<std::string>{"supplemental/B/x.png"});
    EXPECT_TRUE(fs::exists(OnDisk("supplemental/B/x.png")));

    // Renaming onto an entry that exists would replace it on disk: refused.
    Place({"supplemental/B/y.png"});
    ZvTest::LogCapture log;
    library.RenameFile("supplemental/B/x.png", "supplemental/B/y.png");
    EXPECT_TRUE(log.Contains("exists already"));
    EXPECT_EQ(ReadText(OnDisk("supplemental/B/x.png")), "slide supplemental/A/x.png");
    EXPECT_EQ(ReadText(OnDisk("supplemental/B/y.png")), "slide supplemental/B/y.png");
}

TEST_F(SupplementalLibraryTest, ActiveListFollowsSlideOrderWithSubFoldersSplicedIn)
{
    Place({"supplemental/a.png", "supplemental/S/", "supplemental/S/x.png", "supplemental/S/y.png",
           "supplemental/c.png"});
    WriteIndex({{"supplemental/c.png", 0}, {"supplemental/S", 1}, {"supplemental/a.png", 2},
                {"supplemental/S/y.png", 0}, {"supplemental/S/x.png", 1}});
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Texts(library.GetActiveFilesList()),
              (std::vector<std::string>{"supplemental/c.png", "supplemental/S/y.png", "supplemental/S/x.png",
                                        "supplemental/a.png"}));

    // Of two entries with one index, the one listed later is shown.
    Place({"supplemental/S/z.png"});
    WriteIndex({{"supplemental/S", 0}, {"supplemental/S/y.png", 0}, {"supplemental/S/z.png", 0},
                {"supplemental/S/x.png", 1}});
    SupplementalLibrary tied;
    tied.ReloadLibrary();
    tied.SetActiveFilesList("S");
    std::string later;
    for (const std::string& name : Listing("supplemental/S"))
        if (name == "y.png" || name == "z.png")
            later = "supplemental/S/" + name;
    EXPECT_EQ(Texts(tied.GetActiveFilesList()), (std::vector<std::string>{later, "supplemental/S/x.png"}));
}

TEST_F(SupplementalLibraryTest, PathsOutsideTheLibraryAreRefused)
{
    Place({"supplemental/a.png", "supplemental/F/"});
    WriteText(m_dir / "outside.txt", "keep");
    WriteText(ProgramData() / "beside.txt", "keep");
    SupplementalLibrary library;
    library.ReloadLibrary();
    const std::map<std::string, int> before = Indexes(library);
    const std::vector<std::function<void()>> calls = {
        [&] { library.RemoveFile("../.."); },
        [&] { library.RemoveFile("supplemental/../beside.txt"); },
        [&] { library.RemoveFile((m_dir / "outside.txt").string()); },
        [&] { library.RemoveFile("supplemental"); },
        [&] { library.RemoveFile("supplemental/"); },
        [&] { library.RemoveFile("supplemental/F/../.."); },
        [&] { library.RenameFile("supplemental/a.png", "supplemental/../../moved.png"); },
        [&] { library.RenameFile("beside.txt", "supplemental/beside.txt"); },
        [&] { library.MoveFilePath("supplemental/a.png", "../x.png", 0); },
        [&] { library.ExportSlideShow("supplemental/../..", m_dir / "out"); },
        [&] { library.AddFolder(m_dir / "newfolder"); },
    };
    ZvTest::LogCapture log;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        log.Clear();
        calls[i]();
        EXPECT_TRUE(log.Contains("refused")) << "call " << i;
    }
    EXPECT_EQ(ReadText(m_dir / "outside.txt"), "keep");
    EXPECT_EQ(ReadText(ProgramData() / "beside.txt"), "keep");
    EXPECT_TRUE(fs::exists(OnDisk("supplemental/a.png")));
    EXPECT_FALSE(fs::exists(m_dir / "moved.png"));
    EXPECT_FALSE(fs::exists(m_dir / "out"));
    EXPECT_FALSE(fs::exists(m_dir / "newfolder"));
    EXPECT_EQ(Indexes(library), before);
}

TEST_F(SupplementalLibraryTest, AddFolderCreatesAndIndexesAFolderInsideTheLibrary)
{
    Place({"supplemental/a.png", "supplemental/b.png"});
    SupplementalLibrary library;
    library.ReloadLibrary();
    library.SetIsActiveDirectoryDirty(false);
    library.AddFolder(OnDisk("supplemental/New"));
    EXPECT_TRUE(fs::is_directory(OnDisk("supplemental/New")));
    EXPECT_EQ(Indexes(library).at("supplemental/New"), 2);
    EXPECT_EQ(Texts(library.GetFolders()), std::vector<std::string>{"supplemental/New"});
    EXPECT_FALSE(library.GetIsActiveDirectoryDirty());
}

TEST_F(SupplementalLibraryTest, FailedTemporaryWriteKeepsThePreviousIndex)
{
    Place({"supplemental/a.png", "supplemental/b.png"});
    SupplementalLibrary library;
    library.ReloadLibrary();
    const std::string good = ReadText(Index());
    {
        // Files may not grow past a few bytes, as on a full disk: the new index cannot be written.
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit small{16, limit.rlim_max};
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ZvTest::LogCapture log;
        library.AddFolder(OnDisk("supplemental/F"));
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, previous);
        EXPECT_TRUE(log.Contains("The supplemental library could not be saved")) << log.Text();
    }
    EXPECT_EQ(ReadText(Index()), good);
    EXPECT_FALSE(fs::exists(Index().string() + ".bak"));
    // The half-written file went.
    const std::string indexName = Index().filename().string();
    for (const auto& entry : fs::directory_iterator(Index().parent_path()))
        EXPECT_TRUE(entry.path() == Index() || entry.path().filename().string().rfind(indexName, 0) != 0)
            << entry.path();

    // Once there is room, the change is saved.
    library.AddFolder(OnDisk("supplemental/G"));
    SupplementalLibrary saved;
    saved.ReloadLibrary();
    EXPECT_EQ(Indexes(saved).count("supplemental/G"), 1u);
}

TEST_F(SupplementalLibraryTest, UnreadableIndexIsKeptAsideBeforeItIsReplaced)
{
    Place({"supplemental/a.png"});
    const std::string damaged = "[ { \"index\": 0, \"path\": ";
    WriteText(Index(), damaged);
    ZvTest::LogCapture log;
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Occurrences(log.Text(), "Failed to parse supplemental library"), 1u);
    EXPECT_TRUE(library.GetIndexMap().empty());
    EXPECT_EQ(ReadText(Index()), damaged);

    library.AddFolder(OnDisk("supplemental/F"));
    EXPECT_EQ(ReadText(Index().string() + ".unreadable"), damaged);
    EXPECT_TRUE(ZvTest::ParseJson(ReadText(Index())).isArray());
    EXPECT_TRUE(log.Contains("kept as"));
    // Only the first save after the failed load sets the file aside.
    WriteText(Index().string() + ".unreadable", "older");
    library.AddFolder(OnDisk("supplemental/G"));
    EXPECT_EQ(ReadText(Index().string() + ".unreadable"), "older");
}

TEST_F(SupplementalLibraryTest, MalformedIndexEntriesAreSkipped)
{
    Place({"supplemental/a.png"});
    WriteText(Index(), R"([{"index": 4, "path": "supplemental/a.png"}, {"index": "x", "path": "supplemental/b.png"},
                          7, {"path": "supplemental/c.png"}])");
    ZvTest::LogCapture log;
    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Indexes(library), (std::map<std::string, int>{{"supplemental/a.png", 4}}));
    EXPECT_TRUE(log.Contains("Skipped 3 malformed entries"));
}
} // namespace
