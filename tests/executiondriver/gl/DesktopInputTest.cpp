#include "executiondriver/ExecutionDriver.h"

#include "core/Core.h"
#include "executiondriver/DriverTestSupport.h"
#include "executiondriver/gl/WindowTestSupport.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "zvapplication/ProjectsTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <GLFW/glfw3.h>

namespace
{
class DesktopInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZvTest::PrepareDriverEnvironment();
        ASSERT_TRUE(ZvTest::KeepDisplayAndGLDriver());
    }

    // Frames until the driver's application holds a project.
    static VoxelProject* RunUntilOpen(ExecutionDriver& driver)
    {
        Core* core = driver.GetApp()->GetCore();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!core->GetCurrentProject() && std::chrono::steady_clock::now() < end)
            driver.Update();
        return core->GetCurrentProject();
    }
};
} // namespace

TEST_F(DesktopInputTest, TheWindowsMouseAndWheelTurnAndZoomTheOpenProject)
{
    ZvTest::TempDir folder;
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    GLFWwindow* window = driver.GetWindow();
    ASSERT_NE(window, nullptr);
    driver.BringForeground();
    driver.Update();

    const auto path = ZvTest::WriteTinyProject(folder.Path(), "tiny");
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(driver.GetApp()->OpenProjectByPath(path.string()));
        ASSERT_NE(RunUntilOpen(driver), nullptr);
    }
    VoxelProject* project = driver.GetApp()->GetCore()->GetCurrentProject();
    ITransformation* placement = project->GetTransformation();
    driver.Update();

    // The callbacks as installed on the window, called as GLFW would.
    const GLFWscrollfun scroll = glfwSetScrollCallback(window, nullptr);
    glfwSetScrollCallback(window, scroll);
    const GLFWmousebuttonfun button = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, button);
    const GLFWcursorposfun cursor = glfwSetCursorPosCallback(window, nullptr);
    glfwSetCursorPosCallback(window, cursor);
    const GLFWkeyfun key = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, key);
    ASSERT_TRUE(scroll && button && cursor && key);

    // What the desktop camera sees, as a picture.
    const auto snapshot = [&driver]() {
        const Raster picture = driver.GetApp()->OffScreenRender(glm::ivec2(96, 64), false, 60.0f);
        return std::vector<uint8_t>(picture.GetData(), picture.GetData() + picture.GetDataSize());
    };
    const std::vector<uint8_t> before = snapshot();
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](uint8_t v) { return v > 0; }))
        << "the desktop camera shows the opened project";

    const float scale = placement->GetScale();
    scroll(window, 0.0, 1.0);
    driver.Update();
    EXPECT_NEAR(placement->GetScale(), scale * 1.02f, 1e-5f) << "the wheel zooms";
    EXPECT_NE(snapshot(), before) << "the zoomed project looks different";

    // A horizontal gesture scrolls by nothing.
    scroll(window, 3.0, 0.0);
    driver.Update();
    EXPECT_NEAR(placement->GetScale(), scale * 1.02f, 1e-5f);

    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    const glm::mat4 rotation = placement->GetRotation();
    button(window, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS, 0);
    cursor(window, width / 2.0, height / 2.0);
    cursor(window, width / 2.0 + width / 8.0, height / 2.0);
    button(window, GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE, 0);
    driver.Update();
    EXPECT_NE(placement->GetRotation(), rotation) << "the middle-button drag turns";

    // F8 released turns the project continuously.
    key(window, GLFW_KEY_F8, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(project->GetRotateZ());
    key(window, GLFW_KEY_F8, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(project->GetRotateZ());
}

TEST_F(DesktopInputTest, ClosingToTheBackgroundKeepsTheWindowAndClosesTheProject)
{
    ZvTest::TempDir folder;
    ExecutionDriver driver;
    ASSERT_EQ(driver.Initialize(false), 0);
    driver.SetCloseToBackground(true);
    driver.BringForeground();
    driver.Update();
    const auto path = ZvTest::WriteTinyProject(folder.Path(), "tiny");
    {
        ZvTest::LogCapture quiet;
        ASSERT_TRUE(driver.GetApp()->OpenProjectByPath(path.string()));
        ASSERT_NE(RunUntilOpen(driver), nullptr);
    }

    GLFWwindow* window = driver.GetWindow();
    const GLFWwindowclosefun close = glfwSetWindowCloseCallback(window, nullptr);
    glfwSetWindowCloseCallback(window, close);
    ASSERT_NE(close, nullptr);
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    close(window);
    EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
    EXPECT_EQ(driver.GetApp()->GetCore()->GetCurrentProject(), nullptr);
    driver.Update();
    EXPECT_TRUE(driver.IsRunningBringBackground());
    EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
}
