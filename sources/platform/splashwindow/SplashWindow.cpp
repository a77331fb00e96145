#include "platform/splashwindow/SplashWindow.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

namespace TQ::Platform
{
namespace
{
GLFWwindow* Native(void* window)
{
    return static_cast<GLFWwindow*>(window);
}
} // namespace

SplashWindow::~SplashWindow()
{
    Destroy();
}

void SplashWindow::Centre(int areaX, int areaY, int areaWidth, int areaHeight, int width, int height, int& left,
                          int& top)
{
    left = areaX + (areaWidth - width) / 2;
    top = areaY + (areaHeight - height) / 2;
}

bool SplashWindow::Create(int width, int height, const std::vector<uint8_t>& bgra)
{
    Destroy();
    // The splash comes before the engine's window; the library may not be up yet.
    if (glfwInit() != GLFW_TRUE)
        return false;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
    glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, "", nullptr, nullptr);
    if (!window)
        return false;

    int left = 300;
    int top = 300;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
    {
        int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
        glfwGetMonitorWorkarea(monitor, &areaX, &areaY, &areaWidth, &areaHeight);
        Centre(areaX, areaY, areaWidth, areaHeight, width, height, left, top);
    }
    glfwSetWindowPos(window, left, top);

    m_window = window;
    m_width = width;
    m_height = height;
    m_pixels = bgra;
    return true;
}

void SplashWindow::Show()
{
    if (!m_window)
        return;
    glfwShowWindow(Native(m_window));
    Draw();
}

void SplashWindow::Draw()
{
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(Native(m_window));
    glViewport(0, 0, m_width, m_height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Rows come from the top; GL draws from the bottom.
    glWindowPos2i(0, m_height);
    glPixelZoom(1.0f, -1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
    glPixelZoom(1.0f, 1.0f);
    glfwSwapBuffers(Native(m_window));
    glfwMakeContextCurrent(previous);
}

void SplashWindow::Destroy()
{
    if (!m_window)
        return;
    glfwDestroyWindow(Native(m_window));
    m_window = nullptr;
    m_pixels.clear();
}
} // namespace TQ::Platform
