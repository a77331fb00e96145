#include "ChannelTestSupport.h"
#include "FakeCommandHost.h"

#include "ipc/NNGDialer.h"

#include "foundation/voxels/TiffTestFiles.h"
#include "ipc/NNGCommandId.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/RasterTypeTable.h"

#include "support/FileText.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;
using ZvTest::FakeCommandHost;
using Lines = std::vector<std::string>;

constexpr uint32_t kCreate = static_cast<uint32_t>(NNGCommandId::CreateProject);
const std::string kProgressPrefix = "Creating project: ";
const std::string kProgressSuffix = "% complete...";

// A stack of 16 x 16 16-bit pages compressed with deflate whose page `broken` holds
// damaged data: it reads as a stack and fails part-way through its conversion.
bool WriteBrokenStack(const std::string& path, uint32_t pages, uint32_t broken)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    std::vector<uint16_t> row(16);
    for (uint32_t page = 0; page < pages; ++page)
    {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 16u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
        for (uint32_t y = 0; y < 16; ++y)
        {
            for (uint32_t x = 0; x < 16; ++x)
                row[x] = static_cast<uint16_t>(7919 * page + 131 * y + 17 * x);
            if (TIFFWriteScanline(tif, row.data(), y, 0) < 0)
                return TIFFClose(tif), false;
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);

    tif = TIFFOpen(path.c_str(), "r");
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    const bool found = tif && TIFFSetDirectory(tif, static_cast<tdir_t>(broken)) &&
                       TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) &&
                       TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
    const uint64_t offset = found ? offsets[0] : 0;
    const uint64_t count = found ? counts[0] : 0;
    if (tif)
        TIFFClose(tif);
    if (!found || count == 0)
        return false;
    std::string bytes = ZvTest::ReadFile(path);
    if (offset + count > bytes.size())
        return false;
    bytes.replace(offset, count, std::string(count, '\0'));
    ZvTest::WriteFile(path, bytes);
    return true;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        files[it->path().filename().string()] = ZvTest::ReadFile(it->path());
    return files;
}

Lines EntriesOf(const fs::path& folder)
{
    Lines entries;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        entries.push_back(it->path().filename().string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

class CreateProjectCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "data");
        fs::create_directories(m_dir / "tmp");
        fs::create_directories(Output());
        m_data.emplace("XDG_DATA_HOME", (m_dir / "data").string());
        m_temp.emplace("TMPDIR", (m_dir / "tmp").string());
        // A numbered series of three 16 x 16 16-bit slices.
        fs::create_directories(m_dir / "stack");
        for (int slice = 0; slice < 3; ++slice)
        {
            ZvTest::TiffSpec spec;
            spec.width = 16;
            spec.height = 16;
            spec.bits = 16;
            spec.rowsPerStrip = 16;
            spec.value = [slice](uint32_t, uint32_t x, uint32_t y, uint32_t) { return 1000 * slice + 16 * y + x; };
            ASSERT_TRUE(ZvTest::WriteTiff(Slice(slice), spec));
        }
    }
    void TearDown() override
    {
        m_data.reset();
        m_temp.reset();
    }

    std::string Slice(int slice) const
    {
        return (m_dir / "stack" / ("slice_" + std::to_string(100 + slice) + ".tif")).string();
    }
    fs::path Output() const { return m_dir / "out"; }
    std::string EntryPath(const std::string& name) const { return (Output() / name / (name + ".zvg")).string(); }

    static std::string Request(const std::string& reference, const std::string& folder, const std::string& name,
                               const std::string& eightBit, const std::string& voxelSize)
    {
        return reference + "\t" + folder + "\t" + name + "\t" + eightBit + "\t" + voxelSize;
    }

    // The lines before the progress, the percentages in order, and the lines after.
    struct Reply
    {
        Lines before;
        std::vector<int> percentages;
        Lines after;
    };
    static Reply Split(const Lines& lines)
    {
        Reply reply;
        for (const std::string& line : lines)
        {
            const bool progress = line.rfind(kProgressPrefix, 0) == 0 && line.size() > kProgressSuffix.size() &&
                                  line.compare(line.size() - kProgressSuffix.size(), kProgressSuffix.size(),
                                               kProgressSuffix) == 0;
            if (progress)
            {
                EXPECT_TRUE(reply.after.empty()) << "progress after " << reply.after.back();
                reply.percentages.push_back(std::stoi(line.substr(kProgressPrefix.size())));
            }
            else if (reply.percentages.empty() && reply.after.empty() && line.rfind("Finished", 0) != 0)
                reply.before.push_back(line);
            else
                reply.after.push_back(line);
        }
        return reply;
    }

    static ProjectIO::DataType StoredType(const std::string& path)
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        const ProjectIO::DataType type = project.GetDataType();
        project.Close();
        return type;
    }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_data;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_temp;
    ZvTest::FramePump m_frame;
};
} // namespace

