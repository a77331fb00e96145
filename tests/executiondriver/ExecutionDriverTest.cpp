#include "executiondriver/ExecutionDriver.h"

#include "executiondriver/DriverTestSupport.h"
#include "configsettings/ConfigManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

// These drivers run without a display: GLFW cannot start, so start-up goes on
// without a window and every frame only counts itself. That is enough to see the
// modes, the worker and the assertions at work.
class ExecutionDriverTest : public testing::Test
{
protected:
    void SetUp() override { ZvTest::PrepareDriverEnvironment(); }

    static bool ShownText(const ZvTest::ScriptedMessageBoxes& boxes, const std::string& piece)
    {
        for (const auto& box : boxes.Shown())
            if (box.text.find(piece) != std::string::npos)
                return true;
        return false;
    }

    // Waits up to two seconds for the condition.
    static bool Eventually(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    ZvTest::NoDisplay m_noDisplay;
};

TEST_F(ExecutionDriverTest, ADriverNeverStartedDestructsCleanly)
{
    ZvTest::ScriptedMessageBoxes boxes;
    {
        ExecutionDriver driver;
        EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
        EXPECT_NE(driver.GetApp(), nullptr);
        EXPECT_EQ(driver.GetHWND(), nullptr);
        EXPECT_FALSE(driver.IsRunningForeground());
        EXPECT_FALSE(driver.IsGoingToExit());
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ExecutionDriverTest, WithoutADisplayStartUpFailsAndFramesDoNothing)
{
    ZvTest::LogCapture log;
    ExecutionDriver driver;
    EXPECT_EQ(driver.Initialize(false), 1);
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::Manual);
    EXPECT_FALSE(driver.HasWindow());
    EXPECT_EQ(driver.GetWindow(), nullptr);
    EXPECT_EQ(driver.GetHWND(), nullptr);
    EXPECT_TRUE(log.Contains("Failed to initialize GLFW"));
    EXPECT_TRUE(log.Contains("GLFW Error: "));
    EXPECT_TRUE(log.Contains("RAM USAGE"));
    EXPECT_TRUE(log.Contains("Compiled against GLFW 3."));

    driver.BringForeground();
    driver.Update();
    driver.Update();
    EXPECT_EQ(driver.GetFrameCount(), 2u);
    // Without a window the state machine waits: nothing is shown.
    EXPECT_TRUE(driver.IsGoingToEnterForeground());

    // Without a window the close callback stays as it is, but the setting is stored.
    driver.SetCloseToBackground(true);
    driver.SetIsChildWindow(true);
    EXPECT_TRUE(ConfigManager::GetBoolVariable("childWindow"));
    driver.SetIsChildWindow(false);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("childWindow"));
}

TEST_F(ExecutionDriverTest, CallsInTheWrongModeRaiseTheirAssertionAndGoOn)
{
    struct Case
    {
        const char* name;
        bool manual; // start the driver in manual mode first
        std::function<void(ExecutionDriver&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"Terminate in manual mode", true, [](ExecutionDriver& d) { d.Terminate(); },
         "Execution Driver is not in async mode, nothing to terminate"},
        {"Wait in manual mode", true, [](ExecutionDriver& d) { d.Wait(); },
         "Execution Driver is not in async mode, nothing to wait for"},
        {"RequestUpdate before start", false, [](ExecutionDriver& d) { d.RequestUpdate(); },
         "Execution Driver is not in async mode"},
        {"Update before start", false, [](ExecutionDriver& d) { d.Update(); },
         "\"Update\" should not be called if in async mode"},
        {"Initialize twice", true, [](ExecutionDriver& d) { d.Initialize(false); },
         "Execution Driver was previously initialized"},
        {"RunAsync after Initialize", true, [](ExecutionDriver& d) { d.RunAsync(false, false, false); },
         "Execution Driver was already initialized"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExecutionDriver driver;
        if (c.manual)
            driver.Initialize(false);
        ZvTest::ScriptedMessageBoxes boxes; // answers Continue
        c.call(driver);
        EXPECT_TRUE(ShownText(boxes, c.message));
    }
}

TEST_F(ExecutionDriverTest, TerminateInManualModeResetsTheDriver)
{
    ExecutionDriver driver;
    driver.Initialize(false);
    ZvTest::ScriptedMessageBoxes boxes;
    driver.Terminate();
    EXPECT_TRUE(ShownText(boxes, "nothing to terminate"));
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
    // The driver can start again.
    EXPECT_EQ(driver.RunAsync(false, false, false), 0);
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::Async);
    driver.Terminate();
}

