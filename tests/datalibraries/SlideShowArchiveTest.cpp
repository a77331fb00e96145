#include "SupplementalFixture.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqfilesystem/DiskFile.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqfilesystem/ZipWriter.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
namespace fs = boost::filesystem;
using ZvTest::IndexList;

const char* kPython = "/usr/bin/python3";

class SlideShowArchiveTest : public ZvTest::SupplementalFolderTest
{
protected:
    // The show of the examples: a.png (0), b.png (1) and the sub-folder c (2) holding
    // d.png (0).
    void PlaceShow() const
    {
        Place({"supplemental/Show/a.png", "supplemental/Show/b.png", "supplemental/Show/c/",
               "supplemental/Show/c/d.png"});
        WriteIndex({{"supplemental/Show", 0}, {"supplemental/Show/a.png", 0}, {"supplemental/Show/b.png", 1},
                    {"supplemental/Show/c", 2}, {"supplemental/Show/c/d.png", 0}});
    }

    // Member name and method per line, as Python's zipfile module reads the archive,
    // followed by the text of "indices.json".
    std::string PythonListing(const fs::path& archive) const
    {
        const fs::path script = m_dir / "list.py";
        const fs::path output = m_dir / "listing.txt";
        std::ofstream(script.string()) << R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[2], "w") as out:
    assert z.testzip() is None, "bad CRC"
    for info in z.infolist():
        out.write("%s %d\n" % (info.filename, info.compress_type))
    out.write(z.read("indices.json").decode())
)";
        const std::string command = std::string(kPython) + " " + script.string() + " " + archive.string() + " " +
                                    output.string();
        if (std::system(command.c_str()) != 0)
            return std::string();
        return ReadText(output);
    }

    // A library folder's files, depth first in listing order, relative to it.
    void Walk(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) const
    {
        for (const std::string& name : Listing(folder))
        {
            if (fs::is_directory(OnDisk(folder + "/" + name)))
                Walk(folder + "/" + name, prefix + name + "/", files);
            else
                files.push_back(prefix + name);
        }
    }

    // The first machine's program-data folder moves away; the next library starts empty.
    void UseSecondMachine()
    {
        fs::rename(m_dir / "state", m_dir / "first");
        fs::create_directories(ProgramData());
        ConfigManager::SetStringVariable(SupplementalLibrary::kActiveFolderSetting, "");
    }

    ZvTest::ScriptedMessageBoxes m_boxes;
};

TEST_F(SlideShowArchiveTest, ExportWritesStoredMembersAndTheSlideOrder)
{
    if (!fs::exists(kPython))
        GTEST_SKIP() << "no Python";
    PlaceShow();
    SupplementalLibrary library;
    library.ReloadLibrary();
    library.ExportSlideShow("supplemental/Show", m_dir / "show");

    std::vector<std::string> files;
    Walk("supplemental/Show", "", files);
    std::string expected = "c/ 0\n";
    for (const std::string& file : files)
        expected += file + " 0\n";
    expected += "indices.json 0\n";
    const std::string listing = PythonListing(m_dir / "show.zvSlides");
    ASSERT_EQ(listing.substr(0, expected.size()), expected);

    const Json::Value order = ZvTest::ParseJson(listing.substr(expected.size()));
    ASSERT_TRUE(order.isArray());
    const std::map<std::string, int> indexes = {{"a.png", 0}, {"b.png", 1}, {"c/d.png", 0}, {"c", 2}};
    IndexList stored;
    for (const Json::Value& element : order)
        stored.emplace_back(element["path"].asString(), element["index"].asInt());
    IndexList wanted;
    for (const std::string& file : files)
        wanted.emplace_back(file, indexes.at(file));
    wanted.emplace_back("c", 2);
    EXPECT_EQ(stored, wanted);
    // The exported folder is left as it was.
    EXPECT_FALSE(fs::exists(OnDisk("supplemental/Show/indices.json")));
}

