#include "LibraryFolderFixture.h"

#include "../capture/PictureDecoding.h"
#include "datalibraries/PresentationLibrary.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "misc/Base64.h"
#include "presentations/PresentationSerialisation.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"
#include "support/MemoryFiles.h"
#include "tqframework/XorScramble.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

// Named, so that the helpers stay apart from those of the other tests of one unity batch.
namespace PresentationLibraryTests
{
namespace fs = boost::filesystem;

const char* kPythonProgram = "/usr/bin/python3";
const std::string kKey = "lecture-hall";

// An RGB8 picture whose every sample differs from its neighbours.
Raster Picture(int width, int height)
{
    Raster picture = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(width, height, 1));
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        for (int x = 0; x < width * 3; ++x)
            row[x] = static_cast<uint8_t>(1 + 40 * y + x);
    }
    return picture;
}

// The pixels of each row, without the padding.
std::vector<std::vector<uint8_t>> Rows(const Raster& picture)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < picture.GetSize().y; ++y)
    {
        const uint8_t* row = picture.GetScanLinePtr(y, 0, true);
        rows.emplace_back(row, row + picture.GetScanLineSize());
    }
    return rows;
}

PresentationFile Sample(const std::string& title, const Raster& preview = Raster())
{
    PresentationFile record;
    record.header.formatVersion = 3;
    record.header.minBuildNumber = 7;
    record.header.title = title;
    record.header.author = "Ada";
    record.header.creationDateString = "2024-03-05T14:07:09Z";
    record.header.description = "Chambers and valves";
    record.tags = {"cardio"};
    if (preview.Valid())
        TQSerialisation::Serialise(record.preview, preview);
    record.projects.push_back({"Heart", "9f2c", "https://example.org/heart"});
    PresentationFile::Narration narration;
    narration.narrationName = "Tour";
    narration.narrationDurationSeconds = 12;
    const std::string recording = "a recorded narration";
    narration.narrationRecording.Write(recording.data(), recording.size());
    record.narrations.push_back(narration);
    record.presentationOrder = {PresentationFile::NarrationItem};
    return record;
}

std::string Bytes(const PresentationFile& record)
{
    TQ::FileHandle out = ZvTest::NewMemoryHandle();
    TQSerialisation::WritePresentation(out, record);
    return std::string(out.GetPointerConst(), out.GetSize());
}

// The length of the plain header at the start of a file.
size_t HeaderLength(const std::string& bytes)
{
    const TQ::FileHandle in = ZvTest::ViewHandle(bytes);
    PresentationFile::PresentationFileHeader header;
    TQSerialisation::ReadPresentationHeader(in, header);
    return in.Tell();
}

std::set<std::string> FileNames(const std::vector<PresentationLibrary::PresentationEntry>& entries)
{
    std::set<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.fileName);
    return names;
}

class PresentationLibraryTest : public ZvTest::LibraryFolderTest
{
protected:
    // A presentation that tests/fixtures/presentations/make_presentations.py wrote.
    static std::string Fixture(const std::string& name)
    {
        const std::string bytes = ReadText(fs::path(ZV_PRESENTATION_FIXTURES) / name);
        EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
        return bytes;
    }

    fs::path Index() const { return ProgramData() / "presentationLibrary.json"; }
    fs::path OnDisk(const std::string& libraryPath) const { return ProgramData() / libraryPath; }

    void Place(const std::string& libraryPath, const PresentationFile& record) const
    {
        WriteText(OnDisk(libraryPath), Bytes(record));
    }

    void WriteIndex(const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        Json::Value root;
        root["Version"] = "1.0";
        for (const auto& [fileName, thumbnail] : entries)
        {
            Json::Value entry;
            entry["FileName"] = fileName;
            entry["Thumbnail"] = thumbnail;
            root["Presentations"].append(entry);
        }
        WriteText(Index(), root.toStyledString());
    }

    // Runs a Python script with the arguments; false when it fails.
    bool Python(const std::string& script, const std::string& arguments) const
    {
        const fs::path file = m_dir / "script.py";
        std::ofstream(file.string()) << script;
        return std::system((std::string(kPythonProgram) + " " + file.string() + " " + arguments).c_str()) == 0;
    }
};

