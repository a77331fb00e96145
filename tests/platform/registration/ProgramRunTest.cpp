#include "platform/registration/PrivateFolder.h"
#include "platform/registration/ProgramRun.h"

#include "support/FileText.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = boost::filesystem;

TEST(ProgramRun, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    ZvTest::TempDir dir;
    const std::string output = (dir / "output.txt").string();
    const std::string tricky = "$(touch " + (dir / "made").string() + "); * `id` 'x'";
    const ProgramRun run = RunProgram("echo", {tricky, "second"}, output);
    EXPECT_TRUE(run.Succeeded()) << run.error;
    EXPECT_EQ(ZvTest::ReadFile(output), tricky + " second\n");
    EXPECT_FALSE(fs::exists(dir / "made"));
}

TEST(ProgramRun, ReportsWhatKeptTheProgramFromSucceeding)
{
    ZvTest::TempDir dir;
    const std::string output = (dir / "output.txt").string();
    struct Case
    {
        const char* program;
        std::vector<std::string> arguments;
        bool started;
        int exitCode;
        const char* error;
    };
    const Case cases[] = {
        {"/nonexistent/elastix", {}, false, -1, "No such file or directory"},
        {"no-such-program-on-path", {}, false, -1, "No such file or directory"},
        {"", {}, false, -1, "no program is named"},
        {"false", {}, true, 1, "the program exited with status 1"},
        {"sh", {"-c", "kill -TERM $$"}, true, -1, "the program was ended by signal 15"},
        {"sh", {"-c", "echo said >&2; exit 3"}, true, 3, "the program exited with status 3"},
    };
    for (const Case& c : cases)
    {
        const ProgramRun run = RunProgram(c.program, c.arguments, output);
        EXPECT_EQ(run.started, c.started) << c.program;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
        EXPECT_EQ(run.error, c.error) << c.program;
        EXPECT_FALSE(run.Succeeded()) << c.program;
    }
    // Standard error goes to the same file as standard output.
    EXPECT_EQ(ZvTest::ReadFile(output), "said\n");
}

TEST(PrivateFolder, IsOnlyTheOwnersAndGoesWithItsContent)
{
    ZvTest::TempDir dir;
    fs::path made;
    {
        PrivateFolder folder(dir.Path(), "work-");
        ASSERT_TRUE(folder.Valid()) << folder.Error();
        made = folder.Path();
        EXPECT_EQ(made.parent_path(), dir.Path());
        EXPECT_EQ(made.filename().string().rfind("work-", 0), 0u);
        struct stat info{};
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        PrivateFolder second(dir.Path(), "work-");
        EXPECT_NE(second.Path(), made);
        fs::create_directories(made / "inner");
        ZvTest::WriteFile(made / "inner" / "file.txt", "content");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    PrivateFolder missing(dir / "no" / "such", "work-");
    EXPECT_FALSE(missing.Valid());
    EXPECT_EQ(missing.Error(), "No such file or directory");
}
