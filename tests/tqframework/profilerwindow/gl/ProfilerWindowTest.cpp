#include "tqframework/logging/Logging.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/profiler/ProfilerLog.h"
#include "tqframework/profilerwindow/ProfilerWindow.h"

#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
bool WaitUntilOpen()
{
    for (int i = 0; i < 500; ++i)
    {
        if (ProfilerWindow::Instance().IsOpen())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The window's settings file goes to a temporary local application data folder.
class ProfilerWindowTest : public ZvTest::GLTest
{
protected:
    static void SetUpTestSuite() { setenv("XDG_DATA_HOME", s_dir.Path().c_str(), 1); }

    static inline ZvTest::TempDir s_dir;
};
} // namespace

TEST_F(ProfilerWindowTest, OpeningTwiceLeavesOneWindowOnAFreshThreadAndClosingEndsIt)
{
    Profiler::Instance().RegisterThreads("Window Test Pool", {1, 2, 3, 4, 5});
    Profiler::Instance().SetThreadBusy(2, Profiler::Working);
    LogRaw("a line for the log window\n");

    Profiler::Instance().OpenWindow();
    ASSERT_TRUE(WaitUntilOpen());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a few frames with every panel
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 1);

    Profiler::Instance().OpenWindow();
    EXPECT_LE(ProfilerWindow::LiveWindows(), 1) << "the first window must be gone before the second opens";
    ASSERT_TRUE(WaitUntilOpen());
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 1);

    Profiler::Instance().CloseWindow();
    EXPECT_FALSE(ProfilerWindow::Instance().IsOpen());
    EXPECT_EQ(ProfilerWindow::LiveWindows(), 0);
    // Closing again has nothing to do.
    Profiler::Instance().CloseWindow();
}