constexpr const char* kEmptyIndex = "{\n"
                                    "   \"Presentations\" : null,\n"
                                    "   \"Version\" : \"1.0\"\n"
                                    "}\n";

TEST_F(PresentationLibraryTest, WithoutAnIndexTheFolderIsListedWithTheThumbnailsFound)
{
    // The preview of the script's file: 2 x 2 RGB8, bottom row first.
    const std::vector<std::vector<uint8_t>> preview = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 9, 9, 9}};
    WriteText(OnDisk("presentation/Heart.zvp"), Fixture("layout2.zvp"));
    Place("presentation/Lung.zvp", Sample("Lung"));
    WriteText(OnDisk("presentation/notes.txt"), "not a presentation");
    fs::create_directories(OnDisk("presentation/Drafts"));

    PresentationLibrary library;
    library.ReloadLibrary();

    // Every entry of the folder, in the order the disk lists them.
    std::vector<std::string> listed;
    for (fs::directory_iterator it(OnDisk("presentation")), end; it != end; ++it)
        listed.push_back(it->path().filename().string());
    const Json::Value index = ZvTest::ParseJson(ReadText(Index()));
    ASSERT_EQ(index["Presentations"].size(), listed.size());
    for (Json::ArrayIndex i = 0; i < index["Presentations"].size(); ++i)
    {
        const Json::Value& entry = index["Presentations"][i];
        EXPECT_EQ(entry["FileName"].asString(), listed[i]);
        // Only the presentation with a preview has a thumbnail member.
        EXPECT_EQ(entry.isMember("Thumbnail"), listed[i] == "Heart.zvp") << listed[i];
    }
    EXPECT_EQ(index["Version"].asString(), "1.0");
    EXPECT_EQ(library.GetEntries().size(), listed.size());

    // The thumbnail is an upright PNG of the preview, whose first row is the bottom.
    std::string thumbnail;
    for (const auto& entry : library.GetEntries())
        if (entry.fileName == "Heart.zvp")
            thumbnail = entry.thumbnailString;
    const std::string png = Base64Decode(thumbnail);
    const ZvTest::DecodedPicture decoded = ZvTest::DecodePng(std::vector<unsigned char>(png.begin(), png.end()));
    ASSERT_EQ(decoded.width, 2);
    ASSERT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.rows[0], preview[1]);
    EXPECT_EQ(decoded.rows[1], preview[0]);

    // Decoded again from the index, it is the preview.
    const Raster cached = library.GetThumbnailImage("presentation/Heart.zvp");
    EXPECT_EQ(cached.GetDataType(), Raster::RGB8);
    EXPECT_EQ(cached.GetSize(), glm::ivec3(2, 2, 1));
    EXPECT_EQ(Rows(cached), preview);
}

TEST_F(PresentationLibraryTest, EmptyLibraryWritesPresentationsAsNull)
{
    {
        PresentationLibrary library;
        library.ReloadLibrary();
        EXPECT_EQ(ReadText(Index()), kEmptyIndex);
        EXPECT_TRUE(library.GetEntries().empty());
    }
    fs::create_directories(OnDisk("presentation"));
    fs::remove(Index());
    PresentationLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(ReadText(Index()), kEmptyIndex);
    library.SaveLibrary();
    EXPECT_EQ(ReadText(Index()), kEmptyIndex);
    // Shared with the machine's group, never writable by all.
    const fs::perms permissions = fs::status(Index()).permissions();
    EXPECT_TRUE(permissions & fs::group_write);
    EXPECT_FALSE(permissions & fs::others_write);
}

