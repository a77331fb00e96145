#include "support/FirstRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <string>

// The harness is only worth its name if the child sees nothing that the test
// process or the build tree gave it: every first-run test stands on this.
TEST(FirstRunHarness, AChildStartsWithAnEmptyHomeAFolderOutsideTheBuildAndOnlyALoginsEnvironment)
{
    ZvTest::TempDir dir;
    ZvTest::FirstRun run(dir.Path());
    // The GL driver's shader cache is passed on as the suite sets it, in the build tree.
    const auto shell =
        run.Run("/bin/sh", {"-c", "pwd; ls -A \"$HOME\" | wc -l; env | grep -v '^MESA_SHADER_CACHE_DIR=' | sort"});
    ASSERT_TRUE(shell.Succeeded()) << shell.Describe();
    // Its working folder is its own, outside the build tree, and its home is empty.
    EXPECT_EQ(shell.out.rfind(run.WorkingFolder().string() + "\n0\n", 0), 0u) << shell.out;
    const std::string build = boost::filesystem::current_path().string();
    EXPECT_NE(run.WorkingFolder().string().rfind(build, 0), 0u) << "the child works in the build tree";
    for (const char* name : {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "TMPDIR=", "ZV_IPC_FOLDER=",
                             "PYTHONPATH="})
        EXPECT_EQ(shell.out.find(std::string("\n") + name), std::string::npos) << name << " reached the child";

    const auto python = run.RunPython("import os, sys\n"
                                      "import pyzovista\n"
                                      "print(os.environ['PYTHONPATH'])\n"
                                      "print(os.path.dirname(pyzovista.__file__))\n");
    ASSERT_TRUE(python.Succeeded()) << python.Describe();
    // One entry on the path, and the module comes from it.
    const std::string firstLine = python.out.substr(0, python.out.find('\n'));
    EXPECT_EQ(firstLine.find(':'), std::string::npos) << python.out;
    EXPECT_EQ(python.out, firstLine + "\n" + firstLine + "\n");
}

TEST(FirstRunHarness, AChildThatOutlivesItsTimeIsKilledWithItsGroupAndSaysSo)
{
    ZvTest::TempDir dir;
    ZvTest::FirstRun run(dir.Path());
    const auto slow = run.Run("/bin/sh", {"-c", "sleep 60 & sleep 60"}, std::chrono::seconds(1));
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.signal, SIGKILL);
    EXPECT_FALSE(slow.Succeeded());
}
