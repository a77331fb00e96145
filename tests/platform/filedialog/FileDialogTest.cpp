#include "support/TempDir.h"

#include "platform/filedialog/FileDialog.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;
using namespace TQ::Platform;

class FileDialogTest : public testing::Test
{
protected:
    void TearDown() override { SetFileDialogChooser(nullptr); }

    // Registers a chooser that records the request and answers with the path.
    void Answer(const std::string& path, bool ok)
    {
        SetFileDialogChooser([this, path, ok](const FileDialogRequest& request) {
            m_requests.push_back(request);
            FileDialogResult result;
            result.m_path = path;
            result.m_ok = ok;
            return result;
        });
    }
    std::string Touch(const std::string& name)
    {
        const fs::path path = m_dir.Path() / name;
        std::ofstream(path.string()) << "x";
        return path.string();
    }

    ZvTest::TempDir m_dir;
    std::vector<FileDialogRequest> m_requests;
};

TEST_F(FileDialogTest, FilterTextBecomesDescriptionsAndPatterns)
{
    const std::vector<FileDialogFilter> filters = ParseFileDialogFilter("Project (*.zvg)|*.zvg;*.ims|All files|*|");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "Project (*.zvg)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.zvg", "*.ims"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*"}));

    for (const std::string& bad : {std::string("Project|"), std::string("Project||"), std::string(""),
                                   "Long|" + std::string(kMaxFilterText, 'x') + "|"})
        EXPECT_TRUE(ParseFileDialogFilter(bad).empty()) << bad.substr(0, 20);
}

TEST_F(FileDialogTest, ProjectDialogOffersTheProjectKindsAndReportsTheChosenFile)
{
    const std::string chosen = Touch("p.zvg");
    Answer(chosen, true);
    std::string path = "before";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(OpenProjectFileDialog(path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Opening file: " + chosen + "\n");
    EXPECT_EQ(path, chosen);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Open dialog");
    EXPECT_FALSE(m_requests[0].save);
    ASSERT_EQ(m_requests[0].filters.size(), 1u);
    EXPECT_EQ(m_requests[0].filters[0].patterns, (std::vector<std::string>{"*.zvg", "*.ims"}));
}

TEST_F(FileDialogTest, CancelledOrMissingChoiceLeavesThePathAndPrintsNothing)
{
    const struct
    {
        std::string answer;
        bool ok;
    } cases[] = {{Touch("p.zvg"), false}, {(m_dir.Path() / "gone.zvg").string(), true}, {"", true}};
    for (const auto& c : cases)
    {
        Answer(c.answer, c.ok);
        std::string path = "before";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(OpenProjectFileDialog(path)) << c.answer;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(path, "before");
    }
}

TEST_F(FileDialogTest, SaveDialogAlsoTakesOnlyAFileThatExists)
{
    Answer((m_dir.Path() / "new.zvg").string(), true);
    FileDialogResult result;
    ShowFileDialog(result, "Project|*.zvg|", true);
    EXPECT_FALSE(result.m_ok);
    EXPECT_EQ(m_requests.back().title, "Save dialog");
    EXPECT_TRUE(m_requests.back().save);

    const std::string existing = Touch("old.zvg");
    Answer(existing, true);
    ShowFileDialog(result, "Project|*.zvg|", true);
    EXPECT_TRUE(result.m_ok);
    EXPECT_EQ(result.m_path, existing);
}

// A stand-in for zenity that writes its arguments, one a line, and answers as told.
std::string FakeZenity(const fs::path& folder, const std::string& answer, int exitCode)
{
    const fs::path program = folder / "fake-zenity";
    std::ofstream script(program.string());
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (folder / "args").string()
           << "'\nprintf '%s\\n' '" << answer << "'\nexit " << exitCode << "\n";
    script.close();
    fs::permissions(program, fs::owner_all);
    return program.string();
}

TEST_F(FileDialogTest, ZenityGetsEachArgumentWhole)
{
    FileDialogRequest request;
    request.title = "Open; $(touch hacked) dialog";
    request.filters = {{"Project (*.zvg)", {"*.zvg", "*.ims"}}};
    const std::string program = FakeZenity(m_dir.Path(), "/data/p q.zvg", 0);
    const FileDialogResult result = RunZenityFileDialog(request, program);
    EXPECT_TRUE(result.m_ok);
    EXPECT_EQ(result.m_path, "/data/p q.zvg");
    std::ifstream args((m_dir.Path() / "args").string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(args, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"--file-selection", "--title=Open; $(touch hacked) dialog",
                                               "--file-filter=Project (*.zvg) | *.zvg *.ims"}));
    EXPECT_FALSE(fs::exists(fs::current_path() / "hacked"));

    EXPECT_FALSE(RunZenityFileDialog(request, FakeZenity(m_dir.Path(), "/data/p.zvg", 1)).m_ok) << "cancelled";
    EXPECT_FALSE(RunZenityFileDialog(request, (m_dir.Path() / "no-such-program").string()).m_ok);
}
} // namespace