TEST_F(PresentationLibraryTest, SaveWritesEveryEntryAndReloadReadsThemBack)
{
    WriteText(Index(), R"({"Presentations": [{"FileName": "B.zvp", "Thumbnail": "QUJD"}, {"FileName": "A.zvp"},
                                              {"Thumbnail": "x"}, 7, {"FileName": "C.zvp", "Thumbnail": 3}],
                           "Version": "0.9"})");
    PresentationLibrary library;
    library.ReloadLibrary();
    const auto entries = library.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].fileName, "B.zvp");
    EXPECT_EQ(entries[0].thumbnailString, "QUJD");
    EXPECT_EQ(entries[1].fileName, "A.zvp");
    EXPECT_EQ(entries[1].thumbnailString, "");
    EXPECT_EQ(entries[2].fileName, "C.zvp");
    EXPECT_TRUE(library.HasFile("A.zvp"));
    EXPECT_FALSE(library.HasFile("a.zvp"));

    library.SaveLibrary();
    EXPECT_EQ(ReadText(Index()), "{\n"
                                 "   \"Presentations\" : [\n"
                                 "      {\n"
                                 "         \"FileName\" : \"B.zvp\",\n"
                                 "         \"Thumbnail\" : \"QUJD\"\n"
                                 "      },\n"
                                 "      {\n"
                                 "         \"FileName\" : \"A.zvp\",\n"
                                 "         \"Thumbnail\" : \"\"\n"
                                 "      },\n"
                                 "      {\n"
                                 "         \"FileName\" : \"C.zvp\",\n"
                                 "         \"Thumbnail\" : \"\"\n"
                                 "      }\n"
                                 "   ],\n"
                                 "   \"Version\" : \"1.0\"\n"
                                 "}\n");
    EXPECT_FALSE(fs::exists(Index().string() + ".tmp"));
    EXPECT_FALSE(fs::exists(Index().string() + ".bak"));
}

TEST_F(PresentationLibraryTest, IndexThatDoesNotParseLeavesTheLibraryEmptyAndIsKeptAside)
{
    for (const std::string& damaged : std::vector<std::string>{"{\"Presentations\": [{\"FileName\": ", "[1, 2]"})
    {
        SCOPED_TRACE(damaged);
        WriteText(Index(), damaged);
        ZvTest::LogCapture log;
        PresentationLibrary library;
        library.ReloadLibrary();
        EXPECT_TRUE(log.Contains("W: Failed to parse presentation library: "));
        EXPECT_TRUE(library.GetEntries().empty());
        EXPECT_EQ(ReadText(Index()), damaged);

        // The next save does not lose what the unreadable index listed.
        Place("presentation/New.zvp", Sample("New"));
        library.ImportFile(OnDisk("presentation/New.zvp"));
        EXPECT_EQ(ReadText(Index().string() + ".bak"), damaged);
        EXPECT_EQ(FileNames(library.GetEntries()), std::set<std::string>{"New.zvp"});
        fs::remove(Index().string() + ".bak");
    }
}

TEST_F(PresentationLibraryTest, ImportPresentationAnswersByExtension)
{
    const fs::path outside = m_dir / "outside";
    WriteText(outside / "Anatomy.zvp", Bytes(Sample("Anatomy", Picture(2, 2))));
    WriteText(outside / "Anatomy.ZVP", Bytes(Sample("Anatomy")));
    WriteText(outside / "notes.txt", "text");
    WriteText(outside / "fake.zip", "not an archive");

    WriteText(outside / "Blocked.zvp", Bytes(Sample("Blocked")));

    PresentationLibrary library;
    library.ReloadLibrary();
    // A folder of that name keeps the copy from landing.
    fs::create_directories(OnDisk("presentation/Blocked.zvp"));
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {outside / "Anatomy.zvp", "Presentation was successfully added."},
        {outside / "Anatomy.zvp", "Presentation already exists."},
        {outside / "Anatomy.ZVP", "File type is not a presentation"},
        {outside / "notes.txt", "File type is not a presentation"},
        {outside / "fake.zip", "File type is not a presentation"},
        {outside / "missing.zvz", "File type is not a presentation"},
        // A copy that fails is not reported as added.
        {outside / "Missing.zvp", "Presentation could not be added."},
        {outside / "Blocked.zvp", "Presentation could not be added."},
    };
    for (const auto& [source, message] : cases)
        EXPECT_EQ(library.ImportPresentation(source.string()), message) << source;

    EXPECT_EQ(ReadText(OnDisk("presentation/Anatomy.zvp")), ReadText(outside / "Anatomy.zvp"));
    const auto entries = library.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fileName, "Anatomy.zvp");
    EXPECT_FALSE(entries[0].thumbnailString.empty());
    EXPECT_EQ(ZvTest::ParseJson(ReadText(Index()))["Presentations"][0]["FileName"].asString(), "Anatomy.zvp");
}