TEST_F(CreateProjectCommandTest, ConvertsTheStackReportsProgressAndRegistersTheProject)
{
    // An earlier project of the name is replaced: the engine's files of it go.
    fs::create_directories(Output() / "N");
    std::ofstream((Output() / "N" / "N.zvg").string()) << "old";
    std::ofstream((Output() / "N" / "N.zvk").string()) << "old";

    auto host = std::make_shared<FakeCommandHost>();
    const Reply reply = Split(ZvTest::RunCommand(kCreate, host, Request(Slice(1), Output().string(), "N", "8", "")));
    EXPECT_EQ(reply.before, (Lines{"Found 3 file(s) from which to create the project.",
                                   "Marked for downsampling to 8-bit."}));
    for (size_t i = 0; i < reply.percentages.size(); ++i)
    {
        EXPECT_GT(reply.percentages[i], 0);
        EXPECT_LT(reply.percentages[i], 100);
        if (i > 0)
        {
            EXPECT_GT(reply.percentages[i], reply.percentages[i - 1]);
        }
    }
    EXPECT_EQ(reply.after, (Lines{"Finished creating project.", "Added project \"N\" to library."}));

    // The entry names the source's type; the project holds 8-bit samples.
    const std::string entry = EntryPath("N");
    ZvTest::WaitForCalls(*host, 2);
    EXPECT_EQ(host->CallNames(),
              (Lines{"entry N " + entry + " " + ProjectIO::GetDataTypeAsString(ProjectIO::UINT16),
                     "refresh projects"}));
    for (const FakeCommandHost::Call& call : host->Calls())
        EXPECT_EQ(call.thread, m_frame.Id()) << call.what;
    EXPECT_EQ(StoredType(entry), ProjectIO::UINT8);
    EXPECT_FALSE(fs::exists(Output() / "N" / "N.zvk"));
}

// A file of the named file's series whose header differs from the named file's is
// left out, as the command line leaves it out, and a line names it.
TEST_F(CreateProjectCommandTest, AFileThatIsNotOneVolumeWithTheNamedOneIsSkippedWithALine)
{
    const fs::path folder = m_dir / "mixed";
    fs::create_directories(folder);
    ZvTest::TiffSpec eight;
    eight.width = 56;
    eight.height = 48;
    eight.bits = 8;
    eight.pages = 40;
    eight.value = [](uint32_t page, uint32_t x, uint32_t y, uint32_t) { return (page + x + y) % 200 + 1; };
    ASSERT_TRUE(ZvTest::WriteTiff((folder / "u8.tif").string(), eight));
    ZvTest::TiffSpec sixteen;
    sixteen.width = 28;
    sixteen.height = 24;
    sixteen.bits = 16;
    sixteen.pages = 20;
    ASSERT_TRUE(ZvTest::WriteTiff((folder / "u16.tif").string(), sixteen));

    auto host = std::make_shared<FakeCommandHost>();
    const Reply reply =
        Split(ZvTest::RunCommand(kCreate, host, Request((folder / "u8.tif").string(), Output().string(), "M", "", "")));
    EXPECT_EQ(reply.before, (Lines{"Found 1 file(s) from which to create the project.",
                                   "Skipped u16.tif: planes of 28 x 24, not 56 x 48 like u8.tif."}));
    EXPECT_EQ(reply.after, (Lines{"Finished creating project.", "Added project \"M\" to library."}));
    ProjectIO::Project project = ProjectIO::OpenProject(EntryPath("M"));
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_VALID);
    EXPECT_EQ(project.GetProjectDimensionsInUnitVoxels(), glm::ivec3(56, 48, 40));
    EXPECT_EQ(project.GetDataType(), ProjectIO::UINT8);
    project.Close();
}

