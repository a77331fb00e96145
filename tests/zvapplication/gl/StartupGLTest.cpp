#include "zvapplication/zvApplication.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "platform/username/UserName.h"
#include "support/LogCapture.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/splashscreen/SplashImage.h"
#include "tqframework/splashscreen/SplashScreen.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tutorial/Tutorial.h"
#include "zvapplication/StartupTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class StartupWithWindow : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::LogCapture quiet;
        m_app.SetupFileSystem();
    }

    void TearDown() override
    {
        if (m_app.GetCore())
            m_app.Free();
        GLTest::TearDown();
    }

    ZvTest::StartupTestEnvironment m_environment;
    zvApplication m_app;
};
} // namespace

TEST_F(StartupWithWindow, InitAndFreeWithAContext)
{
    ConfigManager::SetBoolVariable("dvrStressTest", true);
    m_app.SetHasGlfw(true);
    m_app.SetDPI(96, 96);
    {
        ZvTest::LogCapture quiet;
        ASSERT_EQ(m_app.Init(), 0);
    }
    Core* core = m_app.GetCore();
    ASSERT_NE(core, nullptr);
    EXPECT_NE(m_app.GetAboutJSONParser(), nullptr);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("dvrStressTest"));
    if (TQ::Camera* camera = core->GetCamera())
    {
        EXPECT_FLOAT_EQ(camera->GetNear(), 0.07f);
        EXPECT_FLOAT_EQ(camera->GetFar(), 100.0f);
    }
    EXPECT_EQ(m_app.GetCameraController() != nullptr, core->GetVRWorldTransform() != nullptr);
    // The tutorial's script is read; nothing starts it.
    const Tutorial* tutorial = core->GetTutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FALSE(tutorial->GetSteps().empty());
    EXPECT_FALSE(tutorial->IsActive());

    // A frame runs the work queued for the frame thread.
    int runs = 0;
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([&runs] { ++runs; }));
    for (int i = 0; i < 3; ++i)
        m_app.Update(0.016f);
    EXPECT_EQ(runs, 1);

    m_app.Free();
    EXPECT_EQ(m_app.GetCore(), nullptr);
    EXPECT_EQ(m_app.GetCameraController(), nullptr);
}

// The stored skybox id and avatar name are repaired and saved by Init.
TEST_F(StartupWithWindow, InitRepairsSkyboxIdAndFillsTheAvatarName)
{
    struct Case
    {
        int skybox;
        int expectedSkybox;
        std::string avatar;
        std::string expectedAvatar;
    };
    const Case cases[] = {
        {-5, -1, "", Platform::GetUserName()},
        {-2, -1, "Ana", "Ana"}, // -2 (no room) is not kept
        {-1, -1, "Ana", "Ana"},
        {3, 3, "", Platform::GetUserName()},
    };
    for (const Case& c : cases)
    {
        ConfigManager::SetIntVariable("skyboxID", c.skybox);
        ConfigManager::SetStringVariable("avatarName", c.avatar);
        zvApplication app;
        app.SetHasGlfw(true);
        {
            ZvTest::LogCapture quiet;
            ASSERT_EQ(app.Init(), 0);
        }
        EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), c.expectedSkybox) << c.skybox;
        EXPECT_EQ(ConfigManager::GetStringVariable("avatarName"), c.expectedAvatar) << c.avatar;
        // Saved: a fresh load gives the same values.
        ConfigManager::SetIntVariable("skyboxID", 99);
        ConfigManager::SetStringVariable("avatarName", "changed");
        ConfigManager::LoadConfig();
        EXPECT_EQ(ConfigManager::GetIntVariable("skyboxID"), c.expectedSkybox) << c.skybox;
        EXPECT_EQ(ConfigManager::GetStringVariable("avatarName"), c.expectedAvatar) << c.avatar;
        app.Free();
    }
}

// The start shows a picture while the engine loads: the packed resources carry one
// that the splash window takes, opaque in the middle, with see-through corners.
TEST_F(StartupWithWindow, ThePackedStartPictureShowsWhileTheEngineLoads)
{
    const TQ::FileHandle file =
        TQ::FileSystem::OpenFile("SplashScreen.png", TQ::IFile::FILE_READ, TQ::Location::Resources);
    ASSERT_TRUE(file.Valid()) << "no SplashScreen.png among the resources";
    SplashImage image;
    ASSERT_TRUE(DecodeSplashImage(file.ReadAll(), image));
    EXPECT_GE(image.width, 200);
    EXPECT_LE(image.width, 800) << "fits a small screen";
    EXPECT_GE(image.height, 100);
    EXPECT_LE(image.height, 600);
    const auto alphaAt = [&image](int x, int y) { return image.bgra[4 * (size_t(y) * image.width + x) + 3]; };
    EXPECT_EQ(alphaAt(image.width / 2, image.height / 2), 255);
    EXPECT_EQ(alphaAt(0, 0), 0);

    ZvTest::LogCapture log;
    SplashScreen splash;
    ASSERT_TRUE(splash.IsLoaded());
    splash.Show();
    EXPECT_FALSE(splash.IsHidden());
    splash.Hide();
    EXPECT_TRUE(log.Contains("Show SplashScreen")) << log.Text();
    EXPECT_TRUE(log.Contains("Hide SplashScreen")) << log.Text();
}