TEST_F(PresentationLibraryTest, ImportFileReplacesTheFileAndListsItOnce)
{
    const fs::path source = m_dir / "Heart.zvp";
    WriteText(source, Bytes(Sample("Heart", Picture(2, 1))));
    PresentationLibrary library;
    library.ReloadLibrary();
    library.ImportFile(source);
    const std::string firstThumbnail = library.GetEntries().at(0).thumbnailString;
    ASSERT_FALSE(firstThumbnail.empty());

    WriteText(source, Bytes(Sample("Heart, revised", Picture(4, 4))));
    library.ImportFile(source);
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp")), ReadText(source));
    ASSERT_EQ(library.GetEntries().size(), 1u);
    // The listed entry keeps the thumbnail it was imported with.
    EXPECT_EQ(library.GetEntries()[0].thumbnailString, firstThumbnail);
    EXPECT_EQ(library.ImportPresentationIfNotImported(source), false);

    library.ExportPresentation("presentation/Heart.zvp", m_dir / "exported.zvp");
    EXPECT_EQ(ReadText(m_dir / "exported.zvp"), ReadText(source));
}

class PresentationArchiveTest : public PresentationLibraryTest
{
protected:
    // Two presentations, one of them listed already, and a project, in a folder of
    // their own from which the archive is made.
    fs::path Members()
    {
        const fs::path members = m_dir / "members";
        WriteText(members / "Listed.zvp", Bytes(Sample("Listed")));
        WriteText(members / "Fresh.zvp", Bytes(Sample("Fresh", Picture(2, 2))));
        WriteProjectStub(members / "Brain.zvg");
        return members;
    }

    void ExpectImported(PresentationLibrary& library, const fs::path& archive, const fs::path& unpacked)
    {
        EXPECT_EQ(library.ImportPresentation(archive), "Presentation already exists.");
        EXPECT_EQ(FileNames(library.GetEntries()), (std::set<std::string>{"Listed.zvp", "Fresh.zvp"}));
        EXPECT_EQ(ReadText(OnDisk("presentation/Fresh.zvp")), ReadText(m_dir / "members" / "Fresh.zvp"));
        // The members stay unpacked beside the archive, and the project is listed there.
        EXPECT_TRUE(fs::is_regular_file(unpacked / "Brain.zvg"));
        VolumeLibrary projects;
        projects.ReloadLibrary();
        ASSERT_TRUE(projects.HasEntry("Brain"));
        EXPECT_EQ(fs::path(projects.GetEntry("Brain").path), unpacked / "Brain.zvg");
    }
};

TEST_F(PresentationArchiveTest, ZipToolArchiveImportsTheNewPresentationAndTheProject)
{
    const fs::path members = Members();
    const fs::path archive = m_dir / "Course.zip";
    ASSERT_EQ(std::system(("cd " + members.string() + " && zip -q " + archive.string() +
                           " Listed.zvp Fresh.zvp Brain.zvg").c_str()),
              0);
    PresentationLibrary library;
    library.ReloadLibrary();
    library.ImportFile(members / "Listed.zvp");
    ExpectImported(library, archive, m_dir / "Course");
}

TEST_F(PresentationArchiveTest, PythonZvzArchiveImportsTheNewPresentationAndTheProject)
{
    const fs::path members = Members();
    const fs::path archive = m_dir / "Course.zvz";
    ASSERT_TRUE(Python("import sys, zipfile\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                       "    for name in sys.argv[3:]:\n"
                       "        z.write(sys.argv[2] + '/' + name, name)\n",
                       archive.string() + " " + members.string() + " Listed.zvp Fresh.zvp Brain.zvg"));
    PresentationLibrary library;
    library.ReloadLibrary();
    library.ImportFile(members / "Listed.zvp");
    ExpectImported(library, archive, m_dir / "Course");
}

TEST_F(PresentationArchiveTest, ArchiveWithoutPresentationsReportsSuccess)
{
    const fs::path members = Members();
    const fs::path archive = m_dir / "Projects.zip";
    ASSERT_EQ(std::system(("cd " + members.string() + " && zip -q " + archive.string() + " Brain.zvg").c_str()), 0);
    PresentationLibrary library;
    library.ReloadLibrary();
    EXPECT_EQ(library.ImportPresentation(archive), "Presentation successfully added.");
    EXPECT_TRUE(library.GetEntries().empty());
}

