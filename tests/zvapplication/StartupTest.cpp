#include "zvapplication/StartupBuildInfo.h"
#include "zvapplication/zvApplication.h"

#include "aboutjsonparser/AboutJSONParser.h"
#include "core/Core.h"
#include "support/LogCapture.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

TEST(StartupBuildInfo, ReadsBothEntriesWhateverTheLayout)
{
    struct Case
    {
        const char* text;
        const char* build;
        const char* git;
    };
    const Case cases[] = {
        {"BUILD: 1234\nGIT_DESCRIBE: v4.2-7-gabc\n", "1234", "v4.2-7-gabc"},
        {"BUILD: local\n\nGIT_DESCRIBE: v4.2\n", "local", "v4.2"},      // an empty line between
        {"BUILD: 12\r\nGIT_DESCRIBE: g1\r\n", "12", "g1"},               // CR LF line ends
        {"BUILD: 1\nBUILD: 2\n", "2", ""},                               // the later line wins
        {"BUILD:\nGIT_DESCRIBE:   \n", "", ""},                           // no token: nothing set
        {"XBUILD: 5\nbuild: 6\n GIT_DESCRIBE: x\n", "", ""},              // prefix must start the line
        {"GIT_DESCRIBE: a b\nBUILD: 7 extra", "7", "a"},                  // the token ends at a blank
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        ZvTest::LogCapture log;
        StartupBuildInfo info;
        info.Parse(c.text);
        EXPECT_EQ(info.build, c.build) << c.text;
        EXPECT_EQ(info.gitDescribe, c.git) << c.text;
    }
}

TEST(StartupBuildInfo, LogsEachLineVerbatim)
{
    ZvTest::LogCapture log;
    StartupBuildInfo info;
    info.Parse("BUILD: 9\nsomething else: 100%\n");
    EXPECT_TRUE(log.Contains("BUILD: 9"));
    EXPECT_TRUE(log.Contains("something else: 100%"));
}

TEST(StartupBuildInfo, BuildNumberFromText)
{
    const std::pair<const char*, int> cases[] = {
        {"local", 0}, {"1234", 1234}, {"", 0}, {"abc", 0}, {"57b", 57}, {"-3", 0}, {"007", 7},
        {"99999999999999", 0}, // does not fit: no number rather than a wrapped one
        {"Local", 0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(StartupBuildInfo::BuildNumber(text), number) << text;
}

class StartupWithoutWindow : public ::testing::Test
{
protected:
    ZvTest::StartupTestEnvironment m_environment;
};

// The tests run in the build folder, next to the packed data.tq.
TEST_F(StartupWithoutWindow, SetupFileSystemReadsTheArchiveAndSetsSearchFolders)
{
    zvApplication app;
    {
        ZvTest::LogCapture log;
        app.SetupFileSystem();
        EXPECT_TRUE(log.Contains("BUILD: "));
    }
    EXPECT_FALSE(app.GetBuildNumber().empty());
    EXPECT_FALSE(app.GetGitDescribe().empty());
    EXPECT_EQ(ShaderCache::GetInstance().GetFolder(), "shaders/");
    EXPECT_EQ(GUILoader::GetInstance().GetSearchPath(), "Menus/");
}

TEST_F(StartupWithoutWindow, InitBuildsCoreAndTheAboutInformationThenStops)
{
    zvApplication app;
    {
        ZvTest::LogCapture log;
        app.SetupFileSystem();
    }
    app.SetHasGlfw(false);
    app.SetDPI(96, 96);
    ASSERT_EQ(app.Init(), 0);
    ASSERT_NE(app.GetCore(), nullptr);
    ASSERT_NE(app.GetAboutJSONParser(), nullptr);
    // The shipped component list reads whole.
    EXPECT_FALSE(app.GetAboutJSONParser()->GetLicenseList().empty());
    EXPECT_FALSE(app.GetAboutJSONParser()->GetLicenseEntry("GLFW").website.empty());
    EXPECT_EQ(app.GetCore()->GetBuildNumber(), StartupBuildInfo::BuildNumber(app.GetBuildNumber()));
    // Nothing of the windowed part: no camera controller, no menus, no card manager.
    EXPECT_EQ(app.GetCameraController(), nullptr);
    EXPECT_EQ(app.GetCore()->GetMenuStateMachine(), nullptr);
    EXPECT_EQ(app.GetCore()->GetCardManager(), nullptr);
    // Without a window every frame does nothing: queued main-thread work waits.
    bool ran = false;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([&ran] { ran = true; }));
    app.Update(0.016f);
    EXPECT_FALSE(ran);
    TaskManager::GetInstance().RunMainThreadJobs();
    EXPECT_TRUE(ran);

    app.Free();
    EXPECT_EQ(app.GetCore(), nullptr);
    EXPECT_EQ(app.GetAboutJSONParser(), nullptr);
}

TEST_F(StartupWithoutWindow, SecondFreeOnlyWarns)
{
    zvApplication app;
    app.SetHasGlfw(false);
    ASSERT_EQ(app.Init(), 0);
    app.Free();
    ZvTest::LogCapture log;
    app.Free();
    EXPECT_TRUE(log.Contains("W: zvApplication::Free() was called, but zvApplication has already been freed!"));
    EXPECT_EQ(app.GetCore(), nullptr);
}