TEST_F(SlideShowArchiveTest, ExportNamesItsArchiveAndCopiesSingleFiles)
{
    PlaceShow();
    Place({"supplemental/Empty/"});
    SupplementalLibrary library;
    library.ReloadLibrary();

    library.ExportSlideShow("supplemental/Show/a.png", m_dir / "copy.png");
    EXPECT_EQ(ReadText(m_dir / "copy.png"), "slide supplemental/Show/a.png");
    EXPECT_FALSE(fs::exists(m_dir / "copy.png.zvSlides"));

    library.ExportSlideShow("supplemental/Show", m_dir / "twice.zvSlides");
    EXPECT_TRUE(fs::exists(m_dir / "twice.zvSlides.zvSlides"));
    EXPECT_FALSE(fs::exists(m_dir / "twice.zvSlides"));

    // An empty folder gives an archive holding only the null slide order.
    library.ExportSlideShow("supplemental/Empty", m_dir / "empty");
    library.ImportSlideShow(m_dir / "empty.zvSlides");
    EXPECT_FALSE(fs::exists(OnDisk("supplemental/empty/indices.json")));

    // A destination that cannot be written reports the failed assertion and leaves nothing.
    ZvTest::LogCapture log;
    library.ExportSlideShow("supplemental/Show", m_dir / "missing" / "show");
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
}

TEST_F(SlideShowArchiveTest, ImportedShowKeepsItsOrderOnAnotherMachine)
{
    PlaceShow();
    {
        SupplementalLibrary library;
        library.ReloadLibrary();
        library.ExportSlideShow("supplemental/Show", m_dir / "Lesson");
    }
    UseSecondMachine();
    Place({"supplemental/first.png"});
    SupplementalLibrary library;
    library.ReloadLibrary();

    const std::vector<fs::path> added = library.ImportSlideShow(m_dir / "Lesson.zvSlides");
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.front(), fs::path("supplemental/Lesson"));
    std::vector<std::string> rest = Texts(std::vector<fs::path>(added.begin() + 1, added.end()));
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"supplemental/Lesson/a.png", "supplemental/Lesson/b.png",
                                              "supplemental/Lesson/c", "supplemental/Lesson/c/d.png"}));
    const std::map<std::string, int> expected = {
        {"supplemental/first.png", 0},     {"supplemental/Lesson", 1},       {"supplemental/Lesson/a.png", 0},
        {"supplemental/Lesson/b.png", 1}, {"supplemental/Lesson/c", 2},     {"supplemental/Lesson/c/d.png", 0}};
    EXPECT_EQ(Indexes(library), expected);
    std::vector<std::string> folders = Texts(library.GetFolders());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"supplemental/Lesson", "supplemental/Lesson/c"}));
    EXPECT_EQ(ReadText(OnDisk("supplemental/Lesson/c/d.png")), "slide supplemental/Show/c/d.png");
    EXPECT_FALSE(fs::exists(OnDisk("supplemental/Lesson/indices.json")));

    // Saved: the next start reads it back, and the show plays in its order.
    SupplementalLibrary restarted;
    restarted.ReloadLibrary();
    EXPECT_EQ(Indexes(restarted), expected);
    restarted.SetActiveFilesList("Lesson");
    EXPECT_EQ(Texts(restarted.GetActiveFilesList()),
              (std::vector<std::string>{"supplemental/Lesson/a.png", "supplemental/Lesson/b.png",
                                        "supplemental/Lesson/c/d.png"}));

    // Importing it again merges into the folder and lists it once.
    library.ImportSlideShow(m_dir / "Lesson.zvSlides");
    const std::vector<fs::path> listed = library.GetFolders();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), fs::path("supplemental/Lesson")), 1);
    EXPECT_EQ(Indexes(library), expected);
    EXPECT_EQ(library.GetFiles()[SupplementalLibrary::PNG].size(), 4u);
}

