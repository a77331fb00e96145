#include "desktopwindow/DesktopWindow.h"

#define GLFW_EXPOSE_NATIVE_X11
// Xlib's macros last: they clash with names in the headers above.
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ZvTest
{
Picture ShownWindow(GLFWwindow* window)
{
    Picture picture;
    Display* display = glfwGetX11Display();
    const ::Window native = window ? glfwGetX11Window(window) : 0;
    XWindowAttributes attributes{};
    if (!display || !native || !XGetWindowAttributes(display, native, &attributes))
        return picture;
    XImage* image = XGetImage(display, native, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Bottom row first, as the pictures read from OpenGL keep it.
            uint8_t* out = &picture.rgba[(size_t(picture.height - 1 - y) * size_t(picture.width) + size_t(x)) * 4];
            out[0] = uint8_t((pixel & image->red_mask) >> 16);
            out[1] = uint8_t((pixel & image->green_mask) >> 8);
            out[2] = uint8_t(pixel & image->blue_mask);
            out[3] = 255;
        }
    XDestroyImage(image);
    return picture;
}
} // namespace ZvTest