TEST_F(PresentationLibraryTest, CreatedPresentationIsListedOnceWithoutThumbnail)
{
    PresentationLibrary library;
    library.ReloadLibrary();
    const PresentationFile sample = Sample("Anatomy");
    for (int round = 0; round < 2; ++round)
    {
        const fs::path created = library.CreatePresentationFile("Anatomy", "Ada", "Chambers", 7, sample.projects,
                                                                sample.files, sample.presentationOrder,
                                                                sample.narrations, LearningModuleList());
        EXPECT_EQ(created, fs::path("presentation") / "Anatomy.zvp");
    }
    const auto entries = library.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fileName, "Anatomy.zvp");
    EXPECT_EQ(entries[0].thumbnailString, "");
    EXPECT_TRUE(ZvTest::ParseJson(ReadText(Index()))["Presentations"][0]["Thumbnail"].isString());

    const PresentationFile read = library.GetPresentationFile("Anatomy.zvp");
    EXPECT_EQ(read.header.title, "Anatomy");
    EXPECT_EQ(read.header.minBuildNumber, 7u);
    ASSERT_EQ(read.narrations.size(), 1u);
    read.narrations[0].narrationRecording.Seek(0);
    EXPECT_EQ(read.narrations[0].narrationRecording.ReadAll(), "a recorded narration");
}

