#pragma once

#include "core/Core.h"
#include "desktopwindow/SessionState.h"
#include "menustates/MenuStateMachine.h"
#include "projects/voxelproject/VoxelProject.h"
#include "executiondriver/DriverTestSupport.h"
#include "executiondriver/ExecutionDriver.h"
#include "executiondriver/gl/WindowTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqgui/GUIElement.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"
#include "zvapplication/ProjectsTestFiles.h"
#include "zvapplication/zvApplication.h"

#include <GLFW/glfw3.h>
#include <boost/filesystem/path.hpp>
#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// What a framebuffer held: RGBA rows, addressed from the top-left corner like the
// window's mouse coordinates.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // bottom row first, as OpenGL reads it

    glm::ivec4 At(int x, int y) const
    {
        const size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Pixels of the rectangle (top-left corner, size; clipped to the picture) for
    // which the predicate holds.
    template <typename Predicate>
    int Count(glm::ivec2 corner, glm::ivec2 size, Predicate predicate) const
    {
        int count = 0;
        for (int y = std::max(corner.y, 0); y < std::min(corner.y + size.y, height); ++y)
            for (int x = std::max(corner.x, 0); x < std::min(corner.x + size.x, width); ++x)
                count += predicate(At(x, y)) ? 1 : 0;
        return count;
    }
};

// What the display server shows of a window (another process's or thread's too), as
// a person sees it on the screen.
Picture ShownWindow(GLFWwindow* window);

// Writes the picture as "<name>.png" into the folder that ZV_TEST_PICTURES names, to
// look at what a test saw; nothing without it.
void SavePicture(const Picture& picture, const std::string& name);

