#include "MetaFixture.h"

#include "configsettings/ConfigManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

using ZvTest::MetaFixture;

namespace
{
using ZvTest::ReadFile;
using ZvTest::WriteFile;

// Polls the job as a host does until its last answer; the answers in order.
std::vector<float> PollToTheEnd(ProjectMeta& meta)
{
    std::vector<float> answers;
    for (int i = 0; i < 20000; ++i)
    {
        answers.push_back(meta.GetMeshIOPercentage());
        if (answers.back() >= 100.0f)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    answers.push_back(meta.GetMeshIOPercentage());
    return answers;
}

// Waits, for 20 seconds at most, until the job's status is the one looked for.
void WaitFor(const std::function<bool()>& wanted)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!wanted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const char* const kCube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                          "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
} // namespace

TEST(ProjectMeshFiles, ImportListsTheMeshAndExportGivesItsLinesBack)
{
    MetaFixture f;
    WriteFile(f.dir / "cube.obj", kCube);
    EXPECT_EQ(f.meta.GetMeshIOPercentage(), 0.0f);
    ASSERT_TRUE(f.meta.ImportMeshOBJsSync("other", {f.dir / "cube.obj"}));
    EXPECT_EQ(f.meta.GetCurrentExperiment(), "other");
    EXPECT_EQ(f.meta.GetMeshNamesAndSizes("other"),
              (std::map<std::string, std::pair<int, int>>{{"cube.obj", {8, 12}}}));
    EXPECT_TRUE(f.meta.GetMeshNamesAndSizes("default").empty());
    // The finished job answers 100 once, then there is no job.
    EXPECT_EQ(f.meta.GetMeshIOPercentage(), 100.0f);
    EXPECT_EQ(f.meta.GetMeshIOPercentage(), 0.0f);

    ASSERT_TRUE(f.meta.ExportMeshOBJs("other", "cube.obj", (f.dir / "back.txt").string()));
    const std::vector<float> answers = PollToTheEnd(f.meta);
    ASSERT_GE(answers.size(), 2u);
    EXPECT_EQ(answers[answers.size() - 2], 100.0f);
    EXPECT_EQ(answers.back(), 0.0f);

    const std::string text = ReadFile(f.dir / "back.obj");
    std::string vertexLines, faceLines;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        (line[0] == 'v' ? vertexLines : faceLines) += line + "\n";
    // Vertices in the order the faces first use them (5, 8, 7, 6 by the second face).
    EXPECT_EQ(vertexLines, "v 0.000000 0.000000 0.000000\nv 1.000000 0.000000 0.000000\nv 1.000000 1.000000 0.000000\n"
                           "v 0.000000 1.000000 0.000000\nv 0.000000 0.000000 1.000000\nv 0.000000 1.000000 1.000000\n"
                           "v 1.000000 1.000000 1.000000\nv 1.000000 0.000000 1.000000\n");
    EXPECT_EQ(std::count(faceLines.begin(), faceLines.end(), '\n'), 12);
    EXPECT_EQ(faceLines.substr(0, 16), "f 1 2 3\nf 1 3 4\n");
    EXPECT_EQ(text, vertexLines + faceLines);
}

TEST(ProjectMeshFiles, AsynchronousImportTakesOneFilePerLine)
{
    MetaFixture f;
    WriteFile(f.dir / "a.obj", kCube);
    WriteFile(f.dir / "b.obj", kCube);
    // CR LF ends one line, as hosts send the lists; a blank line names no file.
    ASSERT_TRUE(f.meta.ImportMeshOBJs("default", (f.dir / "a.obj").string() + "\r\n\r\n" + (f.dir / "b.obj").string() +
                                                     "\r\n"));
    WaitFor([&f] { return f.meta.GetMeshIOItemizedProgress().first >= 2 && f.meta.GetMeshIOName() == "b.obj"; });
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(2, 2));
    PollToTheEnd(f.meta);
    // After the last answer of 100 the job's last file and counts stay readable.
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(2, 2));
    EXPECT_EQ(f.meta.GetMeshIOName(), "b.obj");
    EXPECT_EQ(f.meta.GetMeshNamesAndSizes("default").size(), 2u);
}

