#include "platform/windowicon/WindowIcon.h"

#include <gtest/gtest.h>

#include <vector>

// Xlib's macros last: they clash with names in the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

TEST(WindowIcon, TheProgramIconIsAnOpaqueTileWithTransparentCorners)
{
    const TQ::Platform::IconImage& icon = TQ::Platform::GetProgramIcon();
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    auto alpha = [&](int x, int y) { return icon.rgba[(y * icon.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 16), 255);
}

TEST(WindowIcon, TheWindowCarriesTheIconForTheWindowManager)
{
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "icon", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    TQ::Platform::SetWindowIcon(window);
    TQ::Platform::SetWindowIcon(nullptr); // no window, nothing to do

    Display* display = glfwGetX11Display();
    XSync(display, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    ASSERT_EQ(XGetWindowProperty(display, glfwGetX11Window(window), property, 0, 4096, False, AnyPropertyType, &type,
                                 &format, &count, &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr);
    // Width, height, then one ARGB value per pixel.
    const long* values = reinterpret_cast<const long*>(data);
    ASSERT_EQ(count, 2u + 32u * 32u);
    EXPECT_EQ(values[0], 32);
    EXPECT_EQ(values[1], 32);
    const TQ::Platform::IconImage& icon = TQ::Platform::GetProgramIcon();
    const int centre = 16 * 32 + 16;
    const unsigned long argb = static_cast<unsigned long>(values[2 + centre]) & 0xFFFFFFFFul;
    EXPECT_EQ(argb >> 24, icon.rgba[centre * 4 + 3]);
    EXPECT_EQ((argb >> 16) & 0xFF, icon.rgba[centre * 4 + 0]);
    XFree(data);

    glfwDestroyWindow(window);
    glfwTerminate();
}