TEST_F(ExecutionDriverTest, AsyncModeRunsOneFramePerRequest)
{
    ExecutionDriver driver;
    // Start-up has run (and failed without a display) when RunAsync returns.
    EXPECT_EQ(driver.RunAsync(false, false, false), 0);
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::Async);
    EXPECT_FALSE(driver.HasWindow());
    EXPECT_EQ(driver.GetFrameCount(), 0u);

    for (uint64_t frame = 1; frame <= 5; ++frame)
    {
        driver.RequestUpdate();
        driver.Wait();
        EXPECT_EQ(driver.GetFrameCount(), frame);
    }
    // Nothing runs without a request.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(driver.GetFrameCount(), 5u);

    {
        // A frame on the host's thread is refused.
        ZvTest::ScriptedMessageBoxes boxes;
        driver.Update();
        EXPECT_TRUE(ShownText(boxes, "\"Update\" should not be called if in async mode"));
        EXPECT_EQ(driver.GetFrameCount(), 5u);
    }

    driver.Terminate();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
}

TEST_F(ExecutionDriverTest, ASecondRunAsyncStartsNoSecondWorker)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.RunAsync(false, false, false), 0);
    {
        ZvTest::ScriptedMessageBoxes boxes;
        EXPECT_EQ(driver.RunAsync(false, true, false), 0);
        EXPECT_TRUE(ShownText(boxes, "Execution Driver was already initialized"));
    }
    // Still the first worker, in the first mode: one frame per request.
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::Async);
    driver.RequestUpdate();
    driver.Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.GetFrameCount(), 1u);
    driver.Terminate();
}

TEST_F(ExecutionDriverTest, AsyncAutoRunsUntilClosedThenWaitEndsTheDriver)
{
    ExecutionDriver driver;
    zvApplication* app = driver.GetApp();
    ASSERT_EQ(driver.RunAsync(false, true, false), 0);
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::AsyncAuto);

    // Frames follow each other without requests.
    EXPECT_TRUE(Eventually([&] { return driver.GetFrameCount() >= 20; }));

    driver.Close();
    // A frame is always pending in this mode, so Wait sees the exit and ends the driver.
    driver.Wait();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
    const uint64_t frames = driver.GetFrameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.GetFrameCount(), frames);
    // The application was replaced in place: the host's pointer stays valid.
    EXPECT_EQ(driver.GetApp(), app);
}

TEST_F(ExecutionDriverTest, CloseInAsyncModeEndsTheWorkerAfterTheFrame)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.RunAsync(false, false, false), 0);
    driver.RequestUpdate();
    driver.Wait();
    driver.Close();
    driver.RequestUpdate();
    driver.Wait();
    EXPECT_EQ(driver.GetFrameCount(), 2u);
    // The worker has ended by itself. Wait ends the driver too when it still saw the
    // frame running; otherwise Terminate does.
    if (driver.GetMode() != ExecutionDriver::NotInitialized)
        driver.Terminate();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
}

TEST_F(ExecutionDriverTest, TerminateWhileAutoRunningJoinsTheWorker)
{
    ExecutionDriver driver;
    ASSERT_EQ(driver.RunAsync(false, true, false), 0);
    EXPECT_TRUE(Eventually([&] { return driver.GetFrameCount() >= 3; }));
    driver.Terminate();
    EXPECT_EQ(driver.GetMode(), ExecutionDriver::NotInitialized);
    const uint64_t frames = driver.GetFrameCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver.GetFrameCount(), frames);
}