// Lists as hosts send them, one entry per CR LF line: every pair is written, and a
// path that cannot be written stops the export with a name that says so.
TEST(ProjectMeshFiles, AnExportOfSeveralMeshesWritesEveryFileOrSaysWhereItStopped)
{
    MetaFixture f;
    for (const char* name : {"a.obj", "b.obj", "c.obj"})
        WriteFile(f.dir / name, kCube);
    ASSERT_TRUE(f.meta.ImportMeshOBJsSync("default", {f.dir / "a.obj", f.dir / "b.obj", f.dir / "c.obj"}));
    f.meta.GetMeshIOPercentage();
    const auto out = [&f](const std::string& name) { return (f.dir / name).string(); };

    ASSERT_TRUE(f.meta.ExportMeshOBJs("default", "a.obj\r\nb.obj\r\n\r\nc.obj\r\n",
                                      out("out_a.obj") + "\r\n" + out("out_b.obj") + "\r\n\r\n" + out("out_c.obj")));
    WaitFor([&f] { return f.meta.GetMeshIOName() == "out_c.obj"; });
    const std::vector<float> answers = PollToTheEnd(f.meta);
    EXPECT_EQ(answers[answers.size() - 2], 100.0f);
    for (const char* name : {"out_a.obj", "out_b.obj", "out_c.obj"})
    {
        const std::string text = ReadFile(f.dir / name);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 + 12) << name;
    }

    ZvTest::LogCapture log;
    ASSERT_TRUE(f.meta.ExportMeshOBJs("default", "a.obj\r\nb.obj\r\nc.obj",
                                      out("two_a.obj") + "\r\n" + out("absent/two_b.obj") + "\r\n" + out("two_c.obj")));
    // A host polls until 100 and then asks how the export ended.
    PollToTheEnd(f.meta);
    EXPECT_EQ(f.meta.GetMeshIOName(), "The export stopped: two_b.obj could not be written");
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(2, 3));
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "two_a.obj"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "two_c.obj"));

    // A name the project does not hold is refused by name, and no file is made for it.
    ASSERT_TRUE(f.meta.ExportMeshOBJs("default", "a.obj\nb\n", out("three_a.obj") + "\n" + out("three_b.obj")));
    PollToTheEnd(f.meta);
    EXPECT_EQ(f.meta.GetMeshIOName(), "The export stopped: there is no mesh named b");
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(2, 2));
    EXPECT_TRUE(boost::filesystem::exists(f.dir / "three_a.obj"));
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "three_b.obj"));

    // The next job's status replaces it.
    ASSERT_TRUE(f.meta.ExportMeshOBJs("default", "c.obj", out("four.obj")));
    PollToTheEnd(f.meta);
    EXPECT_EQ(f.meta.GetMeshIOName(), "four.obj");
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(1, 1));
}

TEST(ProjectMeshFiles, UnknownExperimentStartsNothing)
{
    MetaFixture f;
    ZvTest::LogCapture log;
    WriteFile(f.dir / "a.obj", kCube);
    f.meta.ImportMeshOBJsSync("default", {f.dir / "a.obj"});
    f.meta.GetMeshIOPercentage();
    const auto before = f.meta.Snapshot();

    EXPECT_FALSE(f.meta.ImportMeshOBJs("nowhere", (f.dir / "a.obj").string()));
    EXPECT_FALSE(f.meta.ImportMeshOBJsSync("nowhere", {f.dir / "a.obj"}));
    EXPECT_FALSE(f.meta.ExportMeshOBJs("nowhere", "a.obj", (f.dir / "out.obj").string()));
    EXPECT_EQ(f.meta.GetMeshIOPercentage(), 0.0f);
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "out.obj"));
    EXPECT_EQ(f.meta.Snapshot(), before);
    // Without a job, cancel does nothing, and a refused start leaves the status of
    // the job before it.
    f.meta.CancelMeshIO();
    EXPECT_EQ(f.meta.GetMeshIOName(), "a.obj");
    EXPECT_EQ(f.meta.GetMeshIOItemizedProgress(), std::make_pair(1, 1));
}

TEST(ProjectMeshFiles, CancelEndsTheRunningExport)
{
    MetaFixture f;
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i + 2 <= 20000; i += 3)
        big += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    WriteFile(f.dir / "big.obj", big);
    ASSERT_TRUE(f.meta.ImportMeshOBJsSync("default", {f.dir / "big.obj"}));
    f.meta.GetMeshIOPercentage();

    const std::string outputs = (f.dir / "1.obj").string() + "\n" + (f.dir / "2.obj").string();
    ASSERT_TRUE(f.meta.ExportMeshOBJs("default", "big.obj\nbig.obj", outputs));
    f.meta.CancelMeshIO();
    PollToTheEnd(f.meta);
    // Stopped after whole lines of the first file; the second was never opened.
    const std::string first = ReadFile(f.dir / "1.obj");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), '\n');
    EXPECT_LT(std::count(first.begin(), first.end(), '\n'), 20000 + 6666);
    EXPECT_FALSE(boost::filesystem::exists(f.dir / "2.obj"));
}

TEST(ProjectMeshFiles, ANewJobLetsTheRunningOneFinishInItsOwnExperiment)
{
    MetaFixture f;
    std::string paths;
    for (int i = 0; i < 12; ++i)
    {
        const auto path = f.dir / ("m" + std::to_string(i) + ".obj");
        WriteFile(path, kCube);
        paths += path.string() + "\n";
    }
    WriteFile(f.dir / "late.obj", kCube);
    ASSERT_TRUE(f.meta.ImportMeshOBJs("other", paths));
    // Started at once, while the first job is still importing.
    ASSERT_TRUE(f.meta.ImportMeshOBJsSync("default", {f.dir / "late.obj"}));
    EXPECT_EQ(f.meta.GetMeshNamesAndSizes("other").size(), 12u);
    EXPECT_EQ(f.meta.GetMeshNamesAndSizes("default"),
              (std::map<std::string, std::pair<int, int>>{{"late.obj", {8, 12}}}));
}

TEST(ProjectMeshFiles, AHostsImportLeavesTheSurfaceSettingsAndStartsNoPool)
{
    MetaFixture f;
    WriteFile(f.dir / "cube.obj", kCube);
    ConfigManager::SetBoolVariable("mcSimpl", true);
    ConfigManager::SetFloatVariable("mcDepth", 3.0f);
    const auto threads = [] {
        return std::distance(boost::filesystem::directory_iterator("/proc/self/task"),
                             boost::filesystem::directory_iterator());
    };
    const auto before = threads();
    ASSERT_TRUE(f.meta.ImportMeshOBJsSync("default", {f.dir / "cube.obj"}));
    EXPECT_EQ(threads(), before);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("mcSimpl"));
    EXPECT_EQ(ConfigManager::GetFloatVariable("mcDepth"), 3.0f);
}