inline bool IsWhite(const glm::ivec4& c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double Luminance(const glm::ivec4& c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// A pixel rectangle: top-left corner and size.
struct PixelRect
{
    glm::ivec2 corner;
    glm::ivec2 size;
};

// The height in pixels of the tallest line of text that one picture shows in a
// rectangle and another, drawn without that text, does not: the longest run of rows
// in each of which some pixel changed by much of the most any pixel there changed;
// 0 when nothing changed.
inline int TextHeight(const Picture& with, const Picture& without, const PixelRect& r)
{
    const auto change = [&](int x, int y) {
        const glm::ivec4 d = glm::abs(with.At(x, y) - without.At(x, y));
        return d.r + d.g + d.b;
    };
    const int top = std::max(r.corner.y, 0);
    const int bottom = std::min(r.corner.y + r.size.y, with.height);
    const int left = std::max(r.corner.x, 0);
    const int right = std::min(r.corner.x + r.size.x, with.width);
    int most = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            most = std::max(most, change(x, y));
    if (most < 24)
        return 0;
    const int threshold = std::max(24, most * 2 / 5);
    int longest = 0;
    int run = 0;
    for (int y = top; y < bottom; ++y)
    {
        bool changed = false;
        for (int x = left; x < right && !changed; ++x)
            changed = change(x, y) > threshold;
        run = changed ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The application as `zovista view` runs it: the desktop window of the execution
// driver, here 1200 x 800 on the test's display, with a small converted project
// open. Input goes in through the callbacks the driver installed on the window,
// called as GLFW calls them; frames are the driver's own. One application serves
// every test of a suite, as one serves a user for a whole session. Each test
// is handed it as the session started (SessionState): after each test the menus
// are closed again and the project's render settings and the settings put back,
// and a test that leaves anything else changed fails.
class DesktopWindowTest : public testing::Test
{
protected:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 800;

    // The application starts with the suite: the environment, search paths and
    // settings it started with are the suite's, which the test programs' main puts
    // back after the suite, not after its first test (support/TestIsolation.h).
    static void SetUpTestSuite()
    {
        s_session = std::make_unique<Session>();
        Start(*s_session);
    }

    static void TearDownTestSuite()
    {
        s_session.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_session && s_session->started) << "the application did not start";
        m_driver = &s_session->driver;
        m_window = s_session->window;
        m_cursor = s_session->cursor;
        m_button = s_session->button;
        m_key = s_session->key;
        MenuStateMachine* menus = GetCore()->GetMenuStateMachine();
        if (menus->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        Frames(2);
        ASSERT_FALSE(menus->AreMenusOpen());
    }

    void TearDown() override
    {
        if (!s_session || !s_session->started)
            return;
        RestoreSession();
        const std::string left = StateLeftBehind();
        EXPECT_TRUE(left.empty()) << "the test left the shared application changed:\n" << left;
    }

    // The menus closed on the states the session started with, no message over
    // them, and the project's render settings and the settings as they were then.
    void RestoreSession()
    {
        MenuStateMachine* menus = GetCore()->GetMenuStateMachine();
        while (menus->GetDepth() > size_t(s_session->start.menuStates))
            menus->PopState();
        GetCore()->GetVirtualDisplay()->SetViewVisible(MenuStateMachine::kPromptView, false);
        if (menus->AreMenusOpen())
            Tap(GLFW_KEY_LEFT_CONTROL);
        s_session->start.RestoreProjectAndSettings(*GetCore());
        Frames(2);
    }

    // What differs from the state the session started in, one line for each part.
    std::string StateLeftBehind() { return s_session->start.Differences(SessionState::Of(*GetCore(), m_window)); }

    zvApplication& App() { return *m_driver->GetApp(); }
    Core* GetCore() { return App().GetCore(); }
    // The session's folder, where a test may write files of its own.
    const boost::filesystem::path& Folder() const { return s_session->folder.Path(); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_driver->Update();
    }

    // The mouse, in window coordinates.
    void MoveTo(glm::vec2 point)
    {
        m_cursor(m_window, point.x, point.y);
        m_mouse = point;
    }
    void Press() { m_button(m_window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0); }
    void Release() { m_button(m_window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0); }
    void Click(glm::vec2 point)
    {
        MoveTo(point);
        m_driver->Update();
        Press();
        m_driver->Update();
        Release();
        m_driver->Update();
    }
    // Pressed at one point, moved in steps with a frame each, released at the other.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 10)
    {
        MoveTo(from);
        m_driver->Update();
        Press();
        m_driver->Update();
        for (int i = 1; i <= steps; ++i)
        {
            MoveTo(from + (to - from) * (float(i) / float(steps)));
            m_driver->Update();
        }
        Release();
        m_driver->Update();
    }
    void Tap(int key)
    {
        m_key(m_window, key, 0, GLFW_PRESS, 0);
        m_key(m_window, key, 0, GLFW_RELEASE, 0);
        m_driver->Update();
    }

    // The window as the next frame shows it: the frame is drawn once more and read
    // back before it would be shown.
    Picture Window()
    {
        App().DrawAll();
        const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        return Read(sizes.framebufferWidth, sizes.framebufferHeight);
    }

    // What the last frame drew into one view of the virtual display, where the
    // menus are drawn before they are shown in the room.
    Picture View(int view)
    {
        FBO* target = GetCore()->GetVirtualDisplay()->GetFrameBuffer(view);
        if (!target)
            return {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target->GetID());
        Picture picture = Read(target->GetSize().x, target->GetSize().y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return picture;
    }

    // Clicks the middle of an element of the document shown in a view.
    void ClickOn(int view, const GUIElement& element)
    {
        Click(WindowPointOf(view, element.GetCentre()));
        Frames(2);
    }

    // Clicks the middle of an element of a view beside the main screen, where the
    // window shows it: the view's point projected through the camera, placed at its
    // slot (the view's own unless another is given).
    void ClickOnSide(int view, const GUIElement& element, int slot = -1)
    {
        VirtualDisplay* display = GetCore()->GetVirtualDisplay();
        const glm::vec2 gui = element.GetCentre();
        const glm::vec2 half = display->GetViewHalfSize(view);
        const glm::vec4 local(gui.x / display->GetViewAspect(view) * half.x, gui.y * half.y, 0.0f, 1.0f);
        const TQ::Camera* camera = GetCore()->GetCamera();
        const glm::vec4 clip = camera->GetProjection() * camera->GetView() * display->GetAnchor() *
                               display->GetViewPlacement(slot < 0 ? view : slot) * local;
        const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
        Click({(clip.x / clip.w * 0.5f + 0.5f) * float(sizes.windowWidth),
               (0.5f - clip.y / clip.w * 0.5f) * float(sizes.windowHeight)});
        Frames(2);
    }

    // Where a point of a view (GUI units) shows in the window's pixels: through the
    // camera, at the view's place in the room (its own slot unless another is given).
    glm::vec2 WindowPixelOf(int view, glm::vec2 gui, int slot = -1)
    {
        VirtualDisplay* display = GetCore()->GetVirtualDisplay();
        const glm::vec2 half = display->GetViewHalfSize(view);
        const glm::vec4 local(gui.x / display->GetViewAspect(view) * half.x, gui.y * half.y, 0.0f, 1.0f);
        const TQ::Camera* camera = GetCore()->GetCamera();
        const glm::vec4 clip = camera->GetProjection() * camera->GetView() * display->GetAnchor() *
                               display->GetViewPlacement(slot < 0 ? view : slot) * local;
        const TQ::ScreenBufferSizes sizes = App().GetScreenViewportSize();
        return {(clip.x / clip.w * 0.5f + 0.5f) * float(sizes.framebufferWidth),
                (0.5f - clip.y / clip.w * 0.5f) * float(sizes.framebufferHeight)};
    }

    // An element of a view where the window shows it: the pixels around its corners.
    PixelRect InWindowOf(int view, const GUIElement& element, int slot = -1)
    {
        glm::vec2 lo(1e9f);
        glm::vec2 hi(-1e9f);
        for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)})
        {
            const glm::vec2 at = WindowPixelOf(view, element.GetCentre() + corner * element.GetHalfSize(), slot);
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
        const glm::ivec2 corner(glm::floor(lo));
        return {corner, glm::ivec2(glm::ceil(hi)) - corner};
    }

    // An element's rectangle in the pixels of a surface it was laid out for.
    static PixelRect OnSurface(const GUIElement& element, const GUILayoutContext& surface)
    {
        const float halfWidth = surface.halfHeight * surface.aspect;
        const float toX = float(surface.widthPixels) / (2.0f * halfWidth);
        const float toY = float(surface.heightPixels) / (2.0f * surface.halfHeight);
        const glm::vec2 centre = element.GetCentre();
        const glm::vec2 half = element.GetHalfSize();
        const glm::ivec2 corner(int((centre.x - half.x + halfWidth) * toX),
                                int((surface.halfHeight - (centre.y + half.y)) * toY));
        return {corner, glm::ivec2(int(2.0f * half.x * toX), int(2.0f * half.y * toY))};
    }

    // The window point under which a point of a virtual display view (GUI units)
    // appears: the mouse is moved until the display's cursor stands on it, from a
    // window point over that view (the middle of the window, over the menu view,
    // unless one is given).
    glm::vec2 WindowPointOf(int view, glm::vec2 target, glm::vec2 start = glm::vec2(kWidth * 0.5f, kHeight * 0.5f))
    {
        VirtualDisplay* display = GetCore()->GetVirtualDisplay();
        glm::vec2 point = start;
        const glm::vec2 aspect(display->GetViewAspect(view), 1.0f);
        const auto cursorAt = [&](glm::vec2 p) {
            MoveTo(p);
            return display->GetCursor(view, 0) * aspect;
        };
        for (int step = 0; step < 6; ++step)
        {
            const glm::vec2 here = cursorAt(point);
            const glm::vec2 dx = cursorAt(point + glm::vec2(4.0f, 0.0f)) - here;
            const glm::vec2 dy = cursorAt(point + glm::vec2(0.0f, 4.0f)) - here;
            const float det = dx.x * dy.y - dx.y * dy.x;
            if (det == 0.0f)
                break;
            const glm::vec2 miss = target - here;
            // Solve miss = a * dx + b * dy for the steps a, b of 4 pixels.
            const float a = (miss.x * dy.y - miss.y * dy.x) / det;
            const float b = (dx.x * miss.y - dx.y * miss.x) / det;
            point += glm::vec2(a, b) * 4.0f;
        }
        MoveTo(point);
        return point;
    }

    ExecutionDriver* m_driver = nullptr;
    GLFWwindow* m_window = nullptr;
    GLFWcursorposfun m_cursor = nullptr;
    GLFWmousebuttonfun m_button = nullptr;
    GLFWkeyfun m_key = nullptr;
    glm::vec2 m_mouse{0.0f};

private:
    struct Session
    {
        TempDir folder;
        ExecutionDriver driver;
        GLFWwindow* window = nullptr;
        GLFWcursorposfun cursor = nullptr;
        GLFWmousebuttonfun button = nullptr;
        GLFWkeyfun key = nullptr;
        SessionState start;
        bool started = false;
    };

    static void Start(Session& session)
    {
        PrepareDriverEnvironment();
        ASSERT_TRUE(KeepDisplayAndGLDriver());
        ExecutionDriver& driver = session.driver;
        ASSERT_EQ(driver.Initialize(false), 0);
        GLFWwindow* window = driver.GetWindow();
        ASSERT_NE(window, nullptr);
        // In a window, not full screen as the engine starts: the tests that go full
        // screen come back to this.
        driver.GetApp()->GetCore()->GetVRSelector()->SetFullscreen(false);
        glfwSetWindowSize(window, kWidth, kHeight);
        driver.BringForeground();
        driver.Update();
        session.window = window;
        session.cursor = glfwSetCursorPosCallback(window, nullptr);
        glfwSetCursorPosCallback(window, session.cursor);
        session.button = glfwSetMouseButtonCallback(window, nullptr);
        glfwSetMouseButtonCallback(window, session.button);
        session.key = glfwSetKeyCallback(window, nullptr);
        glfwSetKeyCallback(window, session.key);
        ASSERT_TRUE(session.cursor && session.button && session.key);

        LogCapture quiet;
        Core* core = driver.GetApp()->GetCore();
        const auto path = WriteTinyProject(session.folder.Path(), "tiny");
        ASSERT_TRUE(driver.GetApp()->OpenProjectByPath(path.string()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(core->GetCurrentProject() && core->GetCurrentProject()->IsOpen()) &&
               std::chrono::steady_clock::now() < end)
            driver.Update();
        ASSERT_NE(core->GetCurrentProject(), nullptr);
        for (int i = 0; i < 3; ++i)
            driver.Update();
        session.start = SessionState::Of(*core, window);
        session.started = true;
    }

    static inline std::unique_ptr<Session> s_session;

    static Picture Read(int width, int height)
    {
        Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgba.resize(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        return picture;
    }
};
} // namespace ZvTest
