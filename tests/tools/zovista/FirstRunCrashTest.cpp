#include "SampleVolume.h"

#include "support/FirstRun.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The crash files under a folder, by extension.
std::vector<std::string> FilesEndingIn(const boost::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::string> files;
    if (!boost::filesystem::is_directory(folder))
        return files;
    for (boost::filesystem::recursive_directory_iterator entry(folder), end; entry != end; ++entry)
        if (entry->path().extension() == extension)
            files.push_back(entry->path().string());
    return files;
}
} // namespace

// The engine shows a project on a fresh profile and crashes there, once on the thread
// that draws (whose context is current) and once on another one: both leave the crash
// files where the user is told they are, and end with the crash's status.
TEST(FirstRunCrash, ACrashOnAnyThreadLeavesItsFilesAndEndsWithTheCrashStatus)
{
    ZvTest::TempDir dir;
    std::string error;
    const boost::filesystem::path stack = dir.Path() / "stack.tif";
    ASSERT_TRUE(WriteSampleVolume(stack.string(), glm::ivec3(48, 48, 16), 3, error)) << error;

    for (const bool onTheFrameThread : {true, false})
    {
        SCOPED_TRACE(onTheFrameThread ? "the frame thread" : "another thread");
        ZvTest::FirstRun run(dir.Path() / (onTheFrameThread ? "frame" : "other"));
        const boost::filesystem::path project = run.Home() / "ZovistaProjects" / "Blobs";
        const auto convert = run.Run(ZV_ZOVISTA_EXE, {"convert", stack.string(), "--out",
                                                      project.parent_path().string(), "--name", "Blobs"});
        ASSERT_TRUE(convert.Succeeded()) << convert.Describe();

        ZvTest::FirstRun::Child view = run.Start(ZV_ZOVISTA_EXE, {"view", project.string()});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (view.Running() && view.OutputSoFar().find("Showing ") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(view.Running()) << view.Wait(std::chrono::seconds(5)).Describe();
        // A few frames more, so that the drawing thread is the busiest by far.
        std::this_thread::sleep_for(std::chrono::seconds(2));

        const std::vector<pid_t> threads = view.Threads();
        const pid_t frameThread = view.BusiestThread();
        ASSERT_GT(frameThread, 0);
        pid_t target = frameThread;
        if (!onTheFrameThread)
        {
            const auto other = std::find_if(threads.begin(), threads.end(), [&](pid_t thread) {
                return thread != frameThread && thread != view.Id();
            });
            ASSERT_NE(other, threads.end());
            target = *other;
        }
        ASSERT_TRUE(view.SignalThread(target, SIGSEGV));
        const auto result = view.Wait(std::chrono::seconds(90));

        EXPECT_FALSE(result.timedOut) << result.Describe();
        EXPECT_EQ(result.exitStatus, 128 + SIGSEGV) << result.Describe();
        EXPECT_EQ(result.err.find("Couldn't find current GLX or EGL context"), std::string::npos) << result.err;
        const boost::filesystem::path documents = run.Home() / "Documents";
        EXPECT_EQ(FilesEndingIn(documents, ".dmp").size(), 1u) << result.Describe();
        EXPECT_EQ(FilesEndingIn(documents, ".txt").size(), 1u) << result.Describe();
    }
}