TEST(PresentationLibraryFormats, FileFormatComesFromTheExtensionInAnyCase)
{
    const std::vector<std::pair<std::string, PresentationFile::SupplementaryFileFormat>> cases = {
        {"slide.png", PresentationFile::PNG},          {"photo.JPG", PresentationFile::JPEG},
        {"doc.pdf", PresentationFile::PDF},            {"view.zvc", PresentationFile::ZVC},
        {"Cells.2024/view.Zvc", PresentationFile::ZVC}, {"photo.jpeg", PresentationFile::Unknown},
        {"slide", PresentationFile::Unknown},          {"png", PresentationFile::Unknown},
        {"slides.png/readme", PresentationFile::Unknown},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(PresentationLibrary::GetFileFormat(path), format) << path;
}

TEST_F(PresentationLibraryTest, EncryptionScramblesTheBodyOnceAndOnlyTheKeyReadsItBack)
{
    // Learning modules of every exercise type, from the script.
    const std::string plain = Fixture("layout3.zvp");
    WriteText(OnDisk("presentation/Heart.zvp"), plain);
    PresentationLibrary library;
    library.ReloadLibrary();
    ZvTest::LogCapture log;

    EXPECT_FALSE(library.EncryptPresentationFile("Heart.zvp"));
    EXPECT_TRUE(log.Contains("E: Cannot encrypt presentation; no encryption key available."));
    EXPECT_FALSE(library.EncryptPresentationFile("Lung.zvp"));
    EXPECT_TRUE(log.Contains("E: Could not find ZVP with name Lung.zvp in library."));
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp")), plain);

    library.SetEncryptionKey(kKey);
    EXPECT_EQ(library.GetEncryptionKey(), kKey);
    EXPECT_TRUE(library.EncryptPresentationFile("Heart.zvp"));
    EXPECT_TRUE(log.Contains("I: Encrypted the presentation Heart.zvp."));
    const std::string encrypted = ReadText(OnDisk("presentation/Heart.zvp"));
    ASSERT_EQ(encrypted.size(), plain.size());
    // The header stays readable with bit 15 set; the body is the keystream's.
    const size_t header = HeaderLength(plain);
    EXPECT_EQ(uint8_t(encrypted[0]), uint8_t(plain[0]));
    EXPECT_EQ(uint8_t(encrypted[1]), uint8_t(plain[1]) | 0x80);
    EXPECT_EQ(encrypted.substr(2, header - 2), plain.substr(2, header - 2));
    std::string body = plain.substr(header);
    XorScramble(body.data(), body.size(), kKey.c_str());
    EXPECT_EQ(encrypted.substr(header), body);
    EXPECT_NE(encrypted.substr(header), plain.substr(header));

    EXPECT_FALSE(library.EncryptPresentationFile("Heart.zvp"));
    EXPECT_TRUE(log.Contains("E: Presentation Heart.zvp is already encrypted."));
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp")), encrypted);

    // With the key the record is the plain one, apart from the encrypted bit.
    PresentationFile read = library.GetPresentationFile("Heart.zvp");
    EXPECT_TRUE(read.header.IsEncrypted());
    read.header.SetEncrypted(false);
    EXPECT_EQ(Bytes(read), plain);
    EXPECT_EQ(read.learningModules.size(), 2u);

    // Without it there is nothing to read, and the index gets no thumbnail.
    log.Clear();
    library.SetEncryptionKey("");
    const PresentationFile locked = library.GetPresentationFile("Heart.zvp");
    EXPECT_EQ(locked.header.title, "");
    EXPECT_TRUE(locked.narrations.empty());
    EXPECT_TRUE(log.Contains("E: Cannot open encrypted presentation Heart.zvp without key."));
    fs::remove(Index());
    library.ReloadLibrary();
    EXPECT_EQ(library.GetEntries().at(0).thumbnailString, "");
    EXPECT_TRUE(log.Contains("E: Cannot open encrypted presentation Heart without key."));
}

TEST_F(PresentationLibraryTest, EncryptionByPathNeedsAKeyAndAPlainPresentation)
{
    const fs::path outside = m_dir / "Heart.zvp";
    const std::string plain = Bytes(Sample("Heart"));
    WriteText(outside, plain);
    WriteText(m_dir / "short.zvp", plain.substr(0, 5));
    PresentationLibrary library;
    EXPECT_FALSE(library.EncryptPresentationFileByPath(outside.string()));
    EXPECT_EQ(ReadText(outside), plain);

    library.SetEncryptionKey(kKey);
    EXPECT_TRUE(library.EncryptPresentationFileByPath(outside.string()));
    const std::string encrypted = ReadText(outside);
    EXPECT_EQ(encrypted.size(), plain.size());
    EXPECT_EQ(uint8_t(encrypted[1]), 0x80);
    EXPECT_FALSE(library.EncryptPresentationFileByPath(outside.string()));
    EXPECT_EQ(ReadText(outside), encrypted);
    EXPECT_FALSE(library.EncryptPresentationFileByPath((m_dir / "missing.zvp").string()));
    EXPECT_FALSE(library.EncryptPresentationFileByPath((m_dir / "short.zvp").string()));
    EXPECT_EQ(ReadText(m_dir / "short.zvp"), plain.substr(0, 5));
}

// The error lines ("E: ...") of a log text.
size_t ErrorLines(const std::string& text)
{
    size_t count = text.rfind("E: ", 0) == 0 ? 1 : 0;
    for (size_t at = text.find("\nE: "); at != std::string::npos; at = text.find("\nE: ", at + 1))
        ++count;
    return count;
}

TEST_F(PresentationLibraryTest, AnEncryptionThatCannotBeWrittenKeepsThePlainFile)
{
    // The temporary name is taken by a folder, so the scrambled copy has nowhere to go
    // (a read-only folder does not stop every user).
    const std::string plain = Fixture("layout3.zvp");
    WriteText(OnDisk("presentation/Heart.zvp"), plain);
    fs::create_directories(OnDisk("presentation/Heart.zvp.tmp"));
    WriteText(OnDisk("presentation/Heart.zvp.tmp") / "other", "kept");
    const fs::path outside = m_dir / "Lung.zvp";
    WriteText(outside, plain);
    fs::create_directories(m_dir / "Lung.zvp.tmp");
    PresentationLibrary library;
    library.ReloadLibrary();
    library.SetEncryptionKey(kKey);

    ZvTest::LogCapture log;
    EXPECT_FALSE(library.EncryptPresentationFile("Heart.zvp"));
    EXPECT_TRUE(log.Contains("E: The encrypted presentation Heart.zvp could not be written; the plain file is kept."));
    EXPECT_EQ(ErrorLines(log.Text()), 1u) << log.Text();
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp")), plain);
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp.tmp") / "other"), "kept");
    const PresentationFile read = library.GetPresentationFile("Heart.zvp");
    EXPECT_FALSE(read.header.IsEncrypted());
    EXPECT_EQ(read.learningModules.size(), 2u);

    log.Clear();
    EXPECT_FALSE(library.EncryptPresentationFileByPath(outside.string()));
    EXPECT_EQ(ErrorLines(log.Text()), 1u) << log.Text();
    EXPECT_EQ(ReadText(outside), plain);

    // Once the name is free the same calls succeed and leave no temporary behind.
    fs::remove_all(OnDisk("presentation/Heart.zvp.tmp"));
    fs::remove_all(m_dir / "Lung.zvp.tmp");
    EXPECT_TRUE(library.EncryptPresentationFile("Heart.zvp"));
    EXPECT_TRUE(library.EncryptPresentationFileByPath(outside.string()));
    EXPECT_EQ(ReadText(OnDisk("presentation/Heart.zvp")), ReadText(outside));
    EXPECT_NE(ReadText(outside), plain);
    EXPECT_FALSE(fs::exists(OnDisk("presentation/Heart.zvp.tmp")));
    EXPECT_FALSE(fs::exists(m_dir / "Lung.zvp.tmp"));
}

TEST_F(PresentationLibraryTest, SetThumbnailRewritesPlainFilesAndLeavesTheCachedThumbnail)
{
    Place("presentation/Heart.zvp", Sample("Heart", Picture(2, 2)));
    Place("presentation/Locked.zvp", Sample("Locked"));
    PresentationLibrary library;
    library.ReloadLibrary();
    library.SetEncryptionKey(kKey);
    ASSERT_TRUE(library.EncryptPresentationFile("Locked.zvp"));
    const std::string locked = ReadText(OnDisk("presentation/Locked.zvp"));

    const Raster replacement = Picture(5, 3);
    library.SetThumbnailImage("presentation/Heart.zvp", replacement);
    PresentationFile read;
    TQSerialisation::ReadPresentation(ZvTest::TextHandle(ReadText(OnDisk("presentation/Heart.zvp"))), read);
    Raster preview;
    read.preview.Seek(0);
    TQSerialisation::Deserialise(read.preview, preview);
    EXPECT_EQ(Rows(preview), Rows(replacement));
    EXPECT_EQ(read.header.title, "Heart");
    read.narrations.at(0).narrationRecording.Seek(0);
    EXPECT_EQ(read.narrations.at(0).narrationRecording.ReadAll(), "a recorded narration");
    EXPECT_FALSE(fs::exists(OnDisk("presentation/Heart.zvp.tmp")));
    // The index keeps the thumbnail of the import until the entry is made anew.
    EXPECT_EQ(library.GetThumbnailImage("presentation/Heart.zvp").GetSize(), glm::ivec3(2, 2, 1));
    library.RemoveFile("presentation/Heart.zvp");
    Place("presentation/Heart.zvp", read);
    library.ImportFile(OnDisk("presentation/Heart.zvp"));
    EXPECT_EQ(Rows(library.GetThumbnailImage("presentation/Heart.zvp")), Rows(replacement));

    ZvTest::LogCapture log;
    library.SetThumbnailImage("presentation/Locked.zvp", replacement);
    EXPECT_TRUE(log.Contains("E: Cannot change thumbnail of encrypted project."));
    EXPECT_EQ(ReadText(OnDisk("presentation/Locked.zvp")), locked);
}

TEST_F(PresentationLibraryTest, RemoveFileDeletesTheFileEvenWithoutAnEntry)
{
    Place("presentation/Listed.zvp", Sample("Listed"));
    PresentationLibrary library;
    library.ReloadLibrary();
    Place("presentation/Stray.zvp", Sample("Stray"));
    library.RemoveFile("presentation/Stray.zvp");
    EXPECT_FALSE(fs::exists(OnDisk("presentation/Stray.zvp")));
    EXPECT_EQ(FileNames(library.GetEntries()), std::set<std::string>{"Listed.zvp"});

    library.RemoveFile("presentation/Listed.zvp");
    EXPECT_FALSE(fs::exists(OnDisk("presentation/Listed.zvp")));
    EXPECT_TRUE(library.GetEntries().empty());
    EXPECT_EQ(ReadText(Index()), kEmptyIndex);
}

TEST_F(PresentationLibraryTest, LibraryPathsOutsideTheFolderAreRefused)
{
    WriteText(ProgramData() / "keep.txt", "kept");
    WriteText(m_dir / "outside.zvp", "kept");
    PresentationLibrary library;
    library.ReloadLibrary();
    ZvTest::LogCapture log;
    for (const std::string& path : std::vector<std::string>{"presentation/../keep.txt", "keep.txt",
                                                            (m_dir / "outside.zvp").string(), "presentation"})
    {
        library.RemoveFile(path);
        library.SetThumbnailImage(path, Picture(1, 1));
        EXPECT_FALSE(library.GetThumbnailImage(path).Valid());
        library.ExportPresentation(path, m_dir / "exported");
    }
    EXPECT_FALSE(fs::exists(m_dir / "exported"));
    EXPECT_TRUE(log.Contains("PresentationLibrary::RemoveFile refused"));
    EXPECT_EQ(ReadText(ProgramData() / "keep.txt"), "kept");
    EXPECT_EQ(ReadText(m_dir / "outside.zvp"), "kept");
}

TEST_F(PresentationLibraryTest, CachedThumbnailsDecodeWhateverWroteThemOrAreReportedEmpty)
{
    // A 3 x 2 RGB picture from Python's own PNG writing: rows top first.
    const fs::path png = m_dir / "other.png";
    ASSERT_TRUE(Python("import struct, sys, zlib\n"
                       "rows = [bytes([0, 1,2,3, 4,5,6, 7,8,9]), bytes([0, 11,12,13, 14,15,16, 17,18,19])]\n"
                       "def chunk(kind, data):\n"
                       "    body = kind + data\n"
                       "    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))\n"
                       "with open(sys.argv[1], 'wb') as f:\n"
                       "    f.write(b'\\x89PNG\\r\\n\\x1a\\n')\n"
                       "    f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', 3, 2, 8, 2, 0, 0, 0)))\n"
                       "    f.write(chunk(b'IDAT', zlib.compress(b''.join(rows))))\n"
                       "    f.write(chunk(b'IEND', b''))\n",
                       png.string()));
    const std::string bytes = ReadText(png);
    const std::string text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<unsigned int>(bytes.size()));
    WriteIndex({{"Other.zvp", text}, {"Broken.zvp", "bm90IGEgcGljdHVyZQ=="}});
    PresentationLibrary library;
    library.ReloadLibrary();

    const Raster picture = library.GetThumbnailImage("presentation/Other.zvp");
    EXPECT_EQ(picture.GetDataType(), Raster::RGB8);
    EXPECT_EQ(picture.GetSize(), glm::ivec3(3, 2, 1));
    EXPECT_EQ(Rows(picture), (std::vector<std::vector<uint8_t>>{{11, 12, 13, 14, 15, 16, 17, 18, 19},
                                                                {1, 2, 3, 4, 5, 6, 7, 8, 9}}));

    ZvTest::LogCapture log;
    EXPECT_FALSE(library.GetThumbnailImage("presentation/Broken.zvp").Valid());
    EXPECT_TRUE(log.Contains("W: The cached thumbnail of presentation \"Broken.zvp\" is no picture"));
}