// A named file that the reader does not take stops with its own reason, as it does
// when it is alone in its folder: the files beside it are not taken in its place.
TEST_F(CreateProjectCommandTest, ANamedFileThatCannotBeReadStopsItsSeries)
{
    const fs::path folder = m_dir / "signed";
    fs::create_directories(folder);
    const std::string script = R"(import sys, numpy, tifffile
samples = numpy.arange(5 * 6 * 7).reshape(5, 6, 7) % 100 - 50
for name, type in (('i8', numpy.int8), ('i16', numpy.int16), ('i32', numpy.int32)):
    tifffile.imwrite(sys.argv[1] + '/' + name + '.tif', samples.astype(type))
)";
    const std::string scriptPath = (m_dir / "write.py").string();
    std::ofstream(scriptPath) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptPath + "' '" + folder.string() + "'").c_str()), 0);

    auto host = std::make_shared<FakeCommandHost>();
    const std::string named = (folder / "i32.tif").string();
    const Reply reply = Split(ZvTest::RunCommand(kCreate, host, Request(named, Output().string(), "S", "", "")));
    EXPECT_EQ(reply.before, (Lines{"Found 1 file(s) from which to create the project.",
                                   "Could not read the image files of \"" + named +
                                       "\". Does not support signed 32-bit samples: no sample type of a project "
                                       "holds them exactly"}));
    EXPECT_TRUE(reply.after.empty());
    EXPECT_FALSE(fs::exists(Output() / "S"));

    // Beside a readable one, the skipped lines name what each file stores.
    const std::string readable = (folder / "i16.tif").string();
    const Reply skipping = Split(ZvTest::RunCommand(kCreate, host, Request(readable, Output().string(), "T", "", "")));
    EXPECT_EQ(skipping.before,
              (Lines{"Found 1 file(s) from which to create the project.",
                     "Skipped i8.tif: 8-bit signed samples, not 16-bit signed like i16.tif.",
                     "Skipped i32.tif: a TIFF file the reader does not take (Does not support signed 32-bit samples: "
                     "no sample type of a project holds them exactly)."}));
    EXPECT_EQ(skipping.after, (Lines{"Finished creating project.", "Added project \"T\" to library."}));
}

TEST_F(CreateProjectCommandTest, OnlyTheTextEightAsksForEightBitSamples)
{
    for (const std::string choice : {"8-bit", "08"})
    {
        SCOPED_TRACE(choice);
        auto host = std::make_shared<FakeCommandHost>();
        const Reply reply =
            Split(ZvTest::RunCommand(kCreate, host, Request(Slice(0), Output().string(), "K", choice, "")));
        EXPECT_EQ(reply.before, Lines{"Found 3 file(s) from which to create the project."});
        EXPECT_EQ(reply.after, (Lines{"Finished creating project.", "Added project \"K\" to library."}));
        EXPECT_EQ(StoredType(EntryPath("K")), ProjectIO::UINT16);
    }
}

TEST_F(CreateProjectCommandTest, VoxelSizeIsSetFromThreeLeadingNumbers)
{
    const struct
    {
        const char* voxelSize;
        std::string last;
        std::optional<glm::vec3> stored;
    } cases[] = {
        {"1,2", "Voxel size was not applied; not enough comma-separated dimensions were found.", std::nullopt},
        {"0.5,0.5,2,7", "Voxel size set to (0.5, 0.5, 2).", glm::vec3(0.5f, 0.5f, 2.0f)},
        {"0.25um,1,3", "Voxel size set to (0.25um, 1, 3).", glm::vec3(0.25f, 1.0f, 3.0f)},
        {"1,x,1", "Voxel size was not applied; \"x\" is not a number.", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.voxelSize);
        auto host = std::make_shared<FakeCommandHost>();
        const Lines lines =
            ZvTest::RunCommand(kCreate, host, Request(Slice(0), Output().string(), "V", "", c.voxelSize));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.last);
        EXPECT_EQ(lines[lines.size() - 2], "Added project \"V\" to library.");
        ZvTest::WaitForCalls(*host, 2);
        EXPECT_EQ(host->Count("refresh projects"), 1);
        if (c.stored)
        {
            ProjectIO::Project project = ProjectIO::OpenProject(EntryPath("V"));
            const glm::vec3 size = project.GetVoxelSize();
            project.Close();
            EXPECT_EQ(size, *c.stored);
        }
    }
}

