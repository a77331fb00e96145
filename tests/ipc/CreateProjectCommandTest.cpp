#include "ChannelTestSupport.h"
#include "FakeCommandHost.h"

#include "ipc/NNGDialer.h"

#include "foundation/voxels/TiffTestFiles.h"
#include "ipc/NNGCommandId.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/RasterTypeTable.h"

#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <fstream>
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
    // An earlier project of the name is replaced.
    fs::create_directories(Output() / "N");
    std::ofstream((Output() / "N" / "N.zvg").string()) << "old";
    std::ofstream((Output() / "N" / "old.txt").string()) << "old";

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
    EXPECT_FALSE(fs::exists(Output() / "N" / "old.txt"));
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