TEST_F(PresentationLibraryTest, DamagedOrMissingFilesReadAsEmptyRecordsWithTheirReason)
{
    const std::string bytes = Bytes(Sample("Heart", Picture(2, 2)));
    WriteText(OnDisk("presentation/Cut.zvp"), bytes.substr(0, bytes.size() - 3));
    WriteIndex({{"Cut.zvp", ""}, {"Gone.zvp", ""}});
    PresentationLibrary library;
    library.ReloadLibrary();
    ZvTest::LogCapture log;

    EXPECT_EQ(library.GetPresentationFile("Unlisted.zvp").header.title, "");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(library.GetPresentationFile("Gone.zvp").header.title, "");
    EXPECT_TRUE(log.Contains("E: Failed to open selected zvp file"));
    EXPECT_EQ(library.GetPresentationFile("Cut.zvp").header.title, "");
    EXPECT_TRUE(log.Contains("E: Failed to open the presentation \"Cut.zvp\" because its file is corrupt: "));
    EXPECT_FALSE(library.GetThumbnailImage("presentation/Cut.zvp").Valid());
    EXPECT_TRUE(log.Contains("E: Ignoring the thumbnail for presentation \"Cut.zvp\" because its file is corrupt: "));
    library.SetThumbnailImage("presentation/Cut.zvp", Picture(1, 1));
    EXPECT_TRUE(log.Contains("E: Unable to set the thumbnail for presentation \"Cut.zvp\" because the presentation "
                             "file is corrupt: "));
    EXPECT_EQ(ReadText(OnDisk("presentation/Cut.zvp")), bytes.substr(0, bytes.size() - 3));
}
} // namespace PresentationLibraryTests