TEST_F(SlideShowArchiveTest, ImportsAShowThatPythonZipped)
{
    if (!fs::exists(kPython))
        GTEST_SKIP() << "no Python";
    // Deflated members, as a general ZIP tool writes them; the folder member comes first,
    // as in the archives of the engine.
    const fs::path script = m_dir / "zip.py";
    std::ofstream(script.string()) << R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("part/"), "")
    z.writestr("one.png", "first")
    z.writestr("part/two.zvc", "second")
    z.writestr("indices.json", json.dumps([{"index": 1, "path": "one.png"}, {"index": 0, "path": "part/two.zvc"},
                                           {"index": 0, "path": "part"}]))
)";
    const fs::path archive = m_dir / "Theirs.zvSlides";
    ASSERT_EQ(std::system((std::string(kPython) + " " + script.string() + " " + archive.string()).c_str()), 0);

    SupplementalLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(Texts(library.ImportSlideShow(archive)),
              (std::vector<std::string>{"supplemental/Theirs", "supplemental/Theirs/one.png",
                                        "supplemental/Theirs/part/two.zvc", "supplemental/Theirs/part"}));
    EXPECT_EQ(ReadText(OnDisk("supplemental/Theirs/part/two.zvc")), "second");
    library.SetActiveFilesList("Theirs");
    EXPECT_EQ(Texts(library.GetActiveFilesList()),
              (std::vector<std::string>{"supplemental/Theirs/part/two.zvc", "supplemental/Theirs/one.png"}));
}

TEST_F(SlideShowArchiveTest, BadArchivesChangeNothingOutsideTheLibrary)
{
    Place({"supplemental/a.png"});
    WriteText(m_dir / "notzip.zvSlides", "PK but not really a zip file");
    {
        // Members and a slide order that would reach outside the new folder.
        const fs::path path = m_dir / "Hostile.zvSlides";
        TQ::FileHandle file(std::make_shared<TQ::DiskFile>(path, TQ::IFile::FILE_WRITE), path);
        ZipWriter writer(file);
        const auto member = [](const std::string& text) {
            return TQ::FileHandle(std::make_shared<TQ::MemoryFile>(text.data(), text.size()), "member");
        };
        writer.AddFile("../x.png", member("escaped"), 0);
        writer.AddFile("ok.png", member("fine"), 0);
        writer.AddFile("indices.json",
                       member(R"([{"index": 0, "path": "ok.png"}, {"index": 1, "path": "../../x"},
                                  {"index": 2, "path": "/etc/y.png"}, {"index": 3, "path": "missing.png"},
                                  {"index": 4, "path": "../x.png"}, {"index": "5", "path": "ok.png"}])"),
                       0);
        ASSERT_TRUE(writer.Ok());
    }
    SupplementalLibrary library;
    library.ReloadLibrary();
    const std::map<std::string, int> before = Indexes(library);

    ZvTest::LogCapture log;
    for (const char* name : {"notzip.zvSlides", "absent.zvSlides"})
    {
        EXPECT_TRUE(library.ImportSlideShow(m_dir / name).empty()) << name;
        EXPECT_EQ(Indexes(library), before) << name;
    }
    EXPECT_TRUE(library.GetFolders().empty());

    const std::vector<fs::path> added = library.ImportSlideShow(m_dir / "Hostile.zvSlides");
    EXPECT_EQ(Texts(added), (std::vector<std::string>{"supplemental/Hostile", "supplemental/Hostile/ok.png"}));
    EXPECT_FALSE(fs::exists(OnDisk("supplemental/x.png")));
    EXPECT_FALSE(fs::exists(ProgramData() / "x.png"));
    EXPECT_FALSE(fs::exists(m_dir / "x"));
    EXPECT_TRUE(log.Contains("Skipped 5 entries"));
    std::map<std::string, int> after = before;
    after["supplemental/Hostile"] = 1;
    after["supplemental/Hostile/ok.png"] = 0;
    EXPECT_EQ(Indexes(library), after);
}
} // namespace
