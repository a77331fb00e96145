#include "platform/nativewindow/NativeWindow.h"

#include <gtest/gtest.h>

#include <cstdint>

// Xlib's macros last: they clash with names in the headers above.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

TEST(NativeWindow, TheHandleIsTheWindowSystemsIdOfTheWindow)
{
    EXPECT_EQ(TQ::Platform::GetNativeWindowHandle(nullptr), nullptr);

    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "handle", nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    void* handle = TQ::Platform::GetNativeWindowHandle(window);
    ASSERT_NE(handle, nullptr);
    // The id names a live window of this display.
    XWindowAttributes attributes{};
    EXPECT_NE(XGetWindowAttributes(glfwGetX11Display(), static_cast<Window>(reinterpret_cast<uintptr_t>(handle)),
                                   &attributes),
              0);
    EXPECT_EQ(attributes.width, 64);

    glfwDestroyWindow(window);
    glfwTerminate();
}