TEST_F(CreateProjectCommandTest, RefusalsComeBeforeAnythingIsRemoved)
{
    // A project of the name that must survive every refusal.
    fs::create_directories(Output() / "P");
    std::ofstream((Output() / "P" / "P.zvg").string()) << "kept";
    // A folder of the name that holds something other than a project.
    fs::create_directories(Output() / "Notes");
    std::ofstream((Output() / "Notes" / "notes.txt").string()) << "kept";
    const std::string png = (m_dir / "pictures" / "image_1.png").string();
    fs::create_directories(m_dir / "pictures");
    std::ofstream(png) << "not really a picture";
    const std::string missing = (m_dir / "stack" / "slice_999.tif").string();
    const std::string out = Output().string();

    const struct
    {
        const char* name;
        std::string request;
        std::string reply;
    } cases[] = {
        {"PNG reference", Request(png, out, "P", "", ""),
         "The format of the specified files is not yet supported for project creation."},
        {"missing reference", Request(missing, out, "P", "", ""),
         "The file at \"" + missing + "\" could not be found."},
        {"name with a slash", Request(Slice(0), out, "../P", "", ""),
         "The project name \"../P\" is not a plain file name."},
        {"parent folder name", Request(Slice(0), out + "/P", "..", "", ""),
         "The project name \"..\" is not a plain file name."},
        {"no output folder", Request(Slice(0), out + "/none", "P", "", ""),
         "The output folder \"" + out + "/none\" could not be found."},
        {"folder that is not a project", Request(Slice(0), out, "Notes", "", ""),
         "\"" + (Output() / "Notes").string() + "\" exists and is not a project named Notes; it was left as it is."},
        {"four fields", Slice(0) + "\t" + out + "\tP\t8", "Creating a project needs five tab-separated fields."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<FakeCommandHost>();
        EXPECT_EQ(ZvTest::RunCommand(kCreate, host, c.request), Lines{c.reply});
        EXPECT_TRUE(host->Calls().empty());
        EXPECT_TRUE(fs::exists(Output() / "P" / "P.zvg"));
        EXPECT_TRUE(fs::exists(Output() / "Notes" / "notes.txt"));
    }
}

// A project is replaced only by a whole one: an input that fails part-way leaves the
// project that was there as it was and says why; a whole one replaces it, closing it
// first where the application has it open, and the user's files beside it stay.
TEST_F(CreateProjectCommandTest, AProjectIsReplacedOnlyByAWholeOne)
{
    const std::string out = Output().string();
    const fs::path good = Output() / "G";
    const std::string failed = "Could not create the project \"G\": ";
    const std::string kept = "; the earlier project was left as it was.";
    const auto create = [&](const std::string& reference, const std::string& eightBit,
                            const std::shared_ptr<FakeCommandHost>& host) {
        return ZvTest::RunCommand(kCreate, host, Request(reference, out, "G", eightBit, ""));
    };
    ASSERT_EQ(Split(create(Slice(0), "", std::make_shared<FakeCommandHost>())).after,
              (Lines{"Finished creating project.", "Added project \"G\" to library."}));
    ZvTest::WriteFile(good / "notes.txt", "my notes");
    const std::map<std::string, std::string> before = FilesOf(good);
    ASSERT_EQ(before.count("G.zvg"), 1u);
    ASSERT_EQ(before.count("G.zvm"), 1u);

    fs::create_directories(m_dir / "broken");
    const std::string broken = (m_dir / "broken" / "broken.tif").string();
    ASSERT_TRUE(WriteBrokenStack(broken, 8, 5));
    {
        auto host = std::make_shared<FakeCommandHost>();
        const Lines lines = create(broken, "", host);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "Found 1 file(s) from which to create the project.");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Finished creating project."), 0);
        const std::string& last = lines.back();
        EXPECT_EQ(last.rfind(failed, 0), 0u) << last;
        EXPECT_GT(last.size(), failed.size() + kept.size()) << "the reply names no reason: " << last;
        EXPECT_EQ(last.substr(last.size() - std::min(last.size(), kept.size())), kept) << last;
        EXPECT_TRUE(host->Calls().empty());
        EXPECT_EQ(FilesOf(good), before);
        // Nothing of the failed creation stays beside it.
        EXPECT_EQ(EntriesOf(Output()), Lines{"G"});
    }
    EXPECT_EQ(StoredType(EntryPath("G")), ProjectIO::UINT16);

    // A whole one replaces it; the user's note stays.
    {
        auto host = std::make_shared<FakeCommandHost>();
        EXPECT_EQ(Split(create(Slice(0), "8", host)).after,
                  (Lines{"Finished creating project.", "Added project \"G\" to library."}));
        EXPECT_EQ(host->Count("close projects"), 0);
    }
    EXPECT_EQ(StoredType(EntryPath("G")), ProjectIO::UINT8);
    EXPECT_EQ(ZvTest::ReadFile(good / "notes.txt"), "my notes");
    EXPECT_EQ(EntriesOf(Output()), Lines{"G"});

    // Open in the application, it is closed before it is replaced.
    {
        ProjectIO::Project open = ProjectIO::OpenProject(EntryPath("G"));
        ASSERT_EQ(open.GetStatus(), ProjectIO::PS_VALID);
        auto host = std::make_shared<FakeCommandHost>();
        host->onCloseProjects = [&open]() { open.Close(); };
        EXPECT_EQ(Split(create(Slice(0), "", host)).after,
                  (Lines{"Finished creating project.", "Added project \"G\" to library."}));
        EXPECT_EQ(host->Count("close projects"), 1);
    }
    EXPECT_EQ(StoredType(EntryPath("G")), ProjectIO::UINT16);

    // Held open by someone the application cannot close, it stays.
    {
        ProjectIO::Project open = ProjectIO::OpenProject(EntryPath("G"));
        ASSERT_EQ(open.GetStatus(), ProjectIO::PS_VALID);
        const std::string blockFile = ZvTest::ReadFile(good / "G.zvg");
        auto host = std::make_shared<FakeCommandHost>();
        const Lines lines = create(Slice(0), "8", host);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), failed + "the project at \"" + good.string() + "\" is still open elsewhere" + kept);
        EXPECT_EQ(ZvTest::ReadFile(good / "G.zvg"), blockFile);
        EXPECT_EQ(EntriesOf(Output()), Lines{"G"});
        open.Close();
    }
    EXPECT_EQ(StoredType(EntryPath("G")), ProjectIO::UINT16);
    EXPECT_EQ(ZvTest::ReadFile(good / "notes.txt"), "my notes");
}

TEST_F(CreateProjectCommandTest, AScriptCreatesAProjectOverTheChannelAndOpensIt)
{
    ZvTest::ChannelFolder channel;
    auto host = std::make_shared<FakeCommandHost>();
    NNGListener listener(nullptr,
                         [host](uint32_t id, Core* core) { return IpcCommandFactory::Create(id, core, host); });
    ASSERT_TRUE(listener.IsListening());
    NNGDialer dialer;
    ASSERT_TRUE(dialer.Connect());

    testing::internal::CaptureStdout();
    const std::string request = Request(Slice(2), Output().string(), "S", "", "1,1,4") + std::string(1, '\0');
    const int sent = dialer.SendMessage(1, request);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(printed.rfind("Found 3 file(s) from which to create the project.\n", 0), 0u) << printed;
    const std::string end =
        "Finished creating project.\nAdded project \"S\" to library.\nVoxel size set to (1, 1, 4).\n";
    ASSERT_GE(printed.size(), end.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end);

    // The library now lists it; the viewer opens it.
    ZvTest::WaitForCalls(*host, 2);
    host->library.insert("S");
    testing::internal::CaptureStdout();
    EXPECT_EQ(dialer.SendMessage(0, std::string("S\0", 2)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opened project S.\n");
}
